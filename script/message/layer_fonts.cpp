/*
 * Makes the current message layer's default font from the message font record at the reader's
 * height, and compares logged entries' fonts with it. EnsureLayerFont fills an empty slot only,
 * and RefreshLayerFont relies on that by emptying the slot first. GetEntryFont answers with
 * nothing when the layer's own font will do. FontCache is one process-wide list that TrimFontCache
 * cuts back by time stamp.
 */
#include "script/message/layer_fonts.h"

#include <algorithm>
#include <cstring>

#include "device/graphics/planes/d3d_plane.h"
#include "device/text/message_font.h"
#include "script/message/message_layers.h"
#include "script/scenario_state.h"

namespace {

constexpr size_t kFontCacheLimit = 4;

// The product is cut to a whole number: a font height of 24 gives 26.4, so 26.
int DefaultLayerHeight() { return static_cast<int>(ScenarioSettings().font_height() * 1.1); }

const D3DFont::SDescription* LayerFontDescription() {
  const ScenarioTextSlot& layer = CurrentMessageLayer();
  return layer.layer_font && layer.layer_font->shared ? &layer.layer_font->shared->description : nullptr;
}

}  // namespace

void EnsureLayerFont() {
  ScenarioTextSlot& layer = CurrentMessageLayer();
  if (layer.layer_font) return;
  D3DFont::SDescription description = MessageFontRecord;
  description.logFont.lfHeight = DefaultLayerHeight();
  D3DFont* font = nullptr;
  if (SUCCEEDED(CreateD3DFont(&description, &font, 0)) && font) layer.layer_font = ShareFont(font);
}

void RefreshLayerFont() {
  ScenarioTextSlot& layer = CurrentMessageLayer();
  if (layer.layer_font) {
    // EnsureLayerFont does nothing while the slot holds a font, so the slot is emptied first; the
    // old font is held here and put back when no new one can be made.
    std::shared_ptr<D3DFont> old = std::move(layer.layer_font);
    layer.layer_font.reset();
    EnsureLayerFont();
    if (!layer.layer_font) layer.layer_font = std::move(old);
  }
  // A layer with follow_font off keeps its own stored description, apart from a zero height, which
  // is filled in below.
  if (layer.follow_font) {
    const D3DFont::SDescription* in_use = LayerFontDescription();
    layer.stored_font = in_use ? *in_use : MessageFontRecord;
  }
  if (layer.stored_font.logFont.lfHeight == 0) layer.stored_font.logFont.lfHeight = DefaultLayerHeight();
}

bool IsSameFontDescription(const D3DFont::SDescription& a, const D3DFont::SDescription& b) {
  if (!(a.verticalRatio == b.verticalRatio) || a.flags != b.flags) return false;
  // A height of 0 in `a` stands for the layer font's height. This holds for `a` alone, so the two
  // arguments are not interchangeable.
  int32_t height = a.logFont.lfHeight;
  if (height == 0) {
    const D3DFont::SDescription* layer = LayerFontDescription();
    height = layer ? layer->logFont.lfHeight : 0;
  }
  const LOGFONTA& x = a.logFont;
  const LOGFONTA& y = b.logFont;
  return height == y.lfHeight && x.lfWeight == y.lfWeight && x.lfItalic == y.lfItalic &&
         x.lfUnderline == y.lfUnderline && x.lfStrikeOut == y.lfStrikeOut &&
         std::strncmp(x.lfFaceName, y.lfFaceName, sizeof x.lfFaceName) == 0;
}

std::shared_ptr<D3DFont> GetEntryFont(const D3DFont::SDescription& description) {
  const D3DFont::SDescription* layer = LayerFontDescription();
  if (!layer || IsSameFontDescription(description, *layer)) return nullptr;
  D3DFont::SDescription copy = description;
  copy.logFont.lfWidth = 0;
  D3DFont* font = nullptr;
  if (FAILED(CreateD3DFont(&copy, &font, 0)) || !font) return nullptr;
  return ShareFont(font);
}

std::vector<std::pair<std::shared_ptr<D3DFont>, double>>& FontCache() {
  static std::vector<std::pair<std::shared_ptr<D3DFont>, double>> cache;
  return cache;
}

void ClearFontCache() { FontCache().clear(); }

void TrimFontCache() {
  auto& cache = FontCache();
  while (cache.size() > kFontCacheLimit) {
    const auto oldest = std::min_element(cache.begin(), cache.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    cache.erase(oldest);
  }
}

void SetPlaneAlpha(D3DPlane* plane, uint8_t alpha) {
  if (!plane) return;
  // The colour bits stay as they are: alpha 0x80 on 0xFF102030 gives 0x80102030.
  plane->colour = (plane->colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
  plane->flags |= D3DPlane::kRealpha;
}
