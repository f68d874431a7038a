/*
 * Draws one frame of the scenario scene in a fixed order, each part over the last. The whole
 * target is cleared and a process from the stack drawn, then the viewport shrinks to the game area
 * for the background, the sorted layers, the effects and the overlay widgets. The curtain bars
 * come last, on the whole target again. Layers share one set of device states, set once before the
 * loop, so a layer with a rule picture has to undo its texture stage 1 changes before the next one
 * draws.
 */
#include "script/scene_draw.h"

#include <algorithm>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layer_create.h"
#include "device/sprite/scene_layers.h"
#include "device/input/input_bindings.h"
#include "device/sprite/overlay_widgets.h"
#include "effect/effect_draw.h"
#include "platform/clock/elapsed_time.h"
#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

SceneCurtain g_SceneCurtain;

namespace {

// The effect layer of the effects shown over the scenario's pictures.
constexpr int kScenarioEffectLayer = 5;

// Only logs: drawing goes on after a failed call.
void LogFailure(const char* operation, HRESULT hr) {
  if (FAILED(hr)) LogPrintf("%s: %s", operation, GetErrorText(static_cast<uint32_t>(hr)));
}

// Draws at most one process, the first in stack order that is visible and is neither "Script" nor
// "SystemMenu".
void DrawUnderlyingProcess() {
  for (CProcess* process : ProcessStack()) {
    if (!process || !process->visible || process->is_named("Script") || process->is_named("SystemMenu")) continue;
    process->draw();
    return;
  }
}

// Depth testing is off, so draw order alone decides which layer covers which. Stage 0 multiplies
// texture and vertex colour, alpha included, which lets a layer's colour tint and fade its
// picture.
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
  // The further the fade has come, the lower the threshold: alpha 64 gives 191, alpha 128 gives
  // 127, and alpha 255 gives 0, where every pixel passes.
  const auto reference = static_cast<uint32_t>((1.0f - static_cast<float>(alpha) / 255.0f) * 256.0f);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAREF, reference);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Passing pixels replace the target outright, so the wipe has a hard edge. The caller hands
  // setBlend = false to the draw for this case.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  // Stage 1 passes the colour through unchanged and multiplies only the alpha, so the rule picture
  // shapes the wipe without tinting the layer.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  // The fade now sits in the reference value. Left in the vertex colour too, it would lower the
  // tested alpha a second time. EndTransition puts the real colour back.
  layer.colour |= 0xFF000000u;
  layer.flags |= D3DPlane::kRealpha;
  (void)entry;
}

// Needs a rule texture in the entry. The second coordinate set is used only if the vertices have
// one and SetRuleCoordinates filled it; otherwise the rule picture shares the layer's own
// coordinates.
void BindRule(IDirect3DDevice9Ex* device, LayerEntry& entry, const CLayer* layer) {
  const bool ruleCoordinates = layer && layer->ruleCoordinates != 0 && layer->fvf == kPlaneFvf2;
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, ruleCoordinates ? 1 : 0);
  LogFailure("D3D_SetTexture", device->SetTexture(1, entry.ruleTexture->texture.get()));
}

// `colour` is the layer's colour from before the wipe, when the alpha byte had not yet been forced
// to 255. Stage 1 is switched off and its texture released, so that the next layer draws with
// stage 0 alone.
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

// A mosaic layer shows the target under it through a texture `mosaic` times smaller.
void EnsureMosaicTexture(CLayer& layer, const D3DSURFACE_DESC& target) {
  // An existing texture ends the call, so clipping and scaling happen once per layer and do not
  // add up from frame to frame.
  if (layer.mosaicSize <= 1 || layer.texture) return;
  // The quad is cut to the target, because its rectangle is later the source of a copy from it. At
  // x = -40 and width 200, it becomes x = 0 and width 160.
  if (layer.position.x < 0.0f) {
    layer.quadWidth += layer.position.x;
    layer.position.x = 0.0f;
  }
  if (layer.position.y < 0.0f) {
    layer.quadHeight += layer.position.y;
    layer.position.y = 0.0f;
  }
  layer.quadWidth = std::min(layer.quadWidth, static_cast<float>(target.Width) - layer.position.x);
  layer.quadHeight = std::min(layer.quadHeight, static_cast<float>(target.Height) - layer.position.y);
  const float block = static_cast<float>(layer.mosaicSize) * g_SceneScreenScale;
  // With mosaic size 8 and screen scale 1.5 a block is 12 pixels, so a quad 1200 wide gets 100
  // texels. The lower bound keeps one texel when the quad is smaller than a block.
  const auto width = static_cast<uint32_t>(std::max(1.0f, layer.quadWidth / block));
  const auto height = static_cast<uint32_t>(std::max(1.0f, layer.quadHeight / block));
  // On failure the layer stays without a texture: DrawMosaic fills its rectangle with white, and
  // the next frame tries again.
  if (FAILED(layer.CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, 0, true))) return;
  layer.scale.x *= layer.quadWidth / static_cast<float>(width);
  layer.scale.y *= layer.quadHeight / static_cast<float>(height);
  // Scaled about pixel centres, each texel covers whole blocks of pixels.
  layer.flags |= D3DPlane::kMoved | D3DPlane::kRecolour | D3DPlane::kPixelCentre;
}

// The rule picture's own coordinates on stage 1, kept 16:9 on other screen shapes.
void SetRuleCoordinates(CLayer& layer, const D3DTexture& rule, const D3DSURFACE_DESC& target) {
  if (layer.ruleCoordinates <= 0) return;
  // A positive value asks for coordinates, 0 means none and -1 means they are in place. Clearing
  // it first makes each early return below leave 0, on which BindRule falls back to the first set.
  layer.ruleCoordinates = 0;
  if (layer.fvf == kPlaneFvf1 && layer.vertexCount == 4 && FAILED(layer.RemakeVB_TVertex2())) return;
  // Guards the raw writes below: they need four vertices of the two-coordinate format actually
  // present in the byte buffer.
  if (layer.fvf != kPlaneFvf2 || layer.vertexCount != 4 || layer.vertices.size() < 4 * sizeof(PlaneVertex2)) return;
  float u0 = 0.0f, v0 = 0.0f;
  // The picture may fill only part of its texture: 1280 pixels of a 2048 wide one end at u =
  // 0.625.
  float u1 = rule.texWidth ? static_cast<float>(rule.imageWidth) / static_cast<float>(rule.texWidth) : 1.0f;
  float v1 = rule.texHeight ? static_cast<float>(rule.imageHeight) / static_cast<float>(rule.texHeight) : 1.0f;
  const double ratio = static_cast<double>(target.Width) / static_cast<double>(target.Height);
  // The exact comparison works for true 16:9 targets, since 1280x720 and 1920x1080 both divide to
  // this same double.
  if (layer.mosaicSize <= 1 && ratio != 1.7777777777777777) {
    if (ratio < 1.7777777777777777) {
      const auto widen = static_cast<float>((1.0 - ratio / 1.7777777777777777) * 0.5 / ratio);
      v0 -= widen;
      v1 += widen;
    } else {
      // A 2560x1080 target is 4/3 as wide as 16:9, so u grows by about 0.167 on each side. A
      // picture filling its texture then runs from -0.167 to 1.167 and keeps its proportions.
      const auto widen = static_cast<float>((ratio / 1.7777777777777777 - 1.0) * 0.5);
      u0 -= widen;
      u1 += widen;
    }
  }
  const float corners[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  for (size_t i = 0; i < 4; ++i) {
    PlaneVertex2 vertex{};
    // The vertices are stored as plain bytes, so each is copied out, changed and copied back; its
    // other fields survive.
    std::memcpy(&vertex, layer.vertices.data() + i * sizeof vertex, sizeof vertex);
    vertex.u2 = corners[i][0];
    vertex.v2 = corners[i][1];
    std::memcpy(layer.vertices.data() + i * sizeof vertex, &vertex, sizeof vertex);
  }
  layer.Transform(true);
  layer.ruleCoordinates = -1;
}

// Copies what has been drawn so far under the layer into its small texture, then draws that
// texture enlarged. The result therefore depends on the lower layers having been drawn already.
// Point filtering on both ways keeps the blocks sharp.
void DrawMosaic(IDirect3DDevice9Ex* device, CLayer& layer, bool setBlend) {
  const platform::win::RECT under{static_cast<int32_t>(layer.position.x), static_cast<int32_t>(layer.position.y),
                                  static_cast<int32_t>(layer.position.x + layer.quadWidth),
                                  static_cast<int32_t>(layer.position.y + layer.quadHeight)};
  IDirect3DTexture9* texture = layer.texture ? layer.texture->Texture2D() : nullptr;
  ComPtr<IDirect3DSurface9> from, to;
  bool copied = texture && SUCCEEDED(device->GetRenderTarget(0, from.put())) &&
                SUCCEEDED(texture->GetSurfaceLevel(0, to.put())) &&
                SUCCEEDED(device->StretchRect(from.get(), &under, to.get(), nullptr, D3DTEXF_POINT));
  if (!copied) {
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines the
    // rectangle up with the pixels.
    const float rect[4] = {static_cast<float>(under.left) - 0.5f, static_cast<float>(under.top) - 0.5f,
                           static_cast<float>(under.right) - 0.5f, static_cast<float>(under.bottom) - 0.5f};
    D3D_ColorFill(rect, 0xFFFFFFFF);
    return;
  }
  layer.filter = D3DTEXF_POINT;
  layer.Draw(setBlend);
}

void DrawPlane(IDirect3DDevice9Ex* device, CLayer& layer, bool setBlend) {
  CopyPendingLayerPicture(layer);
  if (layer.mosaicSize <= 1) {
    layer.Draw(setBlend);
    return;
  }
  DrawMosaic(device, layer, setBlend);
}

void DrawCurtain(const D3DSURFACE_DESC& target) {
  CurtainShade shade;
  if (!CurtainShadeAt(g_SceneCurtain.time, g_SceneCurtain.direction, &shade)) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  // The effects drawn before leave additive blending set, under which black bars would not darken
  // anything.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const float width = static_cast<float>(target.Width), height = static_cast<float>(target.Height);
  const auto fill = [&](float left, float top, float right, float bottom) {
    const float rect[4] = {left - 0.5f, top - 0.5f, right - 0.5f, bottom - 0.5f};
    D3D_ColorFill(rect, shade.colour);
  };
  const platform::win::RECT& area = g_SceneGameArea;
  if (area.left > 0) {
    // Bars grow inward from the screen edges. With a 1920 wide target, a game area from 240 to
    // 1680 and cover 0.5, they span 0 to 120 and 1800 to 1920. Side margins take precedence over
    // top and bottom ones, and without margins nothing is drawn.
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
  // As time counts down from 0.5 to 0, f rises from 0 to 1 with a direction set and falls from 1
  // to 0 without one. At time 0 a set direction thus holds the bars fully in.
  const float f = direction ? 1.0f - static_cast<float>(time * 2.0) : static_cast<float>(time * 2.0);
  // A curtain time above one half would wrap the alpha byte; it stays opaque instead.
  const float clamped = std::clamp(f, 0.0f, 1.0f);
  shade->colour = (static_cast<uint32_t>(clamped * 255.0f) & 0xFF) << 24;
  // Cover runs twice as fast as the shade: at time 0.375 with a direction set, f is 0.25, giving
  // alpha 63 and cover 0.5. From f = 0.5 on the bars have their full width and only darken.
  shade->cover = std::min(1.0f, 2.0f * f);
  return true;
}

// DrawSceneLayers already calls this, so a frame that draws the scene must not call it again, or
// the widgets advance twice.
void StepSceneOverlays() { StepOverlayWidgets(GetElapsedTime(), IsSkipKeyDown() ? 5.0 : 1.0); }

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
  // The area is scaled to target pixels: left 240 and right 1680 at scale 0.5 give x = 120 and
  // width 720.
  const D3DVIEWPORT9 game{static_cast<uint32_t>(static_cast<float>(area.left) * scale),
                          static_cast<uint32_t>(static_cast<float>(area.top) * scale),
                          static_cast<uint32_t>(static_cast<float>(area.right - area.left) * scale),
                          static_cast<uint32_t>(static_cast<float>(area.bottom - area.top) * scale), 0.0f, 1.0f};
  device->SetViewport(&game);
  // Clear is confined to the viewport, so the margins keep what the underlying process drew.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, g_SceneBackgroundColor, 1.0f, 0);

  SetLayerStates(device);
  SortSceneLayers();
  for (LayerEntry& entry : SceneLayerList()) {
    if (entry.sprite && !(entry.sprite->flags & ISprite::kShown)) continue;
    CLayer* layer = entry.layer;
    // Saved before the alpha-test wipe overwrites it. Without the restore the next frame would
    // read alpha 255 and show the wipe as finished.
    const uint32_t colour = layer ? layer->colour : (entry.sprite ? entry.sprite->colour : 0);
    const bool transition = entry.ruleTexture != nullptr;
    ID3DXEffect* effect = nullptr;
    bool setBlend = true;
    if (layer) EnsureMosaicTexture(*layer, target);
    if (transition) {
      if (layer) SetRuleCoordinates(*layer, *entry.ruleTexture, target);
      // A rule picture is applied in one of three ways: by a shader technique, by the alpha test
      // for a layer whose smooth value is not negative, or else by multiplying the picture in on
      // stage 1.
      if (entry.effect && entry.effect->effect && entry.technique) {
        effect = entry.effect->effect.get();
        effect->SetTechnique(entry.technique);
        entry.effect->Begin();
        effect->BeginPass(0);
        effect->SetFloat(effect->GetParameterByName(nullptr, "Smooth"), entry.smooth);
        // A parameter set inside an open pass reaches the device only through CommitChanges.
        effect->CommitChanges();
      } else if (layer && entry.smooth >= 0.0f) {
        BeginAlphaTestWipe(device, entry, *layer);
        setBlend = false;
      } else {
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      }
      // Has to follow SetRuleCoordinates, which can change the vertex format that this call
      // checks.
      BindRule(device, entry, layer);
    }
    if (layer) {
      DrawPlane(device, *layer, setBlend);
    } else if (entry.sprite) {
      entry.sprite->Draw(true);
    }
    if (effect) {
      effect->EndPass();
      entry.effect->End();
      LogFailure("D3D_SetTexture", device->SetTexture(1, nullptr));
    } else if (transition) {
      EndTransition(device, layer, colour);
    }
  }
  efEffect::PrepareEffectView();
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  efEffect::DrawEffects(kScenarioEffectLayer, efEffect::kEffectScenarioGroup);
  StepSceneOverlays();
  // The bars lie in the margins, outside the game viewport, and are measured in pixels of the
  // whole target.
  device->SetViewport(&whole);
  DrawCurtain(target);
}
