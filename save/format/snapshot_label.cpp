/*
 * Cleans label text in three passes: ruby braces, bracket tags, then line ends. The passes step by
 * whole code page 932 characters through CharLength and FindChar, because a trail byte can have
 * the same value as a brace or bracket and must not be taken for one.
 */
#include "save/format/snapshot_label.h"

#include "vlib/text/cp932_lead_byte.h"

namespace velkor::save {
namespace {

// The position of the first single-byte `c` at or after `from`, or npos.
size_t FindChar(const std::string& text, size_t from, char c) {
  for (size_t i = from; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    if (text[i] == c) return i;
  }
  return std::string::npos;
}

// 2 for a double-byte character at `i`, else 1.
size_t CharLength(const std::string& text, size_t i) {
  // A lead byte at the very end counts as one byte, which keeps callers from stepping past the
  // text.
  return IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace

std::string StripRubyText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = CharLength(text, i);
    if (length == 2 || text[i] != '{') {
      out.append(text, i, length);
      i += length;
      continue;
    }
    const size_t close = FindChar(text, i + 1, '}');
    const size_t slash = FindChar(text, i + 1, '/');
    if (close == std::string::npos) {
      if (slash == std::string::npos) {
        ++i;  // only the brace goes
        continue;
      }
      out.append(text, i + 1, slash - i - 1);
      break;
    }
    // The slash search may run beyond the closing brace, so the positions are compared: "{ab/cd}"
    // yields "ab", while in "{ab}/" the slash lies outside, the braced part vanishes and "/"
    // remains.
    if (slash != std::string::npos && slash < close) out.append(text, i + 1, slash - i - 1);
    i = close + 1;
  }
  return out;
}

std::string StripBracketTags(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = CharLength(text, i);
    if (length == 1 && text[i] == '[') {
      const size_t close = FindChar(text, i + 1, ']');
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    // A bracket that is never closed is copied like other characters, so "[ab" stays whole.
    out.append(text, i, length);
    i += length;
  }
  return out;
}

std::string CleanSnapshotLabel(const char* text) {
  // A null label is treated as empty text.
  const std::string stripped = StripBracketTags(StripRubyText(text ? text : ""));
  std::string out;
  out.reserve(stripped.size());
  for (size_t i = 0; i < stripped.size();) {
    const size_t length = CharLength(stripped, i);
    if (length == 2 || (stripped[i] != '\r' && stripped[i] != '\n')) out.append(stripped, i, length);
    i += length;
  }
  return out;
}

}  // namespace velkor::save
