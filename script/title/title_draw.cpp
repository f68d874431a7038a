/*
 * Draws the title's items, their effects and hover balloon with Direct3D 9. DrawTitle sets the
 * device states and viewport, draws the plain items by layer, then the hovered and selected ones
 * above them all. For each item, DrawTitleItem turns the animation tracks into a pose and sends
 * shadow, picture and glow through DrawTitleQuad. AdvanceTitleTracks alone moves the track times,
 * so drawing twice does not speed up an animation. The code that changes the blend states puts
 * them back, because later quads rely on them.
 */
#include "script/title/title_draw.h"

#include <cmath>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "device/text/balloon.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "script/title/title_curves.h"
#include "script/title/title_links.h"
#include "script/title/title_popup.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace win = platform::win;

// At most one balloon exists; while this is set, MaybeOpenBalloon opens no other.
std::unique_ptr<CBalloon> TitleBalloon;

namespace {

// The item layer the effects of effect layer 5 are drawn beneath.
constexpr int kTitleEffectItemLayer = 8;
constexpr int kTitleEffectLayer = 5;

void DrawTitleEffects(IDirect3DDevice9Ex* device) {
  efEffect::PrepareEffectView();
  // Adds the effects to the picture. The normal factor is restored below, since the item layers
  // from 8 up are drawn next.
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  efEffect::DrawEffects(kTitleEffectLayer, efEffect::kEffectAllGroups);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  efEffect::MarkEffectViewStale();
}

constexpr float kTwoPi = 6.2831855f;

// The field order and the 28 bytes must match the vertex format set in DrawTitleQuad: position
// with rhw, colour, then one texture coordinate pair.
struct TitleVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(TitleVertex) == 28);

IDirect3DDevice9Ex* TitleDevice() {
  return g_D3DApplication && g_D3DApplication->device ? g_D3DApplication->device.get() : nullptr;
}

double TitleScale() { return CurrentTitlePlacement().scale; }

// The parts are not masked, so each must be within 0..255 or it spills into its neighbour;
// TitleChannel ensures that range.
D3DCOLOR Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Each track kind once: the first applicable track of a run of one kind wins.
bool Applies(const TitleAnimTrack& track, int state) {
  // A zero duration marks a track that has finished or never runs. It also keeps the division in
  // EvaluateTitleTracks from dividing by zero.
  if (track.duration == 0.0f) return false;
  return state == 2 ? (track.state_mask & 2) != 0 : (track.state_mask & 1) != 0;
}

void SetTitleStates(IDirect3DDevice9Ex* device) {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  SetTitleTextureStage(device);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With depth testing off, the order of the draw calls alone decides what covers what.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

bool HasImage(const CTitleItem& item, int state) { return item.textures[state] != nullptr; }

void MaybeOpenBalloon(const CTitleItem& item, double time, const float rect[4]) {
  // An index of -1 means the item has no balloon. An index beyond the texts becomes "*" below,
  // which also opens none.
  if (item.flag_index == -1 || TitleBalloonTexts.empty() || TitleBalloon) return;
  const std::string text = static_cast<size_t>(item.flag_index) < TitleBalloonTexts.size()
                               ? TitleBalloonTexts[static_cast<size_t>(item.flag_index)]
                               : std::string("*");
  // time is in seconds and the limit in milliseconds: with a limit of 500, a hover of 0.4 seconds
  // gives 400 and is too short.
  if (static_cast<int64_t>(time * 1000.0) < TitleLinks().balloon_time()) return;
  if (!text.empty() && text[0] == '*') return;
  const int x = static_cast<int>((rect[0] + rect[2]) / 2.0f);
  TitleBalloon = CreateBalloon(x, static_cast<int>(rect[1]), text.c_str(), nullptr, 0);
}

}  // namespace

// Once the balloon is gone, a hovered item that has met the waiting time opens it again at its
// next draw.
void RemoveTitleBalloon() { TitleBalloon.reset(); }

// Zero turns give exactly 0, the value DrawTitleQuad tests for to skip the rotation.
float TitleItemPose::angle() const { return turns != 0.0f ? turns * kTwoPi : 0.0f; }

TitleItemPose EvaluateTitleTracks(const std::vector<TitleAnimTrack>& tracks, int state) {
  TitleItemPose pose;
  // Only neighbouring tracks of one kind form a run. With kinds 1, 1, 2, 1 all applicable, the
  // second is skipped but the last overwrites the offset of the first.
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TitleAnimTrack& track = tracks[i];
    if (!Applies(track, state) || track.kind < 1 || track.kind > 4 || track.curve < 0 ||
        track.curve >= kTitleEaseCurveCount)
      continue;
    // During the delay this stays 0, so the pose already shows the track's starting value. With
    // delay 1, duration 2 and elapsed 2, p is 1 and forward is 0.5.
    const double p = std::max(0.0, static_cast<double>(track.elapsed) - track.delay);
    // Bounded by 1, so a track longer than a second plays to its end.
    const double forward = std::min(1.0, p / track.duration);
    const double t = track.reverse ? 1.0 - forward : forward;
    const TitleEaseCurve f = TitleEaseCurves[track.curve];
    switch (track.kind) {
      case 1:
        pose.dx = track.p[0] * f(t);
        pose.dy = track.p[1] * f(t);
        break;
      case 2:
        // Blends from the neutral 1 towards the target: a target of 2 with a curve value of 0.5
        // scales by 1.5. The colour factors below work alike.
        pose.sx = 1.0f + (track.p[0] - 1.0f) * f(t);
        pose.sy = 1.0f + (track.p[1] - 1.0f) * f(t);
        break;
      case 3:
        // The added whole turn does not change the direction shown; a quarter turn is stored as
        // 1.25.
        pose.turns = track.p[0] * f(track.reverse ? -forward : forward) + 1.0f;
        break;
      default:
        for (int c = 0; c < 4; ++c) pose.colour[c] = 1.0f + (track.p[c] - 1.0f) * f(t);
        break;
    }
    while (i + 1 < tracks.size() && tracks[i + 1].kind == track.kind) ++i;
  }
  return pose;
}

// Clamps first, so the conversion cannot leave 0..255, then rounds to nearest: 0.5 gives 128.
uint32_t TitleChannel(float factor) {
  if (factor >= 1.0f) return 255;
  if (factor <= 0.0f) return 0;
  return static_cast<uint32_t>(factor * 255.0f + 0.5f);
}

void AdvanceTitleTracks(CTitleItems& list, double dt) {
  for (auto& item : list.items) {
    for (TitleAnimTrack& track : item->tracks) {
      if (track.duration == 0.0f) continue;
      track.elapsed += static_cast<float>(dt);
      // Ending a track by zeroing its duration drops it from the pose at once. A later track of
      // the same run can then take over; its elapsed time has been counting all along.
      if (track.elapsed >= track.duration + track.delay) track.duration = 0.0f;
    }
  }
}

void DrawTitleQuad(D3DTexture* texture, const float rect[4], const win::RECT* source, D3DCOLOR colour, float sx,
                   float sy, float angle) {
  IDirect3DDevice9Ex* device = TitleDevice();
  if (!device) return;
  float uL = 0.0f, vT = 0.0f, uR = 1.0f, vB = 1.0f;
  // Without a usable source or texture size the full 0..1 range is used, which also avoids
  // dividing by zero.
  if (texture && source && texture->texWidth > 0 && texture->texHeight > 0) {
    const float w = static_cast<float>(texture->texWidth);
    const float h = static_cast<float>(texture->texHeight);
    uL = static_cast<float>(source->left) / w;
    vT = static_cast<float>(source->top) / h;
    uR = static_cast<float>(source->right) / w;
    vB = static_cast<float>(source->bottom) / h;
  }
  float corners[4][2];
  // The common case skips the trigonometry, so its corners stay free of rounding from the
  // rotation.
  if (sx == 1.0f && sy == 1.0f && angle == 0.0f) {
    // Direct3D 9 puts pixel centres on whole coordinates, so half a pixel is taken off to line
    // texels up with pixels: 10..20 becomes 9.5..19.5.
    const float l = rect[0] - 0.5f, t = rect[1] - 0.5f, r = rect[2] - 0.5f, b = rect[3] - 0.5f;
    const float plain[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
    for (int i = 0; i < 4; ++i) corners[i][0] = plain[i][0], corners[i][1] = plain[i][1];
  } else {
    const float hx = (rect[2] - rect[0]) * 0.5f * sx;
    const float hy = (rect[3] - rect[1]) * 0.5f * sy;
    const float cx = (rect[0] + rect[2]) * 0.5f - 0.5f;
    const float cy = (rect[1] + rect[3]) * 0.5f - 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Offsets from the centre, so scaling and turning happen about the middle of the rect. The
    // order is left-right, top then bottom, as the two-triangle strip needs.
    const float local[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
    for (int i = 0; i < 4; ++i) {
      corners[i][0] = local[i][0] * c - local[i][1] * s + cx;
      corners[i][1] = local[i][0] * s + local[i][1] * c + cy;
    }
  }
  const float uv[4][2] = {{uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}};
  TitleVertex quad[4];
  for (int i = 0; i < 4; ++i) quad[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, colour, uv[i][0], uv[i][1]};
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<uint32_t>(hr)));
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TitleVertex));
}

void DrawTitleItem(const CTitleItem& item, double time, int state, int glow_alpha) {
  IDirect3DDevice9Ex* device = TitleDevice();
  if (!device) return;
  // Falls back to the nearest lower state with a picture: state 2 without one tries 1, then 0. The
  // tracks still go by the requested state.
  int d = state;
  while (d >= 0 && !item.textures[d]) --d;
  if (d < 0) return;
  const TitleItemPose pose = EvaluateTitleTracks(item.tracks, state);
  // Track offsets are in unscaled units, so they grow with the title: an offset of 10 at scale 1.5
  // moves the item 15 pixels.
  const double s = TitleScale();
  const float angle = pose.angle();
  float rect[4] = {static_cast<float>(item.rect.left + s * pose.dx), static_cast<float>(item.rect.top + s * pose.dy),
                   static_cast<float>(item.rect.right + s * pose.dx), static_cast<float>(item.rect.bottom + s * pose.dy)};
  const float* c = pose.colour;
  if (item.look & 1) {
    // The shadow multiplies the screen, taken from this draw's colour factors.
    const D3DCOLOR shadow = Argb(TitleChannel(c[3]), TitleChannel(0.625f * c[0]), TitleChannel(0.625f * c[1]),
                                 TitleChannel(0.625f * c[2]));
    // The shadow is 6 units wide, cut to whole pixels: 9 at scale 1.5. A very small scale gives 0
    // and no shadow.
    const auto k = static_cast<float>(static_cast<int32_t>(s * 6.0));
    if (k != 0.0f) {
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
      // One strip beside the item and one below it. They meet at the bottom edge without
      // overlapping, as an overlap would be darkened twice.
      const float right[4] = {rect[2], rect[1] + k, rect[2] + k, rect[3]};
      const float bottom[4] = {rect[0] + k, rect[3], rect[2] + k, rect[3] + k};
      DrawTitleQuad(nullptr, right, nullptr, shadow, pose.sx, pose.sy, angle);
      DrawTitleQuad(nullptr, bottom, nullptr, shadow, pose.sx, pose.sy, angle);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
  }
  float r = c[0], g = c[1], b = c[2];
  // Halves the brightness of such an item while its basic picture is shown; pictures 1 and 2 keep
  // theirs.
  if ((item.look & 4) && d == 0) r *= 0.5f, g *= 0.5f, b *= 0.5f;
  const D3DCOLOR colour = Argb(TitleChannel(c[3]), TitleChannel(r), TitleChannel(g), TitleChannel(b));
  float drawn[4] = {rect[0], rect[1], rect[2], rect[3]};
  // Only the picture is widened by this half pixel; shadow and glow keep the plain rect.
  if (s != 1.0) drawn[2] += 0.5f, drawn[3] += 0.5f;
  DrawTitleQuad(item.textures[d], drawn, &item.source[d], colour, pose.sx, pose.sy, angle);
  // Adds blue light over the picture, with glow_alpha as its strength. Red and green are 0 and so
  // remain unchanged.
  if ((item.look & 2) && d != 0) {
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const D3DCOLOR glow = Argb(TitleChannel(static_cast<float>(glow_alpha) / 255.0f * c[3]), 0, 0,
                               TitleChannel(0.625f * c[2]));
    DrawTitleQuad(nullptr, rect, nullptr, glow, pose.sx, pose.sy, angle);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  if (d == 1) MaybeOpenBalloon(item, time, rect);
}

void DrawTitle() {
  IDirect3DDevice9Ex* device = TitleDevice();
  if (!device || !TitleItemsState) return;
  const CTitleItems& list = *TitleItemsState;
  SetTitleStates(device);
  const D3DPRESENT_PARAMETERS& present = g_D3DApplication->present;
  // Clear only reaches the current viewport, so the whole back buffer is selected first to blacken
  // the borders around the title.
  D3DVIEWPORT9 whole{0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
  device->SetViewport(&whole);
  const TitleScreenPlacement placement = CurrentTitlePlacement();
  if (placement.left != 0 || placement.top != 0) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  const win::RECT area = g_SceneGameArea;
  D3DVIEWPORT9 game{static_cast<uint32_t>(area.left), static_cast<uint32_t>(area.top),
                    static_cast<uint32_t>(area.right - area.left), static_cast<uint32_t>(area.bottom - area.top), 0.0f,
                    1.0f};
  device->SetViewport(&game);

  const CTitleItem* hovered = list.valid(list.hover) ? list.items[static_cast<size_t>(list.hover)].get() : nullptr;
  const CTitleItem* selected =
      list.valid(list.selected) ? list.items[static_cast<size_t>(list.selected)].get() : nullptr;
  const bool draw_selected = selected && HasImage(*selected, 2);
  // An item both hovered and selected is drawn once, as selected, unless it lacks that picture.
  const bool draw_hovered = hovered && HasImage(*hovered, 1) && !(hovered == selected && draw_selected);
  for (int layer = 0; layer < 16; ++layer) {
    if (layer == kTitleEffectItemLayer) DrawTitleEffects(device);
    for (const auto& item : list.items) {
      if (item->layer != layer) continue;
      // Items held back here are drawn after the loop. One without a hover picture is not held
      // back and stays in its layer.
      if (item.get() == hovered && HasImage(*item, 1)) continue;
      if (item.get() == selected && HasImage(*item, 2)) continue;
      DrawTitleItem(*item, 0.0, 0, 0);
    }
  }
  if (draw_hovered) {
    // The glow pulses between 255 and 0: full when hovering starts, gone after about 0.52 seconds
    // and full again after about 1.05.
    const int glow = static_cast<int>(std::fabs(std::cos(3.0 * list.hover_time)) * 255.0);
    DrawTitleItem(*hovered, list.hover_time, 1, glow);
  }
  if (draw_selected) DrawTitleItem(*selected, 0.0, 2, 255);
}

void SetTitleTextureStage(IDirect3DDevice9Ex* device) {
  // At scale 1 texels match pixels, so point sampling keeps them sharp; other scales need blending
  // between texels.
  const uint32_t filter = TitleScale() == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  // Clamping keeps filtering at a picture's border from pulling in texels of the opposite edge.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}
