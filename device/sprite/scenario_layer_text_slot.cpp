/*
 * Wraps counted fonts and layers in shared handles and returns text slots to their starting state.
 */
#include "device/sprite/scenario_layer_text_slot.h"

#include "device/sprite/scenario_layer.h"

std::shared_ptr<D3DFont> ShareFont(D3DFont* font) {
  if (!font) return nullptr;
  return std::shared_ptr<D3DFont>(font, [](D3DFont* held) { held->Release(); });
}

std::shared_ptr<CLayer> ShareLayer(CLayer* layer) {
  if (!layer) return nullptr;
  return std::shared_ptr<CLayer>(layer, [](CLayer* held) { held->Release(); });
}

ScenarioTextSlot::ScenarioTextSlot(const D3DFont::SDescription& font) : stored_font(font) {}

void ScenarioTextSlot::Reset(const D3DFont::SDescription& messageFont, int baseFontHeight) {
  layer_font.reset();
  for (auto& held : other_fonts) held.reset();
  object.reset();
  text_plane.reset();
  texture.reset();
  for (auto& held : objects) held.reset();
  text1.clear();
  text2.clear();
  lines.clear();
  text3.clear();
  stored_font = messageFont;
  // The factor enlarges the height and the cast drops the fraction: 24 gives 26.4, stored as 26.
  // This must follow the copy of messageFont, which would overwrite it.
  stored_font.logFont.lfHeight = static_cast<int32_t>(baseFontHeight * 1.1);
  index1 = index2 = index3 = -1;
  follow_font = true;
}

ScenarioTextSlot g_ScenarioTextSlots[2];
