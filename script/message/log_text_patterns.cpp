/*
 * Strips and joins recorded text for the log. A message is first freed of icon codes and cut into
 * lines, then each line loses its control marks. Lines that have to be merged go through
 * JoinLogLines, which normalises each one by running SplitLeadingTags from both ends. The
 * functions share no state and return new strings.
 */
#include "script/message/log_text_patterns.h"

#include <algorithm>

namespace {

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

}  // namespace

bool IsLogBlank(wchar_t c) {
  return c == 0x3000 || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

bool IsLogWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

std::wstring RemoveIconCodes(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L'{') {
      size_t j = i + 1;
      while (j < text.size() && IsHexDigit(text[j])) ++j;
      // No digits are needed, so "{}" is removed too; a brace without its closing partner is
      // copied as ordinary text.
      if (j < text.size() && text[j] == L'}') {
        i = j + 1;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

bool HasLineBreak(const std::wstring& text) { return text.find_first_of(L"\r\n") != std::wstring::npos; }

std::vector<std::wstring> SplitLogLines(const std::wstring& text) {
  std::wstring normal;
  normal.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      normal.push_back(L'\n');
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      normal.push_back(text[i]);
    }
  }
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= normal.size()) {
    size_t end = normal.find(L'\n', start);
    if (end == std::wstring::npos) end = normal.size();
    // Empty stretches are skipped: "a\r\n\nb" becomes "a\n\nb" and yields "a" and "b" with no
    // blank line between them.
    if (end > start) lines.push_back(normal.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::wstring RemoveControlPrefixesOnce(const std::wstring& text) {
  size_t i = 0;
  if (!text.empty() && text[0] == L'&') {
    if (text.size() >= 3 && text[1] == L'-' && IsLogWordChar(text[2])) {
      i = 3;
    } else if (text.size() >= 2 && IsLogWordChar(text[1])) {
      i = 2;
    }
  }
  std::wstring out;
  out.reserve(text.size());
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c != L'*' && c != L'@' && c != L'+' && c != L'!') out.push_back(c);
  }
  return out;
}

std::wstring RemoveControlPrefixes(const std::wstring& text) {
  std::wstring current = text;
  for (;;) {
    // One pass can bring a new "&" to the front: "&-a!&bX" becomes "&bX", then "X", and the third
    // pass changes nothing and ends the loop.
    std::wstring next = RemoveControlPrefixesOnce(current);
    if (next.size() >= current.size()) return current;
    current = std::move(next);
  }
}

bool IsBlankRun(const std::wstring& text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsLogBlank); }

std::pair<std::wstring, std::wstring> SplitLeadingTags(const std::wstring& text, wchar_t open, wchar_t close) {
  std::wstring last_tag;
  size_t i = 0;
  while (i < text.size()) {
    if (IsLogBlank(text[i])) {
      ++i;
    } else if (text[i] == open) {
      const size_t end = text.find(close, i + 1);
      // A tag that is never closed stops the scan and stays in the returned rest.
      if (end == std::wstring::npos) break;
      last_tag = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      break;
    }
  }
  return {text.substr(i), last_tag};
}

std::wstring NormalizeLogLine(const std::wstring& line) {
  auto [rest, tag] = SplitLeadingTags(line, L'[', L']');
  // The end of the line is cleaned by scanning it reversed with the brackets exchanged, so "[a]
  // [b]text [c]" becomes "[b]text". An empty last tag counts as none: "[a][]text" gives "text".
  std::reverse(rest.begin(), rest.end());
  std::wstring tail = SplitLeadingTags(rest, L']', L'[').first;
  std::reverse(tail.begin(), tail.end());
  return tag.empty() ? tail : L"[" + tag + L"]" + tail;
}

std::wstring JoinLogLines(std::vector<std::wstring>::const_iterator begin, std::vector<std::wstring>::const_iterator end) {
  std::wstring out;
  for (auto it = begin; it != end; ++it) {
    if (it != begin) out += L" []";
    out += NormalizeLogLine(*it);
  }
  return out;
}
