#include "camp/describe/colour_tags.h"

#include <optional>
#include <regex>
#include <string>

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

// Nothing when the text does not decode, the regex gives up, or the result does not encode:
// the caller keeps the text as it was.
std::optional<string_t> replace_all(const string_t& text, const std::wregex& pattern,
                                    const std::wstring& replacement) {
  const std::optional<std::wstring> wide = decode(text);
  if (!wide) return std::nullopt;
  try {
    return encode(std::regex_replace(*wide, pattern, replacement));
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

const std::wregex& tag_pattern() {
  static const std::wregex pattern(L"\\[[^\\]]+\\]");
  return pattern;
}

}  // namespace

string_t colour_tag(uint32_t rgb) {
  string_t tag;
  tag.format("[%02x%02x%02x]", (rgb >> 16) & 0xffu, (rgb >> 8) & 0xffu, rgb & 0xffu);
  return tag;
}

string_t retag_colours(const string_t& text, uint32_t rgb) {
  const std::optional<std::wstring> tag = decode(colour_tag(rgb));
  if (!tag) return text;
  return replace_all(text, tag_pattern(), *tag).value_or(text);
}

text_pattern_t::text_pattern_t(const string_t& source) {
  if (source.empty()) return;
  const std::optional<std::wstring> wide = decode(source);
  try {
    if (wide) pattern_.emplace(*wide);
  } catch (const std::regex_error&) {
  }
  if (!pattern_)
    GetLogStream() << "btText(0/163): warning: not a usable pattern; help texts are shown uncut. " << source
                   << LOG::log_endl;
}

string_t text_pattern_t::cut(const string_t& text) const {
  if (!pattern_) return text;
  const std::optional<std::wstring> wide = decode(text);
  if (!wide || wide->size() > kLongestPatternInput) return text;
  try {
    return encode(std::regex_replace(*wide, *pattern_, L" ")).value_or(text);
  } catch (const std::regex_error&) {
    return text;
  }
}

string_t strip_text_pattern(const string_t& text) {
  static const text_pattern_t pattern(get_bt_text(0, 163));
  return pattern.cut(text);
}

}  // namespace velkor::camp
