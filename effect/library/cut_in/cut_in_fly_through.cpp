/*
 * Prepares the fly-through, in which two pictures cross the screen in opposite directions over
 * turning bands. BuildFlyThrough takes the screen size from the viewport, fills the key times,
 * easings, positions and flash, seeds the trails and then calls MakeBandPlanes. The two bands stay
 * with the cut-in, which draws them itself; the cross plane is registered as an effect of its own.
 */
#include <cmath>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "effect/billboard/plane_2d.h"
#include "effect/library/cut_in/cut_in.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kPlaneLayer = 5;
// Has to follow the first three key_times in BuildFlyThrough: 0.2667 + 0.6 + 0.2667 = 1.1333.
constexpr double kPlaneLifetime = 1.1333333333;  // the three moving segments
constexpr float kCutInQuarterTurn = 1.5707963705f;

// What sets one band apart from the other; a startElapsed of 0.1 starts that band's clock already
// 0.1 in.
struct band_look_t {
  uint32_t colour;
  float uRepeat;
  float fadeIn;
  float scrollRate;
  double startElapsed;
};

constexpr band_look_t kBandLooks[2] = {
    {0xC8FFFFFF, 2.0f, 0.25f, 1.0f, 0.0},
    {0x64FFFFFF, 1.5f, 0.5f, 1.5f, 0.1},
};

SBillboardDesc PlaneDesc(const D3DXVECTOR3& centre, float halfSize, float rotation, uint32_t colour,
                         const float uv[4]) {
  SBillboardDesc desc;
  const float size[2] = {halfSize, halfSize};
  SetBillboardDesc(&desc, centre, size, colour, rotation, uv);
  return desc;
}

void SetPlaneEnvelope(CBillboard& plane, float fadeIn) {
  plane.alphaTrack.callback = MotionEnvelope1;
  plane.alphaTrack.parameter = EaseLinear;
  plane.alphaTrack.a[0] = fadeIn;
  plane.alphaTrack.b[0] = 0.75f;
}

}  // namespace

void CCutIn::MakeBandPlanes(const D3DXVECTOR2& centre, float diagonal, float rotation) {
  // A screen corner lies half a diagonal from the centre, so a half size of 0.6 diagonals covers
  // the screen at any rotation. For 1920 by 1080 that is about 1322 against 1101.
  const float half = 0.6f * diagonal;
  for (size_t i = 0; i < band_planes.size(); ++i) {
    const band_look_t& look = kBandLooks[i];
    const float uv[4] = {0.0f, 0.0f, look.uRepeat, 1.0f};
    auto plane = std::make_unique<C2DPlane>(
        PlaneDesc(D3DXVECTOR3(centre.x, centre.y, plane_depth), half, rotation, look.colour, uv), kPlaneLayer,
        kPlaneLifetime);
    LoadEffectTexture(&plane->texture, "cutin");
    SetPlaneEnvelope(*plane, look.fadeIn);
    plane->uvTrack.callback = MotionRate4;
    plane->uvTrack.parameter = EaseSquare;
    // Entries 1 and 3 are the two V coordinates; giving both the same rate scrolls the texture
    // without stretching it.
    plane->uvTrack.a[1] = look.scrollRate;
    plane->uvTrack.a[3] = look.scrollRate;
    plane->elapsed = look.startElapsed;
    // Ownership passes to the cut-in, and a plane already in the slot is destroyed.
    band_planes[i] = std::move(plane);
  }
  const float crossUv[4] = {0.1f, 0.6f, 0.4f, 1.4f};
  // Lies a quarter turn from the bands and never enters band_planes, so DrawBandPlanes does not
  // touch it.
  auto cross = std::make_unique<C2DPlane>(
      PlaneDesc(D3DXVECTOR3(centre.x, centre.y, 0.0f), half, rotation + kCutInQuarterTurn, 0x80FFFFFF, crossUv),
      kPlaneLayer, kPlaneLifetime);
  SetPlaneEnvelope(*cross, 0.25f);
  RegisterWithTexture(std::move(cross), "effect06");
}

void CCutIn::BuildFlyThrough(D3DXVECTOR3 a, D3DXVECTOR3 b) {
  D3DVIEWPORT9 viewport{};
  if (g_D3DApplication != nullptr) viewport = g_D3DApplication->viewport;
  const float width = static_cast<float>(viewport.Width);
  const float height = static_cast<float>(viewport.Height);
  const float diagonal = std::sqrt(width * width + height * height);
  const D3DXVECTOR2 centre(static_cast<float>(viewport.X) + width / 2.0f,
                           static_cast<float>(viewport.Y) + height / 2.0f);
  // Only the directions of a and b count; both are by-value copies, so the caller's vectors stay
  // as they were.
  D3DXVec3Normalize(&a, &a);
  D3DXVec3Normalize(&b, &b);

  // The fourth segment lasts as long as the whole trail: 5 copies at 0.02 would give 0.1.
  key_times = {0.26666666666666666, 0.6, 0.26666666666666666, trail_length * trail_interval};
  key_easings = {EaseSqrt, EaseLinear, EaseSquare, nullptr};
  // Positions are in pixels from the picture's resting point. The pictures start two diagonals
  // out, drift from 40 before the centre to 40 past it, and leave along b.
  const D3DXVECTOR3 farIn = -2.0f * diagonal * a;
  const D3DXVECTOR3 nearIn = -40.0f * a;
  const D3DXVECTOR3 nearOut = 40.0f * a;
  const D3DXVECTOR3 farOut = 2.0f * diagonal * b;
  key_first_pos = {farIn, nearIn, nearOut, farOut};
  // The first picture's path in reverse, which makes the two meet near the centre.
  key_second_pos = {farOut, nearOut, nearIn, farIn};
  // At a flash of 1 DrawPicture's alpha is 0, so the pictures are gone at the last key.
  key_flash = {0.0f, 0.0f, 0.0f, 1.0f};

  // Every trail slot starts at the first key, so no copy shows at a stale position.
  first_trail_pos.fill(key_first_pos[0]);
  second_trail_pos.fill(key_second_pos[0]);
  first_trail_size.fill(D3DXVECTOR2(1.0f, 1.0f));
  second_trail_size.fill(D3DXVECTOR2(1.0f, 1.0f));

  MakeBandPlanes(centre, diagonal, std::atan2(b.y, b.x) + kCutInQuarterTurn);
}

}  // namespace efEffect
