/*
 * Recolours the tags of description texts and cuts a pattern out of them. Both edits take the same
 * path: decode the text to wide characters, change it, encode it again; when a step fails, the
 * caller gets the text back unchanged. text_pattern_t compiles its pattern in the constructor, and
 * cut then reuses it for each text.
 */
#include "camp/describe/colour_tags.h"

#include <optional>
#include <string>

// GCC 12 reports false "may be used uninitialized" warnings inside <regex> itself.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "battle_records/bt_text.h"
#include "platform/codepage/codepage.h"
#include "vlib/log.h"

namespace velkor::camp {
namespace {

constexpr unsigned kCodePage = 932;
// A pattern from the data may backtrack without bound on long input: longer texts stay uncut.
constexpr size_t kLongestPatternInput = 2000;

std::optional<std::wstring> decode(const string_t& text) {
  std::wstring wide;
  if (!platform::codepage::to_wide(text.view(), kCodePage, wide)) return std::nullopt;
  return wide;
}

std::optional<string_t> encode(const std::wstring& wide) {
  std::string narrow;
  if (!platform::codepage::from_wide(wide, kCodePage, narrow)) return std::nullopt;
  return string_t(narrow.c_str());
}

// A tag is '[', at least one character other than ']', and ']'; "[]" is no tag.
std::wstring replace_tags(const std::wstring& text, const std::wstring& tag) {
  std::wstring replaced;
  size_t copied = 0;
  for (size_t open = text.find(L'['); open != std::wstring::npos; open = text.find(L'[', open + 1)) {
    // The pair stays in the output because copied does not move past it. With the tag [ff0000],
    // a[00ff00]b[] becomes a[ff0000]b[].
    if (open + 1 < text.size() && text[open + 1] == L']') continue;
    const size_t close = text.find(L']', open + 1);
    if (close == std::wstring::npos) break;
    replaced.append(text, copied, open - copied).append(tag);
    copied = close + 1;
    // Resumes the search after the closing bracket, so a '[' inside a tag does not start another.
    open = close;
  }
  return replaced.append(text, copied);
}

}  // namespace

string_t colour_tag(uint32_t rgb) {
  string_t tag;
  // Bits above the low 24 are dropped; 0x3f7f3f gives [3f7f3f].
  tag.format("[%02x%02x%02x]", (rgb >> 16) & 0xffu, (rgb >> 8) & 0xffu, rgb & 0xffu);
  return tag;
}

string_t retag_colours(const string_t& text, uint32_t rgb) {
  const std::optional<std::wstring> tag = decode(colour_tag(rgb));
  const std::optional<std::wstring> wide = decode(text);
  if (!tag || !wide) return text;
  return encode(replace_tags(*wide, *tag)).value_or(text);
}

struct text_pattern_t::compiled_t {
  std::wregex regex;
};

text_pattern_t::text_pattern_t(const string_t& source) {
  // An empty source is no error: the pattern stays unusable and nothing is logged.
  if (source.empty()) return;
  const std::optional<std::wstring> wide = decode(source);
  try {
    if (wide) compiled_ = std::make_shared<const compiled_t>(compiled_t{std::wregex(*wide)});
  } catch (const std::regex_error&) {
  }
  if (!compiled_)
    GetLogStream() << "btText(0/163): warning: not a usable pattern; help texts are shown uncut. " << source
                   << LOG::log_endl;
}

string_t text_pattern_t::cut(const string_t& text) const {
  if (!compiled_) return text;
  const std::optional<std::wstring> wide = decode(text);
  if (!wide || wide->size() > kLongestPatternInput) return text;
  // Matching may throw as well, for instance when it grows too complex, and the text then stays
  // whole.
  try {
    return encode(std::regex_replace(*wide, compiled_->regex, L" ")).value_or(text);
  } catch (const std::regex_error&) {
    return text;
  }
}

string_t strip_text_pattern(const string_t& text) {
  // Compiled on the first call and kept for the whole run, so the texts must be loaded before
  // that; a later change to text 0/163 has no effect.
  static const text_pattern_t pattern(get_bt_text(0, 163));
  return pattern.cut(text);
}

}  // namespace velkor::camp
