/*
 * Runs a petal shower from one controller effect that draws nothing. Each update turns the time
 * passed into ticks of 0.01 s and makes ten petals per tick until the total is reached. A petal is
 * a registered quad whose position, size and alpha tracks are filled in once, so it moves on by
 * itself and may outlive the controller.
 */
#include "effect/library/petals/sakura.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kControllerLayer = 16;
constexpr double kPetalTick = 0.01;
constexpr uint64_t kPetalsPerTick = 10;
constexpr float kPetalPi = 3.1415927f;

}  // namespace

CSakura::CSakura(const char* textureNameIn, const D3DXVECTOR3& centerIn, float petalSizeIn, uint32_t colorIn,
                 float throwDistanceIn, int32_t petalTotalIn, float endHeightIn, int32_t petalLayerIn, bool settlesIn,
                 double lifetimeIn, double startDelay)
    : CEffect(kControllerLayer, kEffectBaseGroup, kEffectBaseGroup, -startDelay, kRegisterInsert),
      textureName(textureNameIn != nullptr ? textureNameIn : ""),
      lifetime(lifetimeIn),
      center(centerIn),
      petalSize(petalSizeIn),
      color(colorIn),
      throwDistance(throwDistanceIn),
      petalTotal(petalTotalIn),
      endHeight(endHeightIn),
      petalLayer(petalLayerIn),
      settles(settlesIn) {}

bool CSakura::Update(double dt) {
  const uint64_t ticks = TickCount(elapsed, dt, kPetalTick);
  // Capping the ticks at 32 bits keeps the multiplication by ten from overflowing 64 bits. Three
  // ticks give 30 petals.
  const uint64_t petals = (ticks < UINT32_MAX ? ticks : UINT32_MAX) * kPetalsPerTick;
  // Ends within the total (at least one petal), however many ticks a long frame holds.
  for (uint64_t i = 0; i < petals; ++i) {
    SpawnPetal();
    ++petalCount;
    // A petal that could not be registered still counts, so failures cannot keep the shower
    // running.
    if (petalCount >= petalTotal) return false;
  }
  return true;
}

void CSakura::SpawnPetal() {
  const double life = lifetime * RandomReal53(0.9, 1.1);
  const float a = DrawBelowOne() * kFullTurn;
  const float e = DrawBelowOne() * kFullTurn;
  // The discarded draw still advances the random sequence; removing it would change the values the
  // later draws get.
  DrawBelowOne();  // drawn and not used
  // The absolute sine keeps the burst in the upper half. The horizontal part has length 0.7, so
  // the vector is not zero when it is normalised, and the petal starts one unit from the centre.
  D3DXVECTOR3 v(0.7f * std::cos(a), std::fabs(std::sin(e)), 0.7f * std::sin(a));
  D3DXVec3Normalize(&v, &v);
  const D3DXVECTOR3 start = center + v;
  const float size = petalSize * velkor::draw_uniform_real({0.75f, 1.25f});
  const float rotation = DrawBelowOne() * kFullTurn;
  CPrimitive* petal =
      RegisterWithTexture(std::make_unique<CPrimitive>(WholeTextureDesc(start, size, size, color, rotation),
                                                       petalLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), life),
                          textureName.c_str());
  if (petal == nullptr) return;
  const float d = throwDistance * velkor::draw_uniform_real({0.6f, 0.9f});
  const D3DXVECTOR3 middle = start + D3DXVECTOR3(0.91f * v.x, 0.7f * v.y, 0.91f * v.z) * d;
  // Only x and z depend on the throw; the height is absolute. A petal thrown level with d = 6
  // comes to rest 7.8 units out from its start.
  const D3DXVECTOR3 rest(start.x + 1.3f * d * v.x, endHeight, start.z + 1.3f * d * v.z);
  // The phase, 0 to 99, goes into the slot where the other two tracks name an ease.
  const int32_t phase = velkor::draw_uniform_int({0, 2147483647}) % 100;
  petal->positionTrack = {settles ? MotionPetalPath3A : MotionPetalPath3B,
                          PhaseAsEase(phase),
                          {middle.x, middle.y, middle.z},
                          {rest.x, rest.y, rest.z}};
  // A draw of 0.75 gives k = 4, and the same draw on the next line gives a0 = 0.15 pi.
  const float k = DrawAmount() * 16.0f - 8.0f;
  const float a0 = (DrawAmount() * 0.6f - 0.3f) * kPetalPi;
  petal->sizeTrack = {settles ? MotionPetalSwing2A : MotionPetalSwing2B, EaseLinear, {0.0f, size}, {a0, k * kPetalPi}};
  petal->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.9f}};
}

}  // namespace efEffect
