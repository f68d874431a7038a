/*
 * Turns a title string into the folder of that title's saves and keeps the queue of imports asked
 * for. SetImportSource stores the title and name in one shared source, edits the queue by flags
 * value and then points user subfolder 2 at the folder that FindLatestSave returns. Folder answers
 * sit in a map, so the disk is searched once per title string until ForgetFoundSaveFolders empties
 * it. The availability checks read the same shared source, so it has to be set before them.
 */
#include "save/import_source.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "platform/fs/find_files.h"
#include "platform/fs/folders.h"
#include "platform/sync/recursive_lock.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace velkor::save {
namespace {

constexpr const char* kMakerFolder = "Ostrelan";
constexpr size_t kLongestTitle = 64;

struct known_title_t {
  std::string_view name;
  int code;
};
constexpr known_title_t kKnownTitles[] = {
    {"pellarin", 1}, {"quostin", 2}, {"rindavel", 8}, {"sothmira", 16}, {"marrowen", 32}};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The title names a folder: only plain names reach a path, so none climbs out of the maker's.
bool IsFolderName(const std::string& title) {
  if (title.empty() || title.size() > kLongestTitle) return false;
  for (const char c : title) {
    const bool plain = IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::map<std::string, std::wstring>& FoundFolders() {
  static std::map<std::string, std::wstring> folders;
  return folders;
}

// Stops at the first match that is not a directory; a folder that happens to be named like a save
// does not count.
bool HoldsSaveFile(const std::string& folder) {
  platform::fs::FileFinder finder;
  platform::fs::FoundFile found;
  uint32_t error = 0;
  for (bool more = finder.first(folder + "save/save???.dat", found, error); more; more = finder.next(found, error)) {
    if (!found.is_directory) return true;
  }
  return false;
}

// Widens byte by byte, which is correct for ASCII; titles get here after IsFolderName has passed
// them.
std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

// Each known name is tried from the start of the text: " _quostin_12" skips the space and the
// underscore, matches the name and returns {2, 12}. "quostin_" has no digit after the underscore
// and ends as {0, 0}. Text after the digits is ignored.
title_id_t ParseTitleId(const std::string& title) {
  for (const known_title_t& known : kKnownTitles) {
    size_t at = 0;
    while (at < title.size() && IsSpace(title[at])) ++at;
    if (at < title.size() && title[at] == '_') ++at;
    // `at` is at most the title's size here, so compare cannot throw; a remainder that is too
    // short compares unequal.
    if (title.compare(at, known.name.size(), known.name) != 0) continue;
    at += known.name.size();
    if (at >= title.size() || title[at] != '_') continue;
    ++at;
    if (at >= title.size() || !IsDigit(title[at])) continue;
    uint16_t number = 0;
    for (; at < title.size() && IsDigit(title[at]); ++at)
      number = static_cast<uint16_t>(number * 10 + (title[at] - '0'));
    return {known.code, number};
  }
  return {};
}

std::wstring FindLatestSave(const std::string& title) {
  auto found = FoundFolders().find(title);
  if (found != FoundFolders().end()) return found->second;
  std::wstring answer;
  if (IsFolderName(title)) {
    const std::string folder = platform::fs::documents_folder() + kMakerFolder + "/" + title + "/";
    // The answer is relative to the documents folder and has no trailing separator, unlike the
    // path that was searched.
    if (HoldsSaveFile(folder)) answer = Widened(std::string(kMakerFolder) + "\\" + title);
  } else if (!title.empty()) {
    LogPrintf("%s:%s: error. \"%s\" is not the name of a title's folder", "saveload", "FindLatestSave",
              title.c_str());
  }
  FoundFolders().emplace(title, answer);
  return answer;
}

void ForgetFoundSaveFolders() { FoundFolders().clear(); }

import_source_t& CurrentImportSource() {
  static import_source_t source;
  return source;
}

std::deque<import_request_t>& ImportQueue() {
  static std::deque<import_request_t> queue;
  return queue;
}

void UseCurrentImportFolder() {
  platform::sync::LockGuard lock(PathLock());
  SetUserSubfolder2(FindLatestSave(CurrentImportSource().title.value_or("")).c_str());
}

void SetImportSource(const char* title, const char* name, int32_t slot, int32_t flags) {
  import_source_t& source = CurrentImportSource();
  source.title = title ? std::optional<std::string>(title) : std::nullopt;
  source.name = name ? std::optional<std::string>(name) : std::nullopt;
  // A title with a negative slot changes the source alone and leaves the queue as it is.
  if (!source.title || slot >= 0) {
    std::deque<import_request_t>& queue = ImportQueue();
    auto same = queue.begin();
    while (same != queue.end() && same->flags != flags) ++same;
    // Overwriting in place keeps the request's position in the queue; a null title takes the
    // request out instead.
    if (same != queue.end()) {
      if (source.title) {
        *same = {source, slot, flags};
      } else {
        queue.erase(same);
      }
    } else if (slot >= 0) {
      queue.push_back({source, slot, flags});
    }
  }
  UseCurrentImportFolder();
}

bool IsAvailableImport() { return !FindLatestSave(CurrentImportSource().title.value_or("")).empty(); }

bool CheckImportSource(std::string* message) {
  if (IsAvailableImport()) {
    if (message) message->clear();
    return true;
  }
  if (message) {
    const std::string name = CurrentImportSource().name.value_or("");
    char text[1024];
    std::snprintf(text, sizeof text, "『%s』のセーブデータが見つかりません。", name.c_str());
    *message = text;
  }
  return false;
}

void ResetImportQueue() { ImportQueue().clear(); }

}  // namespace velkor::save
