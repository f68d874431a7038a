/*
 * Cuts a text into tokens in place and keeps an untouched copy beside it. The tokenizer writes
 * zeros into the working copy, `work`, while `text` keeps the same bytes at the same offsets, so a
 * token's offset finds its place there for skipping comments and counting lines. LoadFromMemory
 * makes both copies, reads the first token, runs the derived Parse, and clears the pointers before
 * the working copy goes away.
 */
#include "model/extension/text_loader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

constexpr size_t kErrorLineBytes = 8192;
constexpr size_t kErrorDetailBytes = 4096;

struct FreeFileBlock {
  void operator()(void* block) const { std::free(block); }
};

bool IsLineBreakByte(char c) { return c == '\r' || c == '\n'; }

// The end of the line break at `at` (CR LF is one break).
size_t BreakEnd(const std::vector<char>& bytes, size_t size, size_t at) {
  if (bytes[at] == '\r' && at + 1 < size && bytes[at + 1] == '\n') return at + 2;
  return at + 1;
}

}  // namespace

CTextLoader::CTextLoader(const CTextLoader& other) : name(other.name), path(other.path), text(other.text) {}

CTextLoader& CTextLoader::operator=(const CTextLoader& other) {
  if (this == &other) return *this;
  name = other.name;
  path = other.path;
  text = other.text;
  // The old position belongs to the text just replaced, so it is dropped with it.
  token = nullptr;
  work = nullptr;
  cursor = nullptr;
  pushed_back = 0;
  return *this;
}

void CTextLoader::ReportError(const char* text_to_log) { LogPrintf("%s", text_to_log); }

const char* CTextLoader::GetSeparators() const { return ", \t\r\n"; }

bool CTextLoader::IsComment(const char* candidate) const { return candidate[0] == '/' && candidate[1] == '/'; }

bool CTextLoader::IsDirective(const char* candidate) const { return candidate[0] == '@'; }

bool CTextLoader::IsNumberStart(const char* candidate) const {
  const char c = candidate[0];
  // A lone sign passes too, and TokenToInt reads it as 0.
  return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

bool CTextLoader::IsNumber(const char* candidate) const { return IsNumberStart(candidate) || candidate[0] == '.'; }

bool CTextLoader::Load(const char* file_path) {
  uint32_t size = 0;
  const std::unique_ptr<void, FreeFileBlock> block(LoadWholeFile(file_path, &size, 0));
  if (!block || size == 0) return false;
  // Set after the read, so a failed load keeps the former path.
  path = file_path;
  return LoadFromMemory(block.get(), size);
}

bool CTextLoader::LoadFromMemory(const void* bytes, size_t size) {
  if ((bytes == nullptr && size != 0) || size > SIZE_MAX - 2) return false;
  std::vector<char> working(size + 2, '\0');
  if (size != 0) std::memcpy(working.data(), bytes, size);
  text = working;
  work = working.data();
  pushed_back = 0;
  // The first token needs an explicit start, because NextToken(nullptr) gives null while `cursor`
  // is null.
  token = NextToken(work);
  SkipComments();
  const bool parsed = Parse(token);
  token = nullptr;
  work = nullptr;
  cursor = nullptr;
  pushed_back = 0;
  return parsed;
}

// strtok over the working copy, with quoted tokens. The cursor always steps past the token's
// terminator; the two zero bytes at the end of the copy make the following call find the end.
// Separators and quotes are below 0x40, so no trail byte of a double-byte character is taken
// for one.
char* CTextLoader::NextToken(char* start) {
  if (start != nullptr) cursor = start;
  if (cursor == nullptr || *cursor == '\0') {
    cursor = nullptr;
    return nullptr;
  }
  // strchr also finds the list's own terminating zero, so the loops test for the end of the text
  // first.
  const char* separators = GetSeparators();
  while (*cursor != '\0' && std::strchr(separators, *cursor) != nullptr) ++cursor;
  if (*cursor == '\0') {
    cursor = nullptr;
    return nullptr;
  }
  char* begin = cursor;
  char* end;
  // The closing quote becomes the terminator: "a, b" gives the one token a, b, and "" gives an
  // empty token, not null.
  if (*begin == '"') {
    ++begin;
    end = begin;
    while (*end != '\0' && *end != '"') ++end;
  } else {
    end = begin;
    while (*end != '\0' && std::strchr(separators, *end) == nullptr) ++end;
  }
  *end = '\0';
  cursor = end + 1;
  return begin;
}

const char* CTextLoader::SkipComments() {
  const size_t size = text.size() - 2;
  while (token != nullptr && IsComment(token)) {
    // The break is looked for in `text`, since `work` may have lost it: in "//x" LF "foo" the LF
    // at offset 3 is already a zero there. BreakEnd gives 4, and reading goes on at "foo".
    size_t at = static_cast<size_t>(token - work);
    while (at < size && !IsLineBreakByte(text[at])) ++at;
    if (at >= size) {
      cursor = nullptr;
      token = nullptr;
      break;
    }
    token = NextToken(work + BreakEnd(text, size, at));
  }
  return token;
}

const char* CTextLoader::GetToken() {
  if (pushed_back != 0) {
    pushed_back = 0;
    return token;
  }
  token = NextToken(nullptr);
  return SkipComments();
}

void CTextLoader::ReportErrorAt(const char* format, ...) {
  // Without a token the offset is past everything, so all line breaks are counted.
  const size_t offset = token != nullptr && work != nullptr ? static_cast<size_t>(token - work) : SIZE_MAX;
  const size_t size = text.size() >= 2 ? text.size() - 2 : 0;
  int line = 1;
  for (size_t at = 0; at < size;) {
    if (!IsLineBreakByte(text[at])) {
      ++at;
      continue;
    }
    at = BreakEnd(text, size, at);
    if (at > offset) break;
    if (line < INT_MAX) ++line;
  }
  char head[kErrorLineBytes];
  std::snprintf(head, sizeof head, "%s: error: file(%s): line(%d): ", name.c_str(), path.c_str(), line);
  char detail[kErrorDetailBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(detail, sizeof detail, format, args);
  va_end(args);
  std::string whole = head;
  whole += detail;
  if (whole.size() >= kErrorLineBytes) whole.resize(kErrorLineBytes - 1);
  ReportError(whole.c_str());
}
