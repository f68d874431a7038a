#include "script/message/scenario_font.h"

#include <cmath>
#include <cstring>

#include "device/text/message_font.h"
#include "script/message/message_layers.h"
#include "script/message_window/message_window.h"
#include "script/scenario_state.h"
#include "vlib/text/text_helpers.h"

namespace {

constexpr double kLargestFontHeight = 4096.0;

// The window's text is drawn in the chosen weight's own style unless it keeps the base
// weight, which keeps the base font's mode.
uint32_t RenderingMode(int32_t weight, const D3DFont::SDescription& base) {
  if (weight != base.logFont.lfWeight) return 3;
  return (base.flags & 3u) == 0 ? 4 : 3;
}

}  // namespace

void SetScenarioFont(const ScenarioFontRequest& request) {
  ScenarioTextSlot& layer = CurrentMessageLayer();
  const char* face = request.face ? request.face : "";
  D3DFont::SDescription description;
  if (*face != '\0') {
    description = MessageFontRecord;
    std::strncpy(description.logFont.lfFaceName, face, sizeof description.logFont.lfFaceName - 1);
    description.logFont.lfFaceName[sizeof description.logFont.lfFaceName - 1] = '\0';
    layer.follow_font = false;
  } else {
    description = DefaultMessageFont;
    layer.follow_font = true;
  }
  if (request.weight >= 0) description.logFont.lfWeight = request.weight;
  const int base_line = static_cast<int>(ScenarioSettings().font_height() * 1.1);
  const double height = base_line * static_cast<double>(request.scale);
  // A script's scale is outside input: NaN and heights no font can be made at keep the base line.
  description.logFont.lfHeight = std::fabs(height) <= kLargestFontHeight ? static_cast<int32_t>(height) : base_line;
  description.logFont.lfItalic = request.italic ? 1 : 0;
  description.logFont.lfUnderline = request.underline ? 1 : 0;
  description.logFont.lfStrikeOut = request.strike_out ? 1 : 0;
  description.verticalRatio = GetFontVerticalAdjust(face, true);
  description.flags = RenderingMode(description.logFont.lfWeight, MessageFontRecord);
  layer.stored_font = description;
  CurrentMessageWindow().text_colour = 0xFF000000u + (static_cast<uint32_t>(request.red) & 0xFFu) * 65536u +
                                       (static_cast<uint32_t>(request.green) & 0xFFu) * 256u +
                                       (static_cast<uint32_t>(request.blue) & 0xFFu);
}
