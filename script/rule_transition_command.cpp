/*
 * Prepares a layer for a wipe driven by a rule picture, or takes the wipe off. RunTransCommand
 * looks up the layer entry, attaches or removes the shared "transition" effect, then replaces the
 * rule picture and stores the smoothness. The picture is loaded whether or not the effect is in
 * use.
 */
#include "script/rule_transition_command.h"

#include <string>

#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "script/data_name_check.h"
#include "vlib/files/resource_names.h"

bool (*g_CanUsePixelShader2)() = nullptr;

namespace {

// A rule picture without alpha loads fully opaque: its grey level (red) becomes the alpha.
void GreyToAlpha(D3DTexture& texture) {
  IDirect3DTexture9* texture2D = texture.Texture2D();
  D3DSURFACE_DESC desc{};
  if (!texture2D || FAILED(texture2D->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8) return;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture2D->LockRect(0, &locked, nullptr, 0))) return;
  const auto row = [&](uint32_t y) {
    // Rows lie Pitch bytes apart, which can be more than Width * 4, so each row is addressed on
    // its own.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
  };
  bool opaque = true;
  // A single pixel with alpha below 0xFF ends the scan, and the picture then keeps its own alpha.
  for (uint32_t y = 0; y < desc.Height && opaque; ++y) {
    for (uint32_t x = 0; x < desc.Width; ++x) opaque = opaque && (row(y)[x] >> 24) == 0xFF;
  }
  if (opaque) {
    for (uint32_t y = 0; y < desc.Height; ++y) {
      // Shifting left by 8 brings red into the alpha byte: 0xFF804020 becomes 0x80804020.
      for (uint32_t x = 0; x < desc.Width; ++x) row(y)[x] = (row(y)[x] & 0x00FFFFFF) | ((row(y)[x] << 8) & 0xFF000000);
    }
  }
  texture2D->UnlockRect(0);
}

void AttachEffect(LayerEntry& entry) {
  // An entry that already has an effect keeps it, so repeated commands do not load it again.
  if (entry.effect) return;
  D3DEffect* effect = D3DEffect::Find("transition");
  if (effect) {
    effect->AddRef();
  } else if (FAILED(LoadEffect("transition", &effect))) {
    effect = nullptr;
  }
  entry.effect = ShareEffect(effect);
  if (entry.effect && entry.effect->effect) entry.technique = entry.effect->effect->GetTechniqueByName("universal");
}

}  // namespace

void RunTransCommand(const char* layer, const char* rule, float smooth) {
  const std::string target = layer && *layer ? layer : g_LastLayerName;
  LayerEntry* entry = FindLayerEntry(target.c_str());
  if (!entry) return;
  const std::string ruleName = rule ? rule : "";
  // Written as !(smooth > 0) so that a NaN also takes the effect off, as zero and negative values
  // do.
  if (ruleName.empty() || !(smooth > 0.0f) || !g_CanUsePixelShader2 || !g_CanUsePixelShader2()) {
    entry->effect.reset();
    entry->technique = nullptr;
  } else {
    AttachEffect(*entry);
  }
  // Dropped before the load, so a refused name or a failed load leaves no rule picture, not the
  // previous one.
  entry->ruleTexture.reset();
  if (!ruleName.empty()) {
    const std::string picture = "trans\\" + ruleName;
    D3DTexture* texture = nullptr;
    if (IsDataName("_trans", picture.c_str()) &&
        SUCCEEDED(LoadTexture(GetResourcePathA(17, picture.c_str()), kLoadTextureForceNew, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)) &&
        texture) {
      GreyToAlpha(*texture);
      entry->ruleTexture = ShareTexture(texture);
      if (entry->layer) entry->layer->ruleCoordinates = 1;
    }
  }
  entry->smooth = smooth;
}
