/*
 * Holds the two process-wide font descriptions and works out records from stored font data.
 * InitDefaultMessageFont fills both globals from one start value, while BuildMessageFontRecord
 * only returns a record and leaves storing it to the caller. The rendering mode depends on the
 * weight first, then the face, then the default's flags.
 */
#include "device/text/message_font.h"

#include <cstring>
#include <string_view>

#include "device/text/font_table.h"
#include "vlib/text/text_helpers.h"

D3DFont::SDescription DefaultMessageFont{};
D3DFont::SDescription MessageFontRecord{};

namespace {

// Faces whose glyphs need no help from the font's own metrics.
constexpr std::string_view kPlainModeFaces[] = {
    "BIZ UDゴシック", "BIZ UD明朝",     "ＭＳ ゴシック",     "ＭＳ 明朝",       "UD デジタル 教科書体 N-R",
    "UD デジタル 教科書体 N-B", "HGｺﾞｼｯｸM", "HGｺﾞｼｯｸE", "HG明朝B", "HG明朝E", "HG教科書体", "HG行書体",
    "HG創英角ｺﾞｼｯｸUB", "HG創英ﾌﾟﾚｾﾞﾝｽEB", "HG創英角ﾎﾟｯﾌﾟ体",
};

std::string_view FaceOf(const LOGFONTA& font) { return {font.lfFaceName, FaceNameLength(font)}; }

}  // namespace

void InitDefaultMessageFont() {
  const D3DFont::SDescription start = velkor::text::message_font_start_value();
  MessageFontRecord = start;
  DefaultMessageFont = start;
  // Only the default gets the looked-up ratio here; MessageFontRecord keeps the one in the start
  // value.
  DefaultMessageFont.verticalRatio = GetFontVerticalAdjust(start.logFont.lfFaceName, true);
}

const char* DefaultMessageFontFace() { return velkor::text::font_table()[1][0].logFont.lfFaceName; }

uint32_t MessageFontRenderingMode(const LOGFONTA& chosen, const D3DFont::SDescription& defaults) {
  if (chosen.lfWeight != defaults.logFont.lfWeight) return 3;
  for (std::string_view face : kPlainModeFaces) {
    if (FaceOf(chosen) == face) return 0;
  }
  // Default flags of 6 contain bit 0x2 and give 3; flags of 4 contain neither bit and give 4.
  return (defaults.flags & 0x3) != 0 ? 3 : 4;
}

D3DFont::SDescription BuildMessageFontRecord(const uint8_t* stored, size_t size, const D3DFont::SDescription& defaults) {
  if (stored == nullptr || size != sizeof(LOGFONTA)) return defaults;
  D3DFont::SDescription record{};
  std::memcpy(&record.logFont, stored, sizeof(LOGFONTA));
  record.logFont.lfHeight = 0;
  record.logFont.lfWidth = 0;
  // The face needs its terminator before it is looked up by name.
  char face[sizeof record.logFont.lfFaceName + 1] = {};
  // The zeroed array is one byte longer than lfFaceName, so a name that fills the whole field
  // still ends with NUL.
  std::memcpy(face, record.logFont.lfFaceName, FaceNameLength(record.logFont));
  record.verticalRatio = GetFontVerticalAdjust(face, true);
  record.flags = MessageFontRenderingMode(record.logFont, defaults);
  return record;
}
