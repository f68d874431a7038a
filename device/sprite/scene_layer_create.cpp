/*
 * Builds scenario layers and puts them in the scene list. Each create function first clears the
 * layers of the wanted name, then makes the plane or sprite, and lists it only once it is complete
 * enough to keep; until then the function itself must release it on failure. Because clearing
 * comes first, a failed call still leaves the old layers gone. Pictures shared with the visual
 * code are only prepared here: the layer is marked pending and CopyPendingLayerPicture fills its
 * texture later.
 */
#include "device/sprite/scene_layer_create.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "platform/gfx/d3d9/hresult.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace {

// Corners run top left, top right, bottom left, bottom right, the order a triangle strip needs.
// The half pixel taken off lines texels up with pixel centres in Direct3D 9: a width of 1280 spans
// -0.5 to 1279.5.
std::array<PlaneVertex, 4> LayerQuad(float width, float height, uint32_t colour, float u1, float v1) {
  return {{
      {-0.5f, -0.5f, 0.1f, 1.0f, colour, 0.0f, 0.0f},
      {width - 0.5f, -0.5f, 0.1f, 1.0f, colour, u1, 0.0f},
      {-0.5f, height - 0.5f, 0.1f, 1.0f, colour, 0.0f, v1},
      {width - 0.5f, height - 0.5f, 0.1f, 1.0f, colour, u1, v1},
  }};
}

// Appends the entry (which takes over the creation reference) and names the plane.
void AddEntry(int32_t kind, const char* name, CLayer* layer, int32_t priority) {
  // From here the list owns the layer, so callers must not release it after this call. The layer
  // may not be null, as it is named right after.
  SceneLayerList().emplace_back(kind, name, layer, priority);
  layer->SetName(name);
}

// The copy of a listed plane layer: the same texture and placement, its own vertices.
HRESULT CopyLayer(CLayer& layer, const CLayer& source) {
  if (source.texture) {
    // Both layers point at one texture, so the copy takes a counted reference of its own.
    source.texture->AddRef();
    layer.texture = source.texture;
    layer.flags |= D3DPlane::kHasTexture;
  }
  layer.width = source.width;
  layer.height = source.height;
  layer.pivot = source.pivot;
  layer.position = source.position;
  layer.positionDirty = false;
  layer.scale = source.scale;
  layer.angle = source.angle;
  layer.colour = source.colour;
  layer.filter = source.filter;
  layer.srcBlend = source.srcBlend;
  layer.destBlend = source.destBlend;
  layer.pages = source.pages;
  layer.repeatX = source.repeatX;
  layer.repeatY = source.repeatY;
  layer.shakeX = source.shakeX;
  layer.shakeY = source.shakeY;
  layer.basePositionX = source.basePositionX;
  layer.basePositionY = source.basePositionY;
  layer.shakeClock = source.shakeClock;
  layer.scrollU = source.scrollU;
  layer.scrollV = source.scrollV;
  layer.baseScale = source.baseScale;
  // A source without vertices is still a valid copy; the new layer then simply has no vertex
  // buffer.
  if (source.vertexCount == 0) return S_OK;
  if (FAILED(layer.CreateVB(source.primitiveType, source.fvf, source.vertices.data(), source.vertexCount, 0,
                            D3DPOOL_SYSTEMMEM))) {
    return E_FAIL;
  }
  return S_OK;
}

// Centres the picture on the game area's corner and builds its quad, `repeatX` x `repeatY`
// pictures large (times the screen scale unless kind 1).
HRESULT PlaceLayerPicture(CLayer& layer, int32_t kind, float repeatX, float repeatY) {
  // The layer must already have its texture. Size, pivot and position come from one picture, not
  // from the repeated quad.
  const D3DTexture& texture = *layer.texture;
  const float w = static_cast<float>(texture.imageWidth), h = static_cast<float>(texture.imageHeight);
  layer.width = static_cast<int32_t>(texture.imageWidth);
  layer.height = static_cast<int32_t>(texture.imageHeight);
  layer.pivot.x = w / 2.0f;
  layer.pivot.y = h / 2.0f;
  // Half the picture and then the sum lose their fractions, so the layer stands on a whole pixel:
  // width 101 and offset 10.7 give 50 + 10.7 = 60.7, stored as 60. The pivot keeps its 50.5.
  const float x = static_cast<float>(static_cast<int32_t>(g_SceneScreenOffsetX + std::trunc(w / 2.0f)));
  const float y = static_cast<float>(static_cast<int32_t>(g_SceneScreenOffsetY + std::trunc(h / 2.0f)));
  layer.position.x = layer.basePositionX = x;
  layer.position.y = layer.basePositionY = y;
  const float screen = kind == 1 ? 1.0f : g_SceneScreenScale;
  // The picture may fill only part of its texture. One 800 wide in a 1024 wide texture ends at u =
  // 0.78125, and two repeats end at 1.5625. A texture size of 0 falls back to the repeat count
  // instead of dividing by zero.
  const float u1 = texture.texWidth ? w / static_cast<float>(texture.texWidth) * repeatX : repeatX;
  const float v1 = texture.texHeight ? h / static_cast<float>(texture.texHeight) * repeatY : repeatY;
  const auto quad = LayerQuad(w * repeatX * screen, h * repeatY * screen, layer.colour, u1, v1);
  layer.ReleaseVB();
  const HRESULT hr = layer.CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_SYSTEMMEM);
  layer.repeatX = repeatX;
  layer.repeatY = repeatY;
  return hr;
}

// The shared picture stays the patches' target and is copied into a texture of the layer's
// own at the next draw; renamed, it is no longer handed out for the file.
bool ShareVisualPicture(CLayer& layer, const char* path) {
  // The layer is changed only after both textures exist, so a false answer leaves it without a
  // picture and the caller can load the file in the ordinary way.
  D3DTexture* loaded = nullptr;
  if (FAILED(LoadTexture(path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &loaded)) || !loaded) return false;
  std::shared_ptr<D3DTexture> shared = ShareTexture(loaded);
  D3DTexture* own = nullptr;
  if (FAILED(CreateTexture(shared->texWidth, shared->texHeight, 0, shared->format, D3DPOOL_MANAGED, &own)) || !own) {
    return false;
  }
  // CreateTexture is given the texture size only. The picture size is carried over because
  // PlaceLayerPicture computes the quad, pivot and position from it.
  own->imageWidth = shared->imageWidth;
  own->imageHeight = shared->imageHeight;
  const std::string oldName = shared->fileName.value_or("");
  // The layer's own texture takes over the file name, while the shared one becomes, for example,
  // "a.png(Tmp)".
  own->SetName(oldName.c_str());
  shared->SetName((oldName + "(Tmp)").c_str());
  // The whole source is marked dirty so that a later UpdateTexture copies the full picture.
  if (IDirect3DTexture9* texture2D = shared->Texture2D()) texture2D->AddDirtyRect(nullptr);
  layer.texture = own;
  layer.flags |= D3DPlane::kHasTexture;
  layer.copySource = std::move(shared);
  // The new texture has no picture yet; this mark makes CopyPendingLayerPicture fill it from
  // copySource.
  layer.pendingCopy = true;
  return true;
}

}  // namespace

bool CopyPendingLayerPicture(CLayer& layer) {
  if (!layer.pendingCopy) return false;
  // The mark is cleared before anything can fail, so a failed copy is not tried again until
  // something sets it anew.
  layer.pendingCopy = false;
  if (!layer.copySource || !layer.texture) return false;
  IDirect3DTexture9* from = layer.copySource->Texture2D();
  IDirect3DTexture9* to = layer.texture->Texture2D();
  if (!from || !to || !g_D3DApplication || !g_D3DApplication->device) return false;
  if (SUCCEEDED(g_D3DApplication->device->UpdateTexture(from, to))) return true;
  // Managed pictures cannot take the device's update: copy level 0 unfiltered instead.
  ComPtr<IDirect3DSurface9> source, target;
  if (FAILED(from->GetSurfaceLevel(0, source.put())) || FAILED(to->GetSurfaceLevel(0, target.put()))) return false;
  return SUCCEEDED(D3DXLoadSurfaceFromSurface(target.get(), nullptr, nullptr, source.get(), nullptr, nullptr,
                                              D3DX_FILTER_NONE, 0));
}

// The fill is a quad without a texture, its colour held in the vertices. The name is used again
// after ClearLayers, so it must not point into the name of an entry being removed.
HRESULT CreateColorLayer(const char* name, uint32_t argb, int32_t priority, int32_t width, int32_t height) {
  const char* layerName = name ? name : "BG";
  auto* layer = new CLayer();
  ClearLayers(layerName);
  const float w = static_cast<float>(width) * g_SceneScreenScale;
  const float h = static_cast<float>(height) * g_SceneScreenScale;
  const auto quad = LayerQuad(w, h, argb, 1.0f, 1.0f);
  const HRESULT hr = layer->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_SYSTEMMEM);
  if (FAILED(hr)) {
    // The layer is not listed yet, so its creation reference is given back here.
    layer->Release();
    return hr;
  }
  layer->colour = argb;
  AddEntry(0, layerName, layer, priority);
  layer->position.x = g_SceneScreenOffsetX;
  layer->position.y = g_SceneScreenOffsetY;
  layer->flags |= D3DPlane::kMoved;
  layer->quadWidth = w;
  layer->quadHeight = h;
  return S_OK;
}

HRESULT CreateImageLayer(const char* name, int32_t kind, const char* image, int32_t priority, float repeatX,
                         float repeatY, bool fromVisual) {
  const char* layerName = name ? name : "BG";
  auto* layer = new CLayer();
  ClearLayers(layerName);
  // This stands as the answer when no image is given, and also until PlaceLayerPicture replaces it
  // on the shared picture path.
  HRESULT hr = E_FAIL;
  if (image && image[0] == '#') {
    // The search comes after the clearing, so a layer cannot be copied onto its own name: "#BG"
    // for a new "BG" finds nothing and fails. For a copy the repeat arguments are not used, since
    // the source's repeats are taken over, and `kind` reaches only the list entry.
    const CLayer* source = FindLayerPlane(image + 1);
    hr = source ? CopyLayer(*layer, *source) : E_FAIL;
  } else if (image) {
    const std::string path = GetResourcePathA(17, image);
    // Without a shared picture the load starts over on a fresh layer, so nothing from the attempt
    // is carried along.
    if (!(fromVisual && ShareVisualPicture(*layer, path.c_str()))) {
      layer->Release();
      layer = new CLayer();
      hr = layer->LoadTexture(path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    }
    // Without a texture the load's own error is kept; with one, the result of building the quad
    // decides.
    if (layer->texture) hr = PlaceLayerPicture(*layer, kind, repeatX, repeatY);
  }
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  layer->flags |= D3DPlane::kMoved;
  AddEntry(kind, layerName, layer, priority);
  return S_OK;
}

HRESULT CreateCaptureLayer(const char* name, const char* source, float scale, int32_t priority) {
  const char* layerName = name ? name : "BG";
  // Clearing comes before the source is looked up, so capturing a layer under its own name finds
  // no source and answers S_FALSE.
  ClearLayers(layerName);
  if (!g_D3DApplication || !g_D3DApplication->device) return E_FAIL;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  ComPtr<IDirect3DSurface9> from;
  if (!source) {
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, from.put()))) return E_FAIL;
  } else {
    const CLayer* plane = FindLayerPlane(source);
    IDirect3DTexture9* texture = plane && plane->texture ? plane->texture->Texture2D() : nullptr;
    if (!texture) return S_FALSE;
    if (FAILED(texture->GetSurfaceLevel(0, from.put()))) return E_FAIL;
  }
  D3DSURFACE_DESC desc{};
  if (FAILED(from->GetDesc(&desc))) return E_FAIL;
  // A script's scale becomes a texture size: refuse what no texture can be before converting.
  D3DCAPS9 caps{};
  const float limit = SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth != 0
                          ? static_cast<float>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight))
                          : 8192.0f;
  const float scaledWidth = static_cast<float>(desc.Width) * scale;
  const float scaledHeight = static_cast<float>(desc.Height) * scale;
  // Written as a negated test so that a NaN scale, for which every comparison is false, is refused
  // too. A 1280x720 source at 0.5 gives 640x360; at 0.001 the height would be 0.72, below one
  // pixel, and is refused.
  if (!(scaledWidth >= 1.0f && scaledHeight >= 1.0f && scaledWidth <= limit && scaledHeight <= limit)) {
    LogPrintf("CreateCaptureLayer: scale %g of a %ux%u picture is no texture size (1 to %g); [%s] is not made",
              static_cast<double>(scale), desc.Width, desc.Height, static_cast<double>(limit), layerName);
    return E_INVALIDARG;
  }
  const auto width = static_cast<uint32_t>(scaledWidth);
  const auto height = static_cast<uint32_t>(scaledHeight);
  auto* layer = new CLayer();
  // StretchRect can write into a texture only when it is a render target.
  HRESULT hr = layer->CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, 0, true);
  ComPtr<IDirect3DSurface9> to;
  if (SUCCEEDED(hr)) hr = layer->texture->Texture2D()->GetSurfaceLevel(0, to.put());
  if (SUCCEEDED(hr)) {
    // At scale 1 the sizes match and pixels are copied as they are; other scales are smoothed.
    hr = device->StretchRect(from.get(), nullptr, to.get(), nullptr, scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  }
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  AddEntry(0, layerName, layer, priority);
  layer->width = static_cast<int32_t>(width);
  layer->height = static_cast<int32_t>(height);
  layer->pivot.x = static_cast<float>(width) / 2.0f;
  layer->pivot.y = static_cast<float>(height) / 2.0f;
  layer->captured = 1;
  const platform::win::RECT& area = g_SceneGameArea;
  // Adding 0.5 before the cast rounds the middle of the area: edges 0 and 1280 give 640, edges 1
  // and 1280 give 640.5 and so 641. With the pivot at the picture's middle, this centres it.
  layer->position.x = layer->basePositionX =
      static_cast<float>(static_cast<int32_t>(static_cast<float>(area.left + area.right) * 0.5f + 0.5f));
  layer->position.y = layer->basePositionY =
      static_cast<float>(static_cast<int32_t>(static_cast<float>(area.top + area.bottom) * 0.5f + 0.5f));
  layer->flags |= D3DPlane::kMoved;
  return S_OK;
}

// The layer needs a render target texture, such as CreateCaptureLayer makes. The picture is
// stretched to that texture's size, whatever the size of the back buffer.
HRESULT CopyBackBufferToLayer(CLayer& layer) {
  if (!g_D3DApplication || !g_D3DApplication->device) return E_FAIL;
  IDirect3DTexture9* texture = layer.texture ? layer.texture->Texture2D() : nullptr;
  if (!texture) return E_FAIL;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  ComPtr<IDirect3DSurface9> from, to;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, from.put()))) return E_FAIL;
  const HRESULT hr = texture->GetSurfaceLevel(0, to.put());
  if (FAILED(hr)) return hr;
  return device->StretchRect(from.get(), nullptr, to.get(), nullptr, D3DTEXF_LINEAR);
}

// The list entry owns the sprite, so the returned pointer is good only until that entry is
// removed. Until the sprite is listed, the local unique_ptr frees it on an early return.
CSprite* CreateSpriteLayer(const char* file, const char* name) {
  const char* layerName = name ? name : "";
  auto sprite = std::make_unique<CSprite>();
  ClearLayers(layerName);
  const char* source = file ? file : "";
  if (source[0] == '#') {
    const CSprite* original = FindLayerSprite(source + 1);
    if (!original) return nullptr;
    // This is the base sprite's copy, so the original's pages and shake values are not carried
    // over.
    sprite->CopyFrom(*original);
  } else if (!sprite->Load(source, 1)) {
    return nullptr;
  }
  // Must come after Load and CopyFrom, which both set the scales themselves.
  sprite->scaleX = sprite->scaleY = g_SceneScreenScale;
  // Depends on the scale just set: a scale of 1.5 selects 2, while scale 1 without rotation at a
  // whole position selects 1.
  sprite->textureFilter = sprite->NeedsFiltering() ? 2 : 1;
  sprite->name = layerName;
  LayerEntry& entry = SceneLayerList().emplace_back(2, layerName, nullptr, 110);
  entry.sprite = std::move(sprite);
  return entry.sprite.get();
}
