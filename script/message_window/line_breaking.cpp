/*
 * Answers for the line layout whether a character may begin a line or counts as an opening one, by
 * walking fixed strings one code page 932 character at a time.
 */
#include "script/message_window/line_breaking.h"

#include "vlib/text/cp932_lead_byte.h"

namespace {

constexpr std::string_view kNoLineStart =
    "’”′″、。々〉》」』】〕ぁぃぅぇぉっゃゅょゎ゛゜ゝゞァィゥェォッャュョヮヵヶ・ーヽヾ！％），．：；？］｝‥♪";
constexpr std::string_view kOpening = "　‘“〈《「『【〔（［｛";

bool InSet(std::string_view set, std::string_view character) {
  const size_t n = Cp932CharBytes(character);
  if (n == 0) return false;
  const std::string_view c = character.substr(0, n);
  for (size_t i = 0; i < set.size();) {
    // Steps by whole characters, so the trail byte of one entry and the lead byte of the next
    // cannot match together.
    const size_t m = Cp932CharBytes(set.substr(i));
    if (set.substr(i, m) == c) return true;
    i += m;
  }
  return false;
}

}  // namespace

const char* const kIndentPrefix = "　";

size_t Cp932CharBytes(std::string_view text) {
  if (text.empty()) return 0;
  return IsCp932LeadByte(static_cast<unsigned char>(text[0])) && text.size() > 1 ? 2 : 1;
}

bool IsLineStartForbidden(std::string_view character) { return InSet(kNoLineStart, character); }
bool IsOpeningCharacter(std::string_view character) { return InSet(kOpening, character); }
