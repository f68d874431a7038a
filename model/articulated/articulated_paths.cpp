/*
 * Turns paths and names into canonical upper-case CP932 text and cuts them into folders, file
 * names and cache keys. SeparatorPositions finds the separators by stepping over double-byte
 * characters, and the splitting and joining functions build on it. CanonicalPath sends a relative
 * name through the resource paths before CanonicalForm folds it. MakeCacheKey needs such a
 * canonical path, because it compares folder prefixes byte for byte. It keeps those prefixes
 * between calls, guarded by PathLock.
 */
#include "model/articulated/articulated_paths.h"

#include <string>
#include <vector>

#include "platform/sync/recursive_lock.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/cp932_case.h"
#include "vlib/text/cp932_lead_byte.h"

namespace articulated {

namespace {

constexpr int kArticulatedKind = 14;
constexpr int kProgramKind = 0;
constexpr size_t kNameBufferBytes = 256;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Keeps one byte less than the buffer size: a size of 256 leaves at most 255 bytes.
std::string Bounded(std::string text, size_t buffer_bytes) {
  if (text.size() >= buffer_bytes) text.resize(buffer_bytes - 1);
  return text;
}

// The byte positions of every separator, skipping the trail bytes of double-byte characters.
std::vector<size_t> SeparatorPositions(std::string_view path) {
  std::vector<size_t> positions;
  for (size_t i = 0; i < path.size(); ++i) {
    // A trail byte can equal a backslash: katakana SO is 0x83 0x5C in CP932. A lead byte at the
    // very end just finishes the loop.
    if (IsCp932LeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (IsSeparator(path[i])) positions.push_back(i);
  }
  return positions;
}

struct Part {
  char separator;  // the one before the part; 0 for the first part of a relative path
  std::string text;
};

// Gives at least one part, even for empty text. A leading separator makes an empty first part, and
// a trailing one an empty last part, so joining the parts with their separators restores the text.
std::vector<Part> SplitParts(std::string_view path) {
  std::vector<Part> parts;
  size_t start = 0;
  char separator = 0;
  for (size_t at : SeparatorPositions(path)) {
    parts.push_back({separator, std::string(path.substr(start, at - start))});
    separator = path[at];
    start = at + 1;
  }
  parts.push_back({separator, std::string(path.substr(start))});
  return parts;
}

// A drive letter and colon are enough, so "C:name" counts as absolute too.
bool IsAbsolute(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The two folders follow the program folder, which only tests change.
struct CacheKeyFolders {
  // False until the first key is made; after that a changed program_folder is what makes the two
  // prefixes stale.
  bool made = false;
  std::wstring program_folder;
  std::string articulated;
  std::string program;
};

// An empty prefix, as KindFolder gives for an unknown folder, must not match; it would accept any
// path and keep the next prefix from being tried.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

namespace path {

// Folds by text alone: "C:\data\.\x\..\a.b" becomes "C:\DATA\A.B".
std::string CanonicalForm(std::string_view text) {
  std::vector<Part> kept;
  for (Part& part : SplitParts(text)) {
    if (part.text == ".") continue;
    if (part.text == "..") {
      // The leading empty part of an absolute path stays.
      if (!kept.empty() && !(kept.size() == 1 && kept[0].text.empty() && kept[0].separator == 0)) kept.pop_back();
      continue;
    }
    // The first part kept loses its separator, or ".\a" would turn into "\A", which reads as
    // absolute.
    if (kept.empty()) part.separator = 0;
    kept.push_back(std::move(part));
  }
  std::string result;
  for (const Part& part : kept) {
    if (part.separator) result += part.separator;
    result += part.text;
  }
  return Bounded(UpperCaseCp932(result), shared::kPathBufferBytes);
}

std::string DirectoryPart(std::string_view text) {
  const std::vector<size_t> separators = SeparatorPositions(text);
  return separators.empty() ? std::string() : std::string(text.substr(0, separators.back()));
}

std::string FileNamePart(std::string_view text) {
  const std::vector<size_t> separators = SeparatorPositions(text);
  return separators.empty() ? std::string(text) : std::string(text.substr(separators.back() + 1));
}

std::string Combine(std::string_view folder, std::string_view name) {
  std::string result(folder);
  const std::vector<size_t> separators = SeparatorPositions(result);
  // Compares separator positions instead of the last byte, which may be the trail byte of a
  // double-byte character. An empty name leaves a folder with a trailing backslash, as KindFolder
  // needs.
  if (!result.empty() && (separators.empty() || separators.back() != result.size() - 1)) result += '\\';
  result += name;
  return result;
}

std::string WithoutExtension(std::string_view name) {
  std::string text = Bounded(std::string(name), kNameBufferBytes);
  size_t dot = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    // A separator or a space after the dot cancels it, so "walk.v2 final" is kept whole while
    // "walk.v2" becomes "walk".
    if (text[i] == '.') dot = i;
    else if (IsSeparator(text[i]) || text[i] == ' ') dot = std::string::npos;
  }
  if (dot != std::string::npos) text.resize(dot);
  return text;
}

// Tests the parts before folding, so "a\..\b" is refused although it would fold to "B".
bool StaysInside(std::string_view text) {
  if (IsAbsolute(text)) return false;
  for (const Part& part : SplitParts(text)) {
    if (part.text == "..") return false;
  }
  return true;
}

}  // namespace path

namespace shared {

std::string CanonicalPath(std::string_view text) {
  if (IsAbsolute(text)) return path::CanonicalForm(text);
  const std::string name(text);
  return path::CanonicalForm(GetResourcePathA(kArticulatedKind, name.c_str()));
}

// Asks for the path of a dummy name and drops that name. The trailing backslash makes a prefix
// match end at a folder boundary, so "DATA\" does not match "DATA2\X".
std::string KindFolder(int kind) {
  const std::string folder = path::DirectoryPart(GetResourcePathA(kind, "_"));
  return folder.empty() ? std::string() : path::CanonicalForm(path::Combine(folder, ""));
}

std::string MakeCacheKey(const std::string& canonical_path) {
  static CacheKeyFolders folders;
  std::string articulated;
  std::string program;
  {
    // The path lock guards the program folder too, and the resource paths take it again.
    platform::sync::LockGuard guard(PathLock());
    const std::wstring& current = GetProgramFolder();
    // The prefixes are rebuilt when the program folder differs from the one they were made with.
    // Copies are taken under the lock, so the comparisons below can run outside it.
    if (!folders.made || folders.program_folder != current)
      folders = {true, current, KindFolder(kArticulatedKind), KindFolder(kProgramKind)};
    articulated = folders.articulated;
    program = folders.program;
  }
  // Tried first, so a path that starts with both prefixes is cut by the articulated one.
  if (StartsWith(canonical_path, articulated)) return canonical_path.substr(articulated.size());
  if (StartsWith(canonical_path, program)) return canonical_path.substr(program.size());
  return canonical_path;
}

// Folds no separators or dots; names that differ in case alone come out as the same bytes.
std::string NormalizeName(std::string_view name) {
  return Bounded(UpperCaseCp932(name), kPathBufferBytes);
}

}  // namespace shared

}  // namespace articulated
