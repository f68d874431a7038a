/*
 * Builds a table of five font sets with four records each, some from fixed face names and some
 * from names a finder function picks out of candidate lists. The table is made once, on the first
 * call that needs it. The current-set pointer, the message font's start value and the menu font
 * all start from set 1 of that table, and the pointer aims straight into it, which works because
 * the table is static and const.
 */
#include "device/text/font_table.h"

#include <cstring>

namespace velkor::text {

namespace {

constexpr uint8_t kAntialiasedQuality = 4;
constexpr uint8_t kNonAntialiasedQuality = 3;

D3DFont::SDescription record(const char* face, int32_t weight, uint8_t quality, uint8_t charset,
                             uint8_t pitch, uint32_t flags) {
  D3DFont::SDescription description{};
  description.logFont.lfWeight = weight;
  description.logFont.lfQuality = quality;
  description.logFont.lfCharSet = charset;
  description.logFont.lfPitchAndFamily = pitch;
  // Copies at most 31 of the 32 bytes, so a longer name is cut and never touches the last byte;
  // strncpy fills the rest of a shorter name with zeros.
  std::strncpy(description.logFont.lfFaceName, face, sizeof description.logFont.lfFaceName - 1);
  description.flags = flags;
  return description;
}

font_set_t make_set(const char* primary, const char* secondary, uint8_t charset, uint8_t pitch,
                    uint32_t flags) {
  // Other code picks records by position: message_font_start_value takes index 0 and menu_font
  // index 1, so the order must stay.
  return {record(primary, 400, kAntialiasedQuality, charset, pitch, flags),
          record(primary, 700, kAntialiasedQuality, charset, pitch, flags),
          record(secondary, 400, kNonAntialiasedQuality, charset, pitch, flags),
          record(secondary, 700, kNonAntialiasedQuality, charset, pitch, flags)};
}

}  // namespace

font_table_t build_font_table(face_finder_t find) {
  static const char* const kGothic[] = {"ＭＳ ゴシック"};
  static const char* const kSetOnePrimary[] = {"BIZ UDゴシック", "ＭＳ ゴシック"};
  static const char* const kSetFour[] = {"UD デジタル 教科書体 NK-R", "HGP行書体", "游明朝", "ＭＳ Ｐ明朝"};
  font_table_t table;
  table[0] = make_set("Arial", "Arial", 0, 0, 0);
  // Each count must match the length of its array, since the finder gets only a pointer. The names
  // found are copied into the records by make_set.
  const char* set_one_secondary = find(kGothic, 1);
  const char* set_one_primary = find(kSetOnePrimary, 2);
  table[1] = make_set(set_one_primary, set_one_secondary, SHIFTJIS_CHARSET, 0, 0);
  table[2] = make_set("ＭＳ ゴシック", "ＭＳ ゴシック", SHIFTJIS_CHARSET, 1, 0);
  table[3] = make_set("メイリオ", "メイリオ", SHIFTJIS_CHARSET, 2, 3);
  const char* set_four = find(kSetFour, 4);
  table[4] = make_set(set_four, set_four, SHIFTJIS_CHARSET, 2, 3);
  return table;
}

const font_table_t& font_table() {
  static const font_table_t table = build_font_table(FindInstalledFont);
  return table;
}

// Hands out the static pointer by reference, so a caller switches sets by assigning to the result
// and later calls see the new set.
const font_set_t*& current_font_set() {
  static const font_set_t* set = &font_table()[1];
  return set;
}

D3DFont::SDescription message_font_start_value() { return font_table()[1][0]; }

LOGFONTA& menu_font() {
  static LOGFONTA font = [] {
    // Works on a copy, so the table's own record keeps its height.
    LOGFONTA value = font_table()[1][1].logFont;
    value.lfHeight = 25;
    return value;
  }();
  return font;
}

}  // namespace velkor::text
