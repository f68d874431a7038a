/*
 * Fires a bolt along a straight or arched path and can light two flames where it lands. The launch
 * functions spawn the muzzle smoke, read the request and return the effect to the caller. The
 * constructor prepares the whole course in advance, landing flames included, and those wait on
 * negative clocks. Update runs bolt and flames side by side, so the effect can outlast the flight
 * until its flames have burnt out.
 */
#include "effect/library/fire/fire_shoot.h"

#include <algorithm>
#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/fire/ground_flame.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kShootLayer = 5;
constexpr uint32_t kCarrierColor = 0xc8c85032;
constexpr uint32_t kGroundFlameColor = 0xc8643296;
constexpr double kFlameLead = 0.1;

CGroundFlame* LandingFlames(const D3DXVECTOR3& at, float facing, float scale, double delay) {
  SEffectRequest request;
  request.position = at;
  request.direction.x = facing;
  request.scale = scale;
  request.param1 = SEffectParam::FromFloat(3.0f);
  CGroundFlame* flames = CreateGroundFlame(request, kGroundFlameColor, false);
  flames->elapsed = -delay;
  return flames;
}

}  // namespace

CFireShoot::CFireShoot(const D3DXVECTOR3& position, uint32_t colorIn, float aim, float halfSize, float speed,
                       double flightTime, float arcHeight, bool groundFlames, double startTime)
    : CFireBolt(kShootLayer, startTime, kRegisterNone, halfSize, colorIn) {
  // Zero stands for a default in both values; together the defaults reach 20 units in one second.
  if (speed == 0.0f) speed = 20.0f;
  if (flightTime == 0.0) flightTime = 1.0;
  duration = flightTime;
  const float reach = static_cast<float>(speed * flightTime);
  start = D3DXVECTOR3(position.x, position.y, position.z - 1.0f);
  // An aim of 1 gives angle 0 and flies along +x, -1 gives -180 degrees and flies along -x, and 0
  // points straight down.
  const float theta = (aim - 1.0f) * kHalfTurn / 2.0f;
  end = start + D3DXVECTOR3(std::cos(theta), std::sin(theta), 0.0f) * reach;
  // An arched shot comes down on the ground, whatever height it started from.
  if (arcHeight > 0.0f) end.y = 0.0f;
  Build({MotionBezierArc3, EaseLinear, {end.x, end.y, end.z}, {0.0f, arcHeight, 0.0f}}, kCarrierColor, true);
  carrier->trackMask |= kTrackPosition;
  if (!groundFlames) return;
  // The flames start 0.1 s before the landing: a 1 s flight gives a delay of 0.9 s, and a flight
  // under 0.1 s gives none.
  const double delay = std::max(0.0, flightTime - kFlameLead);
  for (const float facing : {aim, -aim}) {
    ground_flames.emplace_back(LandingFlames(end, facing, half_size * 0.5f, delay));
  }
}

CFireShoot::~CFireShoot() = default;

bool CFireShoot::Update(double dt) {
  if (carrier == nullptr) return false;
  const double step = GatedStep(*this, dt);
  for (auto flame = ground_flames.begin(); flame != ground_flames.end();) {
    (*flame)->elapsed += step;
    // A waiting flame only has its clock moved; it is first updated once the clock reaches 0.
    if ((*flame)->elapsed >= 0.0 && !(*flame)->Update(step)) {
      flame = ground_flames.erase(flame);
    } else {
      ++flame;
    }
  }
  // The carrier stays allocated after the flight, so the clock decides whether it is still
  // advanced. Once it is done, only the flames keep the effect alive.
  if (elapsed < duration && AdvanceCarrier(step)) {
    DropPuffs(step, true);
    return true;
  }
  return !ground_flames.empty();
}

void CFireShoot::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  // The landed carrier still exists and would report a rectangle without this test; flames that
  // are still waiting are left out below for the same reason.
  if (elapsed < duration) CFireBolt::GetScreenRects(rects);
  for (const auto& flame : ground_flames) {
    if (flame->elapsed >= 0.0) flame->GetScreenRects(rects);
  }
}

CFireShoot* LaunchFireShoot(const SEffectRequest& request, uint32_t color, bool arc, bool groundFlames) {
  const float a = request.direction.x;
  for (int i = 1; i <= 4; ++i) {
    for (const float side : {-1.0f, 1.0f}) {
      // Four angles from 22.5 to 90 degrees on both sides make eight puffs. The added 0.7 * a
      // pushes them forwards: at 90 degrees a puff still moves 0.7 along the aim for each 1
      // sideways.
      const float phi = static_cast<float>(i) * kHalfTurn / 8.0f;
      const float k = 2.0f + DrawBelowOne();
      const D3DXVECTOR3 velocity((a * std::cos(phi) + 0.7f * a) * k, side * std::sin(phi) * k, 0.0f);
      const float size = request.scale * velkor::draw_uniform_real({0.3f, 0.4f});
      if (CBillboard* puff = SpawnSmokeBillboard(request.position, color, size, &velocity, 0.4)) {
        puff->depthTest = false;
      }
    }
  }
  const float p2 = request.param2.AsFloat();
  // For an arc, param2 is the height and also sets the time: 15 gives 1.5 s. Otherwise it is the
  // flight time itself. A 0 becomes 1 s in the constructor.
  const double flightTime = arc ? p2 / 10.0f : p2;
  const float arcHeight = arc ? p2 : 0.0f;
  return std::make_unique<CFireShoot>(request.position, color, a, request.scale, request.param1.AsFloat(),
                                      flightTime, arcHeight, groundFlames, request.start)
      .release();
}

CFireShoot* LaunchFireShootFlash(const SEffectRequest& request) {
  SpawnShineFlash(request.position, 0xc86432, 2.0f * request.scale, 0xc83232, 0.5, 0.0);
  return LaunchFireShoot(request, kCarrierColor, false, false);
}

}  // namespace efEffect
