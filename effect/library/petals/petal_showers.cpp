/*
 * Starts showers of petals or leaves, alone or together with a healing effect. Request arms unpack
 * scale and values and pass them to the play functions, which derive centre, spread and count from
 * the scale and create the showers. The centre is raised above the position, while the position's
 * own height is kept as the ground.
 */
#include "effect/library/petals/petal_showers.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/heal/area_healing.h"
#include "effect/library/arm_list.h"
#include "effect/library/petals/sakura.h"

namespace efEffect {
namespace {

struct shower_look_t {
  const char* texture;
  uint32_t colour;
  float petal_size;  // per unit of scale
};

// Indexed by the numeric value of shower_kind_t, so the rows must stay in the enum's order and a
// new kind needs a row here.
constexpr shower_look_t kShowerLooks[] = {
    {"sakura", 0xD2FFFFFFu, 0.5f},
    {"maple", 0xE1FFFFFFu, 0.8f},
    {"ginkgo", 0xE1FFFFFFu, 0.7f},
    {"plume", 0xD2FFFFFFu, 0.8f},
};

constexpr double kDefaultPetalLife = 2.0;

// The kind is a template argument because an arm receives nothing but the request; each kind thus
// becomes a function of its own that the list can name.
template <shower_kind_t Kind>
CEffect* ShowerArm(const SEffectRequest& request) {
  PlayPetalShower(Kind, request.position, request.scale, request.param1.AsFloat(), request.param2.AsFloat());
  return nullptr;
}

// Leaf showers that settle on the healed point's height.
void SpawnLeafShowers(const D3DXVECTOR3& position, float rise, float spread, int32_t total, int count) {
  const D3DXVECTOR3 center = position + D3DXVECTOR3(0.0f, rise, 0.0f);
  for (int i = 0; i < count; ++i) {
    // Showers start 0.2 s apart: three of them begin at 0, 0.2 and 0.4 s.
    new CSakura("leaf00", center, 0.5f, 0xD2FFFFFF, spread, total, position.y, 2, true, 3.0, 0.2 * i);
  }
}

// The second value is the height of the healing.
CEffect* LeafHealingBlueArm(const SEffectRequest& request) {
  const float s = request.scale;
  const float h = request.param1.AsFloat();
  PlayHealingBlue(request.position, s, h);
  // The count is cut to a whole number: scale 1 gives 13 leaves in each of two showers, scale 0.5
  // gives 6.5 and so 6.
  SpawnLeafShowers(request.position, h, 1.3f * s * 1.4f, static_cast<int32_t>(13.0f * s), 2);
  return nullptr;
}

CEffect* LeafHealingArm(const SEffectRequest& request) {
  PlayLeafHealing(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}

// The four plain showers use their request values as times, petal life and delay, and are marked
// finite_times. The healing arms read a height instead and keep the default.
constexpr library_arm_t kPetalShowerArms[] = {
    {392, LeafHealingBlueArm},
    {393, LeafHealingArm},
    {714, ShowerArm<shower_kind_t::sakura>, arm_reads_t::finite_times},
    {715, ShowerArm<shower_kind_t::maple>, arm_reads_t::finite_times},
    {716, ShowerArm<shower_kind_t::ginkgo>, arm_reads_t::finite_times},
    {717, ShowerArm<shower_kind_t::plume>, arm_reads_t::finite_times},
};

}  // namespace

CSakura* PlayPetalShower(shower_kind_t kind, const D3DXVECTOR3& position, float scale, double petalLife,
                         double delay) {
  const shower_look_t& look = kShowerLooks[static_cast<int>(kind)];
  const D3DXVECTOR3 center = position + D3DXVECTOR3(0.0f, 2.0f * scale, 0.0f);
  // A life of exactly 0 stands for "not given" and becomes 2 s; other values pass through
  // unchanged.
  const double life = petalLife == 0.0 ? kDefaultPetalLife : petalLife;
  // At scale 2 a sakura shower has petals of 1.0, a spread of 20 and a centre 4 above the ground;
  // the total stays 120 at any scale.
  return new CSakura(look.texture, center, look.petal_size * scale, look.colour, 10.0f * scale, 120, position.y, 2,
                     true, life, delay);
}

// Passes the caller's values straight on, with no scaling and no default life, so a petalLife of 0
// is not replaced here as it is in PlayPetalShower.
CSakura* SpawnPetalShower(const char* texture, const D3DXVECTOR3& center, float petalSize, uint32_t colour,
                          float spread, int32_t total, float groundY, int32_t layer, int32_t /*unused*/,
                          double petalLife, double delay) {
  return new CSakura(texture, center, petalSize, colour, spread, total, groundY, layer, false, petalLife, delay);
}

// The leaves start at 0.7 of the healing's height. Scale 1 gives three showers of 9 leaves with a
// spread of 1.26.
void PlayLeafHealing(const D3DXVECTOR3& position, float scale, float height) {
  new CAreaHealing(position, scale, height, 1.0f, 1.2f * scale);
  SpawnLeafShowers(position, 0.7f * height, 1.4f * 0.9f * scale, static_cast<int32_t>(9.0f * scale), 3);
}

bool RegisterPetalShowerArms(CEffectArmTable& arms) { return RegisterArmList(arms, kPetalShowerArms); }

}  // namespace efEffect
