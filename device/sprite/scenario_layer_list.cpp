/*
 * Keeps the scenario's layer entries and gives back what they hold. Erasing an entry runs its
 * destructor, which goes through ReleaseLayerEntryContents and from there ReleaseLayerEntry. After
 * a device reset, RestoreLayerTextures walks the same list and refills the plane textures from
 * their working textures.
 */
#include "device/sprite/scenario_layer_list.h"

#include <utility>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/d3d9/hresult.h"

std::shared_ptr<D3DEffect> ShareEffect(D3DEffect* effect) {
  if (!effect) return nullptr;
  return std::shared_ptr<D3DEffect>(effect, [](D3DEffect* held) { held->Release(); });
}

LayerEntry::LayerEntry(int32_t kind, std::string name, CLayer* layer, int32_t priority)
    : kind(kind), priority(priority), name(std::move(name)), layer(layer) {}

LayerEntry::~LayerEntry() { ReleaseLayerEntryContents(*this); }

void ReleaseLayerEntry(LayerEntry& entry) {
  entry.effect.reset();
  // The handle belongs to the effect just let go, so it must not outlive it.
  entry.technique = nullptr;
  entry.ruleTexture.reset();
  entry.name.clear();
}

void ReleaseLayerEntryContents(LayerEntry& entry) {
  ReleaseLayerEntry(entry);
  // The pointer is cleared before the release, so a second call, such as the destructor's after an
  // explicit one, releases nothing twice.
  if (CLayer* layer = std::exchange(entry.layer, nullptr)) layer->Release();
  entry.sprite.reset();
}

std::list<LayerEntry>& SceneLayerList() {
  static std::list<LayerEntry> list;
  return list;
}

namespace {

// The working texture into the plane's texture; false when it cannot be done.
bool UploadWorkTexture(IDirect3DDevice9Ex* device, CLayer& layer) {
  D3DTexture& work = *layer.workTexture;
  if (!work.IsCube()) {
    // UpdateTexture copies only dirty regions; marking the whole texture makes the full picture go
    // up again.
    if (IDirect3DTexture9* texture = work.Texture2D()) texture->AddDirtyRect(nullptr);
  }
  if (!device || !layer.texture || !layer.texture->texture || !work.texture) return false;
  return SUCCEEDED(device->UpdateTexture(work.texture.get(), layer.texture->texture.get()));
}

}  // namespace

void RestoreLayerTextures(int phase, int, void*) {
  if (phase != 1) return;
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  for (LayerEntry& entry : SceneLayerList()) {
    CLayer* layer = entry.layer;
    if (!layer || !layer->workTexture) continue;
    layer->uploadFailed = false;
    if (!UploadWorkTexture(device, *layer)) layer->uploadFailed = true;
  }
}
