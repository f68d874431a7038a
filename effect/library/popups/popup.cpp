/*
 * Shows numbers and labels as short-lived billboards. An arm reads the request and creates a
 * CPopup, whose constructor splits the number into decimal digits. The single update reads the
 * camera's distance and direction, spawns the digit quads or the label with its echoes, and ends
 * the effect. From then on the quads' own tracks do the moving, growing and fading, so later
 * camera movement does not change the layout.
 */
#include "effect/library/popups/popup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"

namespace efEffect {
namespace {

constexpr int kPopupLayer = 8;
constexpr double kDigitLife = 0.7;
constexpr double kLabelLife = 1.2;
constexpr double kEchoLife = 0.5;
constexpr float kFarDistance = 40.0f;
constexpr float kSinglePi = 3.1415927410125732f;

// Pop-ups keep their apparent size when the camera pulls back.
float DistanceScale(float distance) { return distance > kFarDistance ? distance / kFarDistance : 1.0f; }

// Takes half extents, not full sizes. Returns null when registration fails, so callers must check
// before setting tracks. With the depth test off, scene geometry does not hide the quad.
CBillboard* SpawnPopupQuad(const D3DXVECTOR3& at, float halfWidth, float halfHeight, uint32_t color,
                           const float uv[4], double life, const char* texture) {
  SBillboardDesc desc;
  const float size[2] = {halfWidth, halfHeight};
  SetBillboardDesc(&desc, at, size, color, 0.0f, uv);
  CBillboard* quad = RegisterWithTexture(std::make_unique<CBillboard>(desc, kPopupLayer, life), texture);
  if (quad != nullptr) quad->depthTest = false;
  return quad;
}

}  // namespace

float EaseSquare20(double t) {
  const float x = static_cast<float>(t) / 0.2f;
  return x >= 1.0f ? 1.0f : x * x;
}

float EaseRise30(double t) { return t < 0.3 ? static_cast<float>(t / 0.3) : 1.0f; }

float EasePopBounce(double t) {
  if (t < 0.3) {
    const float u = static_cast<float>(t / 0.3);
    const float a = std::fabs(std::sin(u * kSinglePi));
    // The falling half of the sine is squeezed into 0.5 to 1, so the drop lands on 0.5 instead of
    // 0. At t = 0.225, a is 0.707 and the result 0.854. Both halves give 1 at the peak, so the
    // curve has no jump there.
    return u < 0.5f ? a : a * 0.5f + 0.5f;
  }
  if (t < 0.5) return std::fabs(std::sin(static_cast<float>((t - 0.3) / 0.2) * kSinglePi)) * 0.25f + 0.5f;
  return 0.5f;
}

D3DXVECTOR3 PopupDigitAxis(const D3DXVECTOR3& viewDirection) {
  const float dx = viewDirection.x;
  const float dz = viewDirection.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  float heading = 0.0f;
  if (length > 0.0f) {
    // The clamp keeps rounding from pushing the ratio past 1, where acos would return NaN. A view
    // along +x gives heading -90 and the axis (0, 0, -1); a view along +z gives 0 and (1, 0, 0).
    heading = std::acos(std::clamp(dx / length, -1.0f, 1.0f)) * 57.2957764f - 90.0f;
    // acos cannot tell +z from -z, so views towards -z are mirrored here. A view along -z turns
    // heading 0 into 180 and the axis into (-1, 0, 0).
    if (dz < 0.0f) heading = 180.0f - heading;
  }
  const float radians = heading * 0.0174532924f;
  return D3DXVECTOR3(std::cos(radians), 0.0f, std::sin(radians));
}

std::array<float, 4> PopupDigitRect(int digit, int row) {
  // Cells are 32 by 40 on a 320 by 192 sheet and are inset by one unit against their neighbours.
  // Row 4 starts at 160 and has only 32 left, so it ends on the sheet's edge. Digit 3 of row 1
  // spans 97 to 127 across and 41 to 79 down.
  const float bottom = row == 4 ? 40.0f * row + 32.0f : 40.0f * row + 39.0f;
  return {(32.0f * digit + 1.0f) / 320.0f, (40.0f * row + 1.0f) / 192.0f, (32.0f * digit + 31.0f) / 320.0f,
          bottom / 192.0f};
}

CPopup::CPopup(const D3DXVECTOR3& positionIn, int kindIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      kind(kindIn),
      row(kindIn) {
  digits.fill(-1);
}

CPopup::CPopup(const D3DXVECTOR3& positionIn, int32_t number, int kindIn, bool emphasizedIn)
    : CPopup(positionIn, kindIn) {
  emphasized = emphasizedIn;
  // Widened first: the magnitude of INT_MIN does not fit an int.
  value = std::abs(static_cast<int64_t>(number));
  if (value == 0) {
    digits[0] = 0;
    digit_count = 1;
    return;
  }
  // Stores the lowest digit first: 405 becomes 5, 0, 4. The magnitude of a 32-bit number has at
  // most ten digits, so the limit cuts nothing off. The loop uses up `value`, which is 0
  // afterwards.
  do {
    digits[digit_count++] = static_cast<int>(value % 10);
    value /= 10;
  } while (value != 0 && digit_count < kPopupMaxDigits);
}

bool CPopup::Update(double) {
  const float distance = GetBillboardView().distance;
  const float scale = (emphasized ? 1.5f : 1.0f) * DistanceScale(distance);
  if (kind >= 0 && kind <= 4) SpawnDigits(scale);
  if (kind == kPopupMiss || kind == kPopupLevelUp) SpawnLabel(scale, distance);
  return false;
}

void CPopup::SpawnDigits(float s) {
  const D3DXVECTOR3 axis = PopupDigitAxis(GetBillboardView().direction);
  const float w = s * 0.84f * 0.93f;
  const float hh = s * 1.05f * 0.93f;
  const float p = s * 0.56f;
  for (; next_digit < digit_count; ++next_digit) {
    const int i = next_digit;
    // Centres the row on the position with a step of 1.12 s. Three digits at s = 1 get offsets
    // 1.12, 0 and -1.12, and since the axis points to the camera's right, the lowest digit stands
    // rightmost.
    const float offset = static_cast<float>(digit_count - 1) * p - static_cast<float>(i) * 1.12f * s;
    D3DXVECTOR3 at = position + axis * offset;
    const std::array<float, 4> uv = PopupDigitRect(digits[i], row);
    if (emphasized) at.y += s * 1.5f * 0.5f;
    const float grow = emphasized ? 3.0f : 1.0f;
    CBillboard* digit = SpawnPopupQuad(at, grow * w, grow * hh, 0xFFFFFFFF, uv.data(), kDigitLife, "bt_number");
    // A digit that fails leaves a gap; the others keep their places because the offset depends on
    // the index alone.
    if (digit == nullptr) continue;
    // An emphasized digit starts at three times its size and shrinks in place to the normal one. A
    // plain digit keeps its size and rises by 1.5 s instead.
    if (emphasized) {
      SetSizeTrack(*digit, EaseSquare20, w, hh);
      SetEnvelope(*digit, 0.2f, 0.75f);
    } else {
      digit->positionTrack = {MotionRate3, EaseSqrt, {0.0f, 1.5f * s, 0.0f}, {}};
      SetEnvelope(*digit, 0.0f, 0.75f);
    }
  }
}

void CPopup::SpawnLabel(float s, float distance) {
  const float rise = 3.0f * s;
  // Just beyond 40 the label is smaller than at 40.
  const float c = distance <= kFarDistance ? 3.5f : 2.625f * (distance / kFarDistance);
  const char* texture = kind == kPopupMiss ? "bt_miss" : "B_lvup";
  constexpr float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  // The quad starts at half size, and the size track below brings it to c by c / 2.
  CBillboard* label = SpawnPopupQuad(position, c / 2.0f, c / 4.0f, 0xFFFFFFFF, kWhole, kLabelLife, texture);
  if (label != nullptr) {
    label->positionTrack = {MotionRate3, EasePopBounce, {0.0f, rise, 0.0f}, {}};
    SetSizeTrack(*label, EaseRise30, c, c / 2.0f);
    SetEnvelope(*label, 0.0f, 0.8f);
  }
  const int echoes = kind == kPopupMiss ? 1 : 2;
  // EasePopBounce settles at 0.5, so the label comes to rest at half its rise. The echoes are
  // placed at that height and must follow any change to the curve's end value.
  const D3DXVECTOR3 rest = position + D3DXVECTOR3(0.0f, rise / 2.0f, 0.0f);
  for (int i = 0; i < echoes; ++i) {
    // Faint copies (alpha 40 of 255) that swell from the label's full size to twice that. They are
    // held back 0.36 s, and the second one of a level-up 0.46 s.
    CBillboard* echo = SpawnPopupQuad(rest, c, c / 2.0f, 0x28FFFFFF, kWhole, kEchoLife, texture);
    if (echo == nullptr) continue;
    SetSizeTrack(*echo, EaseSqrt, 2.0f * c, c);
    SetEnvelope(*echo, 0.0f, 0.5f);
    DelayParticle(*echo, 0.36 + 0.1 * i);
  }
}

namespace {

template <int Kind>
CEffect* LabelArm(const SEffectRequest& request) {
  // The base constructor has already registered the effect, so release() gives up ownership
  // without deleting it.
  std::make_unique<CPopup>(request.position, Kind).release();
  return nullptr;
}

// param1 carries the number, and a nonzero param2 asks for the emphasized form. The row is fixed
// by the id's table entry.
template <int Row>
CEffect* NumberArm(const SEffectRequest& request) {
  std::make_unique<CPopup>(request.position, request.param1.AsInt(), Row, request.param2.AsInt() != 0).release();
  return nullptr;
}

// Ids 702 and 704 share row 0, and 703 and 707 share row 3.
constexpr library_arm_t kPopupArms[] = {
    {700, LabelArm<kPopupMiss>}, {701, LabelArm<kPopupLevelUp>}, {702, NumberArm<0>},
    {703, NumberArm<3>},         {704, NumberArm<0>},            {705, NumberArm<1>},
    {706, NumberArm<2>},         {707, NumberArm<3>},            {708, NumberArm<4>},
};

}  // namespace

bool RegisterPopupArms(CEffectArmTable& arms) { return RegisterArmList(arms, kPopupArms); }

}  // namespace efEffect
