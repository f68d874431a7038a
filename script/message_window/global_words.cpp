/*
 * Reduces message source text to the plain words a reader sees. ExpandGlobalWords replaces "#" and
 * a number with a script variable's value from GetGlobalWord, and StripMessageTags runs it first,
 * then removes ruby readings and bracketed tags in two passes. All the scans step by whole CP932
 * characters.
 */
#include "script/message_window/global_words.h"

#include <climits>
#include <cstdio>
#include <sstream>

#include "lua/script_variables.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"

namespace {

size_t CharBytes(const std::string& text, size_t at) {
  // In CP932 the second byte of a character can equal '[', '{' or ']', so stepping by single bytes
  // would find false marks. A lead byte at the very end counts as one byte, which keeps the scan
  // inside the text.
  return IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The next `ch` at a character boundary from `from`.
size_t FindChar(const std::string& text, size_t from, char ch) {
  for (size_t i = from; i < text.size(); i += CharBytes(text, i)) {
    if (text[i] == ch) return i;
  }
  return std::string::npos;
}

// Stream formatting drops trailing zeros: 0.5 becomes "0.5", where "%f" would give "0.500000".
std::string RealText(const char* name) {
  std::ostringstream out;
  out << GetScriptVarF(name);
  return out.str();
}

}  // namespace

std::string GetGlobalWord(int number) {
  char buffer[32];
  switch (number) {
    case 0: std::snprintf(buffer, sizeof buffer, "%d", GetScriptVar("Result")); return buffer;
    case 1: std::snprintf(buffer, sizeof buffer, "%d", GetScriptVar("Code")); return buffer;
    // Same variable as word 0, read as unsigned: -1 gives "-1" there and "4294967295" here.
    case 2: std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(GetScriptVar("Result"))); return buffer;
    case 3: std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(GetScriptVar("Code"))); return buffer;
    case 4: return RealText("Result");
    case 5: return RealText("Code");
    default:
      // The empty result makes an unknown mark such as "#9" vanish from the text.
      LogPrintf("GetGlobalWord: error. no(%d)", number);
      return {};
  }
}

std::string ExpandGlobalWords(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '#' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      long number = 0;
      size_t j = i + 1;
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) {
        number = number * 10 + (text[j] - '0');
        if (number > INT_MAX) number = INT_MAX;
      }
      out += GetGlobalWord(static_cast<int>(number));
      i = j;
      continue;
    }
    const size_t n = CharBytes(text, i);
    out.append(text, i, n);
    i += n;
  }
  return out;
}

std::string StripMessageTags(const std::string& source) {
  const std::string text = ExpandGlobalWords(source);
  std::string without_ruby;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      const size_t close = FindChar(text, i + 1, '}');
      if (close == std::string::npos) break;
      const size_t slash = FindChar(text, i + 1, '/');
      // Keeps the part before the slash, so "{base/reading}" becomes "base". A slash beyond the
      // closing brace belongs to later text and is ignored, leaving the whole content.
      const size_t base_end = slash != std::string::npos && slash < close ? slash : close;
      without_ruby.append(text, i + 1, base_end - i - 1);
      i = close + 1;
      continue;
    }
    const size_t n = CharBytes(text, i);
    without_ruby.append(text, i, n);
    i += n;
  }
  std::string out;
  i = 0;
  while (i < without_ruby.size()) {
    if (without_ruby[i] == '[') {
      const size_t close = FindChar(without_ruby, i + 1, ']');
      // An unclosed bracket ends the scan, and the text from it onward is dropped; an unclosed
      // brace does the same in the first pass.
      if (close == std::string::npos) break;
      i = close + 1;
      continue;
    }
    const size_t n = CharBytes(without_ruby, i);
    out.append(without_ruby, i, n);
    i += n;
  }
  return out;
}
