/*
 * Runs the planet thunder and registers it with the two rail gun entries under their request ids.
 * The spark's constructor launches the first thunder beam, and Update then adds the others on a
 * fixed period, sets off the bombs and explosions once, and ends the effect at a fixed time. An
 * unregistered carrier billboard is advanced through RunCarrier and supplies the screen rectangle.
 * Arms differ in what they return: a pointer for the requester to hold, or null.
 */
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "effect/billboard/billboard.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"

namespace efEffect {
namespace {

constexpr int kPlanetLayer = 5;
constexpr int kPlanetBeams = 4;
constexpr double kPlanetBeamPeriod = 0.2;
constexpr double kPlanetBombTime = 1.4;
constexpr double kPlanetEndTime = 3.2;
constexpr float kPlanetBeamStep = 0.17453292f;  // 10 degrees

}  // namespace

CPlanetThunderSpark::CPlanetThunderSpark(const D3DXVECTOR3& center, double startElapsed)
    : CEffect(kPlanetLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed, kRegisterNone), position(center) {
  // Gets no texture here; it serves Update and GetScreenRects, both of which treat a null carrier
  // as nothing to do.
  carrier = std::make_unique<CBillboard>(WholeTextureDesc(position, 100.0f, 100.0f, 0xFFFFFFFF, 0.0f), kPlanetLayer,
                                         1.0);
  AddBeam();
}

// Defined here because the header only forward-declares CBillboard, and unique_ptr needs the
// complete type to delete it.
CPlanetThunderSpark::~CPlanetThunderSpark() = default;

void CPlanetThunderSpark::AddBeam() {
  // beam_count is used before it is raised, so the four beams start at 0, 10, 20 and 30 degrees.
  new CThunderBeam(position, static_cast<float>(beam_count) * kPlanetBeamStep, false, false, 1.2, 0.4f, 20.0f);
  ++beam_count;
}

bool CPlanetThunderSpark::Update(double dt) {
  if (carrier == nullptr) return false;
  RunCarrier(*this, *carrier, dt);
  // Adds at most one beam per frame, even if the frame covers several periods.
  if (beam_count < kPlanetBeams && TickCount(elapsed, dt, kPlanetBeamPeriod) > 0) AddBeam();
  // True only in the frame that crosses 1.4 s, for example from 1.39 to 1.41, so the blast is not
  // repeated.
  if (elapsed >= kPlanetBombTime && elapsed - dt < kPlanetBombTime) {
    for (int i = 0; i < 2; ++i) new CThunderBomb(position, 2.0f);
    new CExplode(position, 24.0f, true, 0xC85032, 1, false, 0.8, 6.0f, 3.0f);
    new CExplode(position, 24.0f, true, 0xC85032, 1, false, 0.8, 4.0f, 2.0f);
    for (const char* sound : {"ef146b", "ef153", "ef931", "ef803"}) PlayEffectSound(sound, 100);
  }
  return elapsed < kPlanetEndTime;
}

void CPlanetThunderSpark::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 1.0f, 1.0f, rects);
}

CPlanetThunderSpark* LaunchPlanetThunder(const SEffectRequest& request) {
  // Without an application, x and y of the centre stay 0; z comes from the request either way.
  D3DXVECTOR3 lookAt(0.0f, 0.0f, 0.0f);
  if (const D3DApplication* app = g_D3DApplication) lookAt = app->at;
  auto* planet =
      new CPlanetThunderSpark(D3DXVECTOR3(lookAt.x, lookAt.y, request.position.z - 1.0f), request.start);
  for (const char* sound : {"ef075", "ef077b", "ef940"}) PlayArmSound(request.id, sound);
  return planet;
}

namespace {

CEffect* RailgunArm(const SEffectRequest& request) { return LaunchRailgun(request); }

CEffect* UnheldRailgunArm(const SEffectRequest& request) {
  LaunchRailgun(request);
  // Null leaves the caller nothing to hold; the rail gun runs on, having registered itself in its
  // constructor.
  return nullptr;
}

CEffect* PlanetThunderArm(const SEffectRequest& request) { return LaunchPlanetThunder(request); }

constexpr library_arm_t kRailgunArms[] = {
    {104, RailgunArm},
    {105, PlanetThunderArm},
    {384, UnheldRailgunArm},
};

}  // namespace

bool RegisterRailgunArms(CEffectArmTable& arms) { return RegisterArmList(arms, kRailgunArms); }

}  // namespace efEffect
