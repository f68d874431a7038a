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

ScenarioTextSlot::ScenarioTextSlot(const D3DFont::SDescription& font) : font(font) {}

void ScenarioTextSlot::Reset(const D3DFont::SDescription& messageFont, int baseFontHeight) {
  for (auto& held : fonts) held.reset();
  object.reset();
  layer.reset();
  texture.reset();
  for (auto& held : objects) held.reset();
  text1.clear();
  text2.clear();
  lines.clear();
  text3.clear();
  font = messageFont;
  font.logFont.lfHeight = static_cast<int32_t>(baseFontHeight * 1.1);
  index1 = index2 = index3 = -1;
  enabled = true;
}

ScenarioTextSlot g_ScenarioTextSlots[2];
