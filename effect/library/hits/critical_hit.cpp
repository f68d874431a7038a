/*
 * Times two slashes from one running clock. The constructor holds a texture and starts the
 * concentration, then Update calls Strike as the clock passes each strike time. Strike reads
 * strike_count to choose the settings of the first or second slash, and raises it at the end,
 * which is also how Update knows when to finish. The plane of each slash is worked out from the
 * camera as it stands at that moment.
 */
#include "effect/library/hits/critical_hit.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/fire/fire.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/held_texture.h"

namespace efEffect {
namespace {

constexpr int kStrikeLayer = 5;
constexpr double kFirstStrike = 0.01;
constexpr double kSecondStrike = 0.15;

float StrikeRadians(float degrees) { return D3DXToRadian(degrees); }

// The bounds are in degrees, the result in radians.
float DrawDegrees(float lo, float hi) { return StrikeRadians(velkor::draw_uniform_real({lo, hi})); }

// True only in the step that crosses the time, as elapsed already includes dt. With 0.15 as the
// time, a step from 0.14 to 0.16 passes, and the next one, starting at 0.16, does not, so a strike
// isn't repeated.
bool ReachesStrike(double elapsed, double dt, double at) { return elapsed >= at && elapsed - dt < at; }

// The up vector turned about z by the roll, about the vertical by the view's yaw, then about the
// view's right vector by the tilt.
D3DXVECTOR3 SlashNormal(float tilt, float roll) {
  const SBillboardView& view = GetBillboardView();
  D3DXMATRIX rollTurn, yawTurn, tiltTurn;
  D3DXMatrixRotationZ(&rollTurn, roll);
  D3DXMatrixRotationY(&yawTurn, view.yaw);
  D3DXMatrixRotationAxis(&tiltTurn, &view.right, tilt);
  // D3DX multiplies row vectors, so the leftmost matrix acts first; another order would give
  // another plane.
  const D3DXMATRIX turn = rollTurn * yawTurn * tiltTurn;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 normal;
  D3DXVec3TransformNormal(&normal, &up, &turn);
  return normal;
}

void SpawnStrikeQuad(const char* texture, const D3DXVECTOR3& position, const D3DXVECTOR3& normal, uint32_t color,
                     const float uv[4], float halfSize) {
  SBillboardDesc desc;
  const float none[2] = {0.0f, 0.0f};
  // The quad starts with no size, and the size track below opens it to halfSize both ways.
  SetBillboardDesc(&desc, position, none, color, 0.0f, uv);
  CPrimitive* quad =
      RegisterWithTexture(std::make_unique<CPrimitive>(desc, kStrikeLayer, true, normal, 0.5), texture);
  if (quad == nullptr) return;
  SetSizeTrack(*quad, EaseRoot4, halfSize, halfSize);
  SetEnvelope(*quad, 0.0f, 0.7f);
  // Without the depth test, nearer scenery doesn't hide the slash.
  quad->depthTest = false;
}

void SpawnCriticalFlashQuad(const D3DXVECTOR3& position, uint32_t color, double lifetime, const float uv[4], float halfSize,
                    int layer) {
  SBillboardDesc desc;
  const float none[2] = {0.0f, 0.0f};
  SetBillboardDesc(&desc, position, none, color, 0.0f, uv);
  CBillboard* flash = RegisterWithTexture(std::make_unique<CBillboard>(desc, layer, lifetime), "recite_0");
  if (flash == nullptr) return;
  SetSizeTrack(*flash, EaseSqrt, halfSize, halfSize);
  SetEnvelope(*flash, 0.0f, 0.7f);
  flash->depthTest = false;
}

}  // namespace

CCriticalHit::CCriticalHit(const D3DXVECTOR3& positionIn, float scaleIn, uint32_t slashColor, uint32_t flashColor)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      slash_color(slashColor),
      flash_color(flashColor) {
  HoldEffectTexture(held, "recite_0");
  new CConcentrate(&position, 0x786464C8, kStrikeLayer, 0.15, 0.005, 40.0f * scale, 0.2f);
}

CCriticalHit::~CCriticalHit() { DestroyEffectResources(held); }

bool CCriticalHit::Update(double dt) {
  if (ReachesStrike(elapsed, dt, kFirstStrike)) Strike();
  // A first step of 0.2 s passes both tests. The first call has by then raised strike_count, so
  // this one takes the settings of the second slash.
  if (ReachesStrike(elapsed, dt, kSecondStrike)) Strike();
  return strike_count < 2;
}

void CCriticalHit::Strike() {
  const bool first = strike_count == 0;
  // Adding the camera's pitch keeps the tilt relative to the view: 20 to 30 degrees below it for
  // the first slash, 10 to 20 for the second.
  const float tilt = GetBillboardView().pitch + StrikeRadians(first ? -25.0f : -15.0f) + DrawDegrees(-5.0f, 5.0f);
  float roll = 0.0f;
  // Only the first slash leans 45 degrees to a side picked at random; the second stays within 15
  // degrees of level.
  if (first) roll = StrikeRadians((velkor::random_u32() & 1u) != 0 ? 45.0f : -45.0f);
  roll += DrawDegrees(-15.0f, 15.0f);
  const D3DXVECTOR3 normal = SlashNormal(tilt, roll);
  // At scale 1 the first slash measures 40.5 to 49.5 and the second 48.6 to 59.4.
  const float size = velkor::draw_uniform_real({0.9f, 1.1f}) * 45.0f * (first ? 1.0f : 1.2f) * scale;
  const float slashWindow[4] = {0.6f, 0.1f, 0.9f, 0.4f};
  const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  SpawnStrikeQuad("recite_0", position, normal, slash_color, slashWindow, size);
  // The ring shares the slash's normal, so both lie in one plane.
  SpawnStrikeQuad("circle_01", position, normal, slash_color, whole, 0.87f * size);
  SpawnCriticalFlash(*this);
  SpawnCriticalGlow(position, 0xC86432, 8.0f * scale);
  ++strike_count;
}

// Each flash shows one quarter of the texture. The lower left one grows larger than the first, 12
// against 7.5 times the scale, but is gone sooner, after 0.28 s rather than 0.4.
void SpawnCriticalFlash(const CCriticalHit& hit) {
  const float lowerRight[4] = {0.5f, 0.5f, 1.0f, 1.0f};
  const float lowerLeft[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  SpawnCriticalFlashQuad(hit.position, hit.flash_color, 0.4, lowerRight, 7.5f * hit.scale, 5);
  SpawnCriticalFlashQuad(hit.position, hit.flash_color, 0.28, lowerLeft, 12.0f * hit.scale, 5);
  SpawnCriticalFlashQuad(hit.position, 0x3CFFFFFF, 0.4, lowerRight, 12.0f * hit.scale, 6);
}

}  // namespace efEffect
