#include "vlib/files/resource_names.h"

#include <array>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/codepage/codepage.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/files/file_layer.h"
#include "vlib/text/text_helpers.h"

namespace {

constexpr size_t kFormattedLimit = 1024;  // characters the formatter may produce
constexpr int kBufferCount = 8;
constexpr const wchar_t* kResourceProductId = L"marrowen_1";

template <typename Char>
struct KindRow {
  int kind;
  int root;
  const Char* format;
  const Char* extension;  // null: none
  int fallback;           // -1: none
};

constexpr KindRow<char> kNarrowRows[] = {
    {0, 0, "%s", nullptr, -1},
    {1, 0, "music\\bgm%02da", ".wav", -1},
    {2, 0, "movie\\%s", ".avi", -1},
    {3, 0, "doc\\%s", nullptr, -1},
    {4, 0, "data\\%s", ".dat", -1},
    {5, 0, "sprite\\%s", ".spr", -1},
    {6, 0, "script\\%s", ".scb", -1},
    {7, 0, "script\\%s", ".lua", -1},
    {8, 0, "sound\\%s", ".ogg", 9},
    {9, 0, "sound\\%s", ".wav", -1},
    {10, 0, "voice\\%s", ".ogg", 11},
    {11, 0, "voice\\%s", ".wav", -1},
    {12, 0, "shader\\%s", ".fxo", 13},
    {13, 0, "shader\\%s", ".fx", -1},
    {14, 0, "articulated\\%s", ".sspj", 15},
    {15, 0, "articulated\\%s", ".bpj", -1},
    {16, 0, "model\\%s", ".model3.json", -1},
    {17, 0, "bmp\\%s", ".png", 18},
    {18, 0, "bmp\\%s", ".jpg", -1},
    {19, 0, "bmp\\effect\\%s", ".png", -1},
    {20, 0, "mesh\\%s", ".x", -1},
    {21, 0, "mesh\\map\\%s", ".x", -1},
    {22, 0, "mesh\\map\\%sway", ".x", -1},
    {23, 0, "mesh\\map\\%splane", ".x", -1},
    {24, 0, "mesh\\obj\\%s", ".x", -1},
    {25, 0, "mesh\\enemy\\%s", ".x", -1},
    {26, 0, "mesh\\effect\\%s", ".x", -1},
    {27, 0, "mesh\\bmd\\%s", ".bmd", -1},
    {-1, 0, nullptr, nullptr, -1},
};

// Strings are wide here, so the formats spell them %ls.
constexpr KindRow<wchar_t> kWideRows[] = {
    {0, 1, L"%ls", nullptr, -1},
    {1, 1, L"save\\save%03d", L".dat", -1},
    {2, 3, L"save\\save%03d", L".dat", -1},
    {3, 2, L"%ls\\%ls", L".tmp", -1},
    {4, 1, L"edit\\%ls", nullptr, -1},
    {-1, 0, nullptr, nullptr, -1},
};

template <typename Char>
using KindTable = std::unordered_map<int, KindRow<Char>>;

struct Tables {
  bool built = false;
  KindTable<char> narrow;
  KindTable<wchar_t> wide;
};

Tables& tables() {
  static Tables state;
  return state;
}

template <typename Char, size_t N>
void load_rows(KindTable<Char>& table, const KindRow<Char> (&rows)[N]) {
  table.clear();
  for (const KindRow<Char>& row : rows) {
    if (row.kind == -1) break;
    table[row.kind] = row;
  }
}

void build_tables() {
  Tables& state = tables();
  load_rows(state.narrow, kNarrowRows);
  load_rows(state.wide, kWideRows);
  state.built = true;
}

// Expansions before start-up has built the tables still work.
Tables& built_tables() {
  if (!tables().built) build_tables();
  return tables();
}

// The extension test of the shell: the last '.' of the last part, where a blank also ends a
// part. Narrow text skips the trail bytes of code page 932 characters.
bool has_extension(const std::string& path) {
  bool found = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '.') found = true;
    else if (c == '\\' || c == '/' || c == ' ') found = false;
  }
  return found;
}

bool has_extension(const std::wstring& path) {
  bool found = false;
  for (wchar_t c : path) {
    if (c == L'.') found = true;
    else if (c == L'\\' || c == L'/' || c == L' ') found = false;
  }
  return found;
}

void append_formatted(std::string& out, const char* format, va_list args) {
  char buffer[kFormattedLimit + 1];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (n >= 0) out += buffer;
}

void append_formatted(std::wstring& out, const wchar_t* format, va_list args) {
  wchar_t buffer[kFormattedLimit + 1] = {};  // vswprintf leaves a cut result unterminated
  va_list copy;
  va_copy(copy, args);
  std::vswprintf(buffer, kFormattedLimit + 1, format, copy);
  va_end(copy);
  buffer[kFormattedLimit] = L'\0';
  out += buffer;
}

// A narrow path keeps its root folder only when code page 932 carries the folder unchanged;
// otherwise (a folder such as zoë, or bytes that are no UTF-8) it stays relative to the program
// folder, which every narrow entry point puts back in front as the file system has it.
std::string narrow_root_text(const std::wstring& folder) {
  std::string narrow;
  if (platform::codepage::from_wide(folder, platform::codepage::kAnsi, narrow) && AnsiToWide(narrow) == folder)
    return narrow;
  return {};
}

// The answer is kept for the folder it was made for: a stage asks for thousands of paths. Path
// lock held.
const std::string& root_text(int root, char) {
  struct known_t {
    std::wstring folder;
    std::string narrow;
    bool made = false;
  };
  static std::array<known_t, 4> known;
  static const std::string none;
  if (root < 0 || root >= static_cast<int>(known.size())) return none;  // GetRootFolder's "" too
  const std::wstring& folder = GetRootFolder(root);
  known_t& kept = known[root];
  if (!kept.made || kept.folder != folder) {
    kept.narrow = narrow_root_text(folder);
    kept.folder = folder;
    kept.made = true;
  }
  return kept.narrow;
}
const std::wstring& root_text(int root, wchar_t) { return GetRootFolder(root); }

bool exists(const std::string& path) { return FindFileInfo(path.c_str(), nullptr, nullptr); }
bool exists(const std::wstring& path) { return FindFileInfoW(path.c_str(), nullptr, nullptr); }

// Paths are made every frame: the text is built in storage kept by the thread. Path lock held.
template <typename Char>
const std::basic_string<Char>& expand(const KindTable<Char>& table, int kind, va_list args) {
  thread_local std::basic_string<Char> out;
  // A fallback chain never visits more rows than the table has.
  for (size_t step = 0; step <= table.size(); ++step) {
    out.clear();
    const auto row = table.find(kind);
    if (row == table.end()) return out;
    out = root_text(row->second.root, Char{});
    append_formatted(out, row->second.format, args);
    if (row->second.extension && !has_extension(out)) out += row->second.extension;
    if (row->second.fallback < 0 || exists(out)) return out;
    kind = row->second.fallback;
  }
  return out;
}

template <typename Char>
Char* copy_bounded(Char* destination, const std::basic_string<Char>& text) {
  const size_t n = std::min(text.size(), kResourcePathCapacity - 1);
  std::memcpy(destination, text.data(), n * sizeof(Char));
  destination[n] = Char{};
  return destination;
}

template <typename Char>
struct RotatingBuffers {
  std::array<std::unique_ptr<Char[]>, kBufferCount> buffers;
  int counter = kBufferCount - 1;

  Char* next() {
    counter = (counter + 1) % kBufferCount;
    if (!buffers[counter]) buffers[counter] = std::make_unique<Char[]>(kResourcePathCapacity);
    return buffers[counter].get();
  }
};

template <typename Char>
Char* next_buffer() {
  thread_local RotatingBuffers<Char> buffers;
  return buffers.next();
}

char* expand_narrow(char* destination, int kind, va_list args) {
  platform::sync::LockGuard lock(PathLock());
  return copy_bounded(destination, expand(built_tables().narrow, kind, args));
}

wchar_t* expand_wide(wchar_t* destination, int kind, va_list args) {
  platform::sync::LockGuard lock(PathLock());
  return copy_bounded(destination, expand(built_tables().wide, kind, args));
}

}  // namespace

platform::sync::RecursiveLock& PathLock() {
  static constinit platform::sync::RecursiveLock lock;
  return lock;
}

void InitResourceTables(const wchar_t* subfolder1, const wchar_t* subfolder2) {
  platform::sync::LockGuard lock(PathLock());
  build_tables();
  ForgetRootFolders();
  SetUserSubfolder1(subfolder1);
  SetUserSubfolder2(subfolder2);
}

const char* GetResourcePathA(int kind, ...) {
  va_list args;
  va_start(args, kind);
  char* result = expand_narrow(next_buffer<char>(), kind, args);
  va_end(args);
  return result;
}

char* FormatResourcePathA(char* destination, int kind, ...) {
  va_list args;
  va_start(args, kind);
  expand_narrow(destination, kind, args);
  va_end(args);
  return destination;
}

const wchar_t* GetResourcePathW(int kind, ...) {
  va_list args;
  va_start(args, kind);
  wchar_t* result = expand_wide(next_buffer<wchar_t>(), kind, args);
  va_end(args);
  return result;
}

wchar_t* FormatResourcePathW(wchar_t* destination, int kind, ...) {
  va_list args;
  va_start(args, kind);
  expand_wide(destination, kind, args);
  va_end(args);
  return destination;
}

const char* GetResourcePathFromWide(int kind, const wchar_t* name) {
  const std::string narrow = WideToAnsi(name ? name : L"");
  return GetResourcePathA(kind, narrow.c_str());
}

wchar_t* GetTempResourcePathW(wchar_t* destination, const char* name) {
  const std::wstring wide = AnsiToWide(name ? name : "");
  return FormatResourcePathW(destination, 3, kResourceProductId, wide.c_str());
}
