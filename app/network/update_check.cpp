/*
 * Asks the update server about a newer release, offers it to the user and, on consent, has the
 * files downloaded and the folder opened. An answer is split into a status number and key=value
 * lines, which become a table keyed by UpdateKey. That table is published under a mutex because
 * the download worker reads it from another thread, so it must be set before the progress dialog
 * starts. The naming and path helpers here also decide where the worker saves each file.
 */
#include "app/network/update_check.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/network/game_server_requests.h"
#include "app/network/http_client.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "app/network/update_download.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/delete_file.h"
#include "platform/fs/find_files.h"
#include "platform/net/net_errors.h"
#include "platform/shell/shell_open.h"
#include "platform/win/message_box.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace win = platform::win;

namespace {

// The order must follow UpdateKey, because the index found here becomes the key in the table. The
// words must be lower case, since StartsWithIgnoringCase lowers the line's letters and not the
// key's.
constexpr const char* kUpdateKeys[kUpdateKeyCount] = {"name", "major", "minor", "revision", "file", "exec"};
constexpr size_t kMaxSafeNameBytes = 128;

// Guards update_entries; the functions below hold it just for a move, a copy or a clear.
std::mutex entries_mutex;
UpdateEntryTable update_entries;

bool StartsWithIgnoringCase(const std::string& line, const char* key) {
  const size_t n = std::strlen(key);
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != key[i]) return false;
  }
  return true;
}

uint16_t DecimalCutTo16Bits(const std::string& text) {
  // atoi's reading, kept inside long so that no digit string overflows.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // The low 16 bits are kept: "65537" gives 1 and "-1" gives 65535. Text without a leading number
  // gives 0.
  return static_cast<uint16_t>(static_cast<unsigned long>(value) & 0xFFFF);
}

std::string Utf8(const std::wstring& path) { return platform::codepage::wide_to_file_name(path); }

}  // namespace

long UpdateAnswerStatus(const std::string& answer, std::string* rest) {
  const size_t start = answer.find_first_not_of(" \r\n");
  if (rest) rest->clear();
  if (start == std::string::npos) return 0;
  size_t end = answer.find_first_of(" \r\n", start);
  if (end == std::string::npos) end = answer.size();
  const long status = std::strtol(answer.substr(start, end - start).c_str(), nullptr, 10);
  // Exactly one delimiter is dropped. "101\r\nname=X" therefore leaves "\nname=X", whose empty
  // first line matches no key in ParseUpdateEntries.
  if (rest && end < answer.size()) *rest = answer.substr(end + 1);
  return status;
}

UpdateEntryTable ParseUpdateEntries(const std::string& rest) {
  UpdateEntryTable entries;
  size_t start = 0;
  // start may equal the size, which yields one last empty line and then ends the loop; substr
  // accepts that position.
  while (start <= rest.size()) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    const std::string line = rest.substr(start, end - start);
    for (int key = 0; key < kUpdateKeyCount; ++key) {
      if (!StartsWithIgnoringCase(line, kUpdateKeys[key])) continue;
      const size_t n = std::strlen(kUpdateKeys[key]);
      // A line such as "names=X" begins with a key but lacks '=' right after it, so it is dropped.
      // emplace appends behind equal keys, which keeps the order of the lines.
      if (line.size() > n && line[n] == '=') entries.emplace(key, line.substr(n + 1));
      break;  // the first key that matches decides, used or not
    }
    start = end + 1;
  }
  return entries;
}

void SetUpdateEntries(UpdateEntryTable entries) {
  std::lock_guard<std::mutex> lock(entries_mutex);
  update_entries = std::move(entries);
}

UpdateEntryTable GetUpdateEntries() {
  std::lock_guard<std::mutex> lock(entries_mutex);
  // Returns a copy made under the lock, so the caller can walk it while another thread clears the
  // table.
  return update_entries;
}

void ClearUpdateEntries() {
  std::lock_guard<std::mutex> lock(entries_mutex);
  update_entries.clear();
}

// False means no connection, a failed request or simply no newer release. The answer is stored
// before its status is judged, so it may be filled even when the result is false. The client is
// left for the caller to close.
bool CheckForUpdate(HttpClient& client, std::string* answer) {
  if (!client.HasInternet()) return false;
  std::string base;
  if (!GetUpdateServerUrl(base, "CheckForUpdate")) return false;
  const FixedFileVersion* version = GetExeFileVersion();
  const FixedFileVersion v = version ? *version : FixedFileVersion{0, 0, 0, 0};
  char url[4096];
  // The version words are split into halves: an MS word of 0x00010002 is sent as major=1 and
  // minor=2. The revision is the high half of the LS word. Without version information all three
  // are sent as 0.
  const int n = std::snprintf(url, sizeof url, "%s?product=%s&type=%s&major=%d&minor=%d&revision=%d", base.c_str(),
                              kProductId, kBuildType, static_cast<int>(v.productVersionMS >> 16),
                              static_cast<int>(v.productVersionMS & 0xFFFF), static_cast<int>(v.productVersionLS >> 16));
  // An address that did not fit is not sent, because a shortened query would report a wrong
  // version.
  if (n < 0 || static_cast<size_t>(n) >= sizeof url) return false;

  std::string text(kInfoAnswerBytes, '\0');
  uint32_t count = 0;
  if (!client.OpenUrl(url) || !client.Read(text.data(), kInfoAnswerBytes, &count, false)) {
    LogPrintf("Connect failed(%d) : %s", static_cast<int>(platform::net::last_error()), base.c_str());
    return false;
  }
  // The read does not terminate its data, so the string is cut to the bytes that arrived.
  text.resize(count);
  if (answer) *answer = text;
  return UpdateAnswerStatus(text, nullptr) == kUpdateAvailableStatus;
}

bool CheckUpdate() {
  HttpClient client;
  const bool update = CheckForUpdate(client, nullptr);
  client.Close();
  return update;
}

// Where a key occurs more than once, the texts come from its first line and the numbers from its
// last. A missing key yields an empty text or 0.
UpdateRelease DescribeRelease(const UpdateEntryTable& entries) {
  UpdateRelease release;
  auto first = [&](int key) {
    const auto found = entries.find(key);
    return found == entries.end() ? std::string() : found->second;
  };
  auto last = [&](int key) {
    const auto range = entries.equal_range(key);
    return range.first == range.second ? std::string() : std::prev(range.second)->second;
  };
  release.name = first(kUpdateName);
  release.exec = first(kUpdateExec);
  release.major = DecimalCutTo16Bits(last(kUpdateMajor));
  release.minor = DecimalCutTo16Bits(last(kUpdateMinor));
  release.revision = DecimalCutTo16Bits(last(kUpdateRevision));
  // 0x60 lies just before 'a', so revision 1 gives 'a' and revision 26 gives 'z'.
  release.letter = release.revision ? static_cast<char>(release.revision + 0x60) : ' ';
  return release;
}

// Name "X" with 1, 2 and 'a' gives "X ver.1.02a"; revision 0 leaves a trailing space in place of
// the letter.
std::string ReleaseLabel(const UpdateRelease& release) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " ver.%d.%02d%c", release.major, release.minor, release.letter);
  return release.name + numbers;
}

std::string SafeDownloadName(const std::string& url_or_path) {
  // Only the path of an address counts: its query and fragment name no file.
  std::string path = url_or_path;
  const size_t scheme = path.find("://");
  if (scheme != std::string::npos) {
    const size_t cut = path.find_first_of("?#", scheme + 3);
    if (cut != std::string::npos) path.resize(cut);
    const size_t path_start = path.find('/', scheme + 3);
    path = path_start == std::string::npos ? std::string() : path.substr(path_start);
  }
  size_t name_start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // The second byte of a code page 932 character can have the value of a backslash, so the pair
    // is skipped whole; otherwise the name would be split inside a character.
    if (IsCp932LeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') name_start = i + 1;
  }
  // Windows drops leading and trailing dots and blanks of a name; a leading dot would hide it.
  size_t first = name_start;
  size_t last = path.size();
  while (first < last && (path[first] == '.' || path[first] == ' ')) ++first;
  while (last > first && (path[last - 1] == '.' || path[last - 1] == ' ')) --last;
  std::string name;
  for (size_t i = first; i < last; ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // The range test comes first for a reason: strchr would also find a zero byte, as the
    // terminator of the list. The test goes byte by byte, so one double-byte character can become
    // two underscores.
    const bool safe = c > 0x20 && c < 0x7F && !std::strchr("\\/:*?\"<>|", c);
    name += safe ? static_cast<char>(c) : '_';
  }
  // The front is cut off rather than the end, so that the extension survives.
  if (name.size() > kMaxSafeNameBytes) name.erase(0, name.size() - kMaxSafeNameBytes);
  return name;
}

std::wstring UpdateFolderPath() {
  std::wstring path = GetResourcePathW(3, L"marrowen_1", L"");
  const size_t cut = path.find_last_of(L"\\/");
  // The separator goes too, so callers add their own "/" before a file name.
  if (cut != std::wstring::npos) path.resize(cut);
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

std::wstring UpdateFilePath(const std::string& safe_name) {
  std::wstring wide_name;
  // An empty result means the name could not be converted; the download treats it as a file that
  // cannot be created.
  if (!platform::codepage::to_wide(safe_name, platform::codepage::kAnsi, wide_name)) return {};
  std::wstring path = GetResourcePathW(3, L"marrowen_1", wide_name.c_str());
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

void ClearDownloadFolder() {
  const std::string folder = Utf8(UpdateFolderPath());
  if (folder.empty()) return;
  platform::fs::FileFinder finder;
  platform::fs::FoundFile found;
  uint32_t error = 0;
  std::vector<std::string> names;
  for (bool more = finder.first(folder + "/*.*", found, error); more; more = finder.next(found, error)) {
    // Names are gathered first and deleted after the search has run to its end, so the listing
    // does not change under the finder.
    if (!found.is_directory) names.push_back(found.name);
  }
  for (const std::string& name : names) platform::fs::delete_file(folder + "/" + name, error);
}

bool RunUpdate(HWND owner) {
  ClearUpdateEntries();
  // Emptying the folder before the check keeps files of an earlier run from lying beside the new
  // ones when the folder is shown.
  ClearDownloadFolder();
  HttpClient client;
  std::string answer;
  if (!CheckForUpdate(client, &answer)) {
    client.Close();
    return false;
  }
  std::string rest;
  UpdateAnswerStatus(answer, &rest);
  const UpdateEntryTable entries = ParseUpdateEntries(rest);
  // The worker takes its file list from this shared table, so this must come before
  // RunUpdateDownloadDialog.
  SetUpdateEntries(entries);
  const UpdateRelease release = DescribeRelease(entries);
  const std::string label = ReleaseLabel(release);

  const std::string question = label + " が見つかりました。\nアップデートを行いますか？";
  if (win::MessageBoxA(owner, question.c_str(), "確認", win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES) {
    win::MessageBoxA(owner, "環境設定でアップデートのチェックを行わないようにすることが出来ます。", "お知らせ",
                     win::MB_OK | win::MB_ICONINFORMATION);
    ClearUpdateEntries();
    client.Close();
    return false;
  }
  client.Close();  // the worker makes its own client

  const std::string title = label + " をダウンロードしています...";
  const intptr_t result = RunUpdateDownloadDialog(title);
  ClearUpdateEntries();
  // 1 is the dialog's result for a complete download; a cancelled or failed one gives 3.
  if (result != 1) return false;

  // The installer is left for the user to start: the folder that holds it is shown.
  const std::string installer = SafeDownloadName(release.exec);
  const std::wstring folder = UpdateFolderPath();
  if (!installer.empty()) LogPrintfW(L"RunUpdate: the update was saved as %ls", UpdateFilePath(installer).c_str());
  if (!platform::shell::OpenWithDesktop(std::wstring_view(folder))) {
    LogPrintfW(L"RunUpdate: the update folder %ls could not be opened", folder.c_str());
  }
  // Still true when the folder could not be opened, because the files have been downloaded.
  return true;
}
