#include "script/scene_draw.h"

#include <algorithm>
#include <cstring>

#include "device/graphics/d3d_application.h"
#include "device/graphics/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "vlib/error_text.h"
#include "vlib/log.h"

SceneCurtain g_SceneCurtain;

namespace {

void LogFailure(const char* operation, HRESULT hr) {
  if (FAILED(hr)) LogPrintf("%s: %s", operation, GetErrorText(static_cast<uint32_t>(hr)));
}

void DrawUnderlyingProcess() {
  for (CProcess* process : ProcessStack()) {
    if (!process || !process->visible || process->is_named("Script") || process->is_named("SystemMenu")) continue;
    process->draw();
    return;
  }
}

void SetLayerStates(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The rule-image wipe by alpha test: a pixel shows once its rule alpha reaches 1 - A/255.
void BeginAlphaTestWipe(IDirect3DDevice9Ex* device, LayerEntry& entry, CLayer& layer) {
  const uint32_t alpha = layer.colour >> 24;
  const auto reference = static_cast<uint32_t>((1.0f - static_cast<float>(alpha) / 255.0f) * 256.0f);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAREF, reference);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  layer.colour |= 0xFF000000u;
  layer.flags |= D3DPlane::kRealpha;
  (void)entry;
}

void BindRule(IDirect3DDevice9Ex* device, LayerEntry& entry, const CLayer* layer) {
  const bool ruleCoordinates = layer && layer->ruleCoordinates != 0 && layer->fvf == kPlaneFvf2;
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, ruleCoordinates ? 1 : 0);
  LogFailure("D3D_SetTexture", device->SetTexture(1, entry.ruleTexture->texture.get()));
}

void EndTransition(IDirect3DDevice9Ex* device, CLayer* layer, uint32_t colour) {
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  if (layer) {
    layer->colour = colour;
    layer->flags |= D3DPlane::kRealpha;
  }
  LogFailure("D3D_SetTexture", device->SetTexture(1, nullptr));
}

void DrawPlane(IDirect3DDevice9Ex* device, CLayer& layer, bool setBlend) {
  if (layer.pendingCopy) {
    layer.pendingCopy = false;
    if (layer.copySource && layer.copySource->texture && layer.texture && layer.copySource->texture->texture &&
        layer.texture->texture) {
      LogFailure("UpdateTexture",
                 device->UpdateTexture(layer.copySource->texture->texture.get(), layer.texture->texture.get()));
    }
  }
  layer.Draw(setBlend);
}

void DrawCurtain(const D3DSURFACE_DESC& target) {
  CurtainShade shade;
  if (!CurtainShadeAt(g_SceneCurtain.time, g_SceneCurtain.direction, &shade)) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const float width = static_cast<float>(target.Width), height = static_cast<float>(target.Height);
  const auto fill = [&](float left, float top, float right, float bottom) {
    const float rect[4] = {left - 0.5f, top - 0.5f, right - 0.5f, bottom - 0.5f};
    D3D_ColorFill(rect, shade.colour);
  };
  const platform::win::RECT& area = g_SceneGameArea;
  if (area.left > 0) {
    fill(0.0f, 0.0f, static_cast<float>(area.left) * shade.cover, height);
    fill(width - (width - static_cast<float>(area.right)) * shade.cover, 0.0f, width, height);
  } else if (area.top > 0) {
    fill(0.0f, 0.0f, width, static_cast<float>(area.top) * shade.cover);
    fill(0.0f, height - (height - static_cast<float>(area.bottom)) * shade.cover, width, height);
  }
}

}  // namespace

bool CurtainShadeAt(double time, int32_t direction, CurtainShade* shade) {
  if (time == 0.0 && direction == 0) return false;
  const float f = direction ? 1.0f - static_cast<float>(time * 2.0) : static_cast<float>(time * 2.0);
  // A curtain time above one half would wrap the alpha byte; it stays opaque instead.
  const float clamped = std::clamp(f, 0.0f, 1.0f);
  shade->colour = (static_cast<uint32_t>(clamped * 255.0f) & 0xFF) << 24;
  shade->cover = std::min(1.0f, 2.0f * f);
  return true;
}

void DrawSceneLayers(float scale) {
  if (!g_D3DApplication || !g_D3DApplication->device) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  ComPtr<IDirect3DSurface9> renderTarget;
  D3DSURFACE_DESC target{};
  if (FAILED(device->GetRenderTarget(0, renderTarget.put())) || FAILED(renderTarget->GetDesc(&target))) return;

  const D3DVIEWPORT9 whole{0, 0, target.Width, target.Height, 0.0f, 1.0f};
  device->SetViewport(&whole);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawUnderlyingProcess();

  const platform::win::RECT& area = g_SceneGameArea;
  const D3DVIEWPORT9 game{static_cast<uint32_t>(static_cast<float>(area.left) * scale),
                          static_cast<uint32_t>(static_cast<float>(area.top) * scale),
                          static_cast<uint32_t>(static_cast<float>(area.right - area.left) * scale),
                          static_cast<uint32_t>(static_cast<float>(area.bottom - area.top) * scale), 0.0f, 1.0f};
  device->SetViewport(&game);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, g_SceneBackgroundColor, 1.0f, 0);

  SetLayerStates(device);
  SortSceneLayers();
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.sprite && !(entry.sprite->flags & ISprite::kShown)) continue;
    CLayer* layer = entry.layer;
    const uint32_t colour = layer ? layer->colour : (entry.sprite ? entry.sprite->colour : 0);
    const bool transition = entry.ruleTexture != nullptr;
    bool setBlend = true;
    if (transition) {
      if (layer && entry.smooth >= 0.0f) {
        BeginAlphaTestWipe(device, entry, *layer);
        setBlend = false;
      } else {
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      }
      BindRule(device, entry, layer);
    }
    if (layer) {
      DrawPlane(device, *layer, setBlend);
    } else if (entry.sprite) {
      entry.sprite->Draw(true);
    }
    if (transition) EndTransition(device, layer, colour);
  }
  device->SetViewport(&whole);
  DrawCurtain(target);
}
