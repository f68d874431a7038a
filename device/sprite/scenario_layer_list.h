#pragma once
// The scenario player's list of named layers. Each entry owns one reference of its picture
// layer, its sprite, and one reference of its transition effect and rule texture; the list
// owns its entries. After a device reset the layers' pictures are uploaded again from their
// working textures.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "device/sprite/scenario_layer.h"
#include "device/sprite/scenario_layer_sprite.h"
#include "platform/gfx/effect/d3dx_effect.h"

class D3DEffect;

// A shared handle that owns one counted reference of an effect; null stays empty.
std::shared_ptr<D3DEffect> ShareEffect(D3DEffect* effect);

struct LayerEntry {
  // Takes over one reference of `layer` (which may be null).
  LayerEntry(int32_t kind, std::string name, CLayer* layer, int32_t priority);
  // Releases the entry's contents: its effect, texture and name, its layer reference and its
  // sprite.
  ~LayerEntry();
  LayerEntry(const LayerEntry&) = delete;
  LayerEntry& operator=(const LayerEntry&) = delete;

  int32_t kind = 0;
  int32_t priority = 0;
  std::string name;
  CLayer* layer = nullptr;  // one counted reference
  std::unique_ptr<CSprite> sprite;
  bool excluded = false;
  std::shared_ptr<D3DEffect> effect;
  D3DXHANDLE technique = nullptr;  // of `effect`
  std::shared_ptr<D3DTexture> ruleTexture;
  float smooth = 0.0f;
};

// Releases the entry's effect, its texture and its name.
void ReleaseLayerEntry(LayerEntry& entry);
// Releases all the entry holds: also its layer reference (destroying the layer at 0) and its
// sprite.
void ReleaseLayerEntryContents(LayerEntry& entry);

// The player's layer list (main thread).
std::list<LayerEntry>& SceneLayerList();

// Device-reset callback: after a reset (phase 1) every listed layer with a working texture
// uploads it to its plane's texture again; the upload-failed mark tells whether that worked.
// Before a reset (phase 0) it does nothing.
void RestoreLayerTextures(int phase, int succeeded, void* data);
