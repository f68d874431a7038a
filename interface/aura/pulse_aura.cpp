/*
 * Times and places the ring bursts of the pulse auras. The base constructor registers the aura
 * with the core's advancers and, for a pre-roll actor, in the pre-roll list; both routes end in
 * tick. When the countdown runs out, tick asks locate for the figure's point and size and hands
 * them to the subclass's emit. Each emit picks an emitter and scales the values, and burst calls
 * it in the right update group. The subclasses differ in singly record, period, emitter and small
 * adjustments.
 */
#include "interface/aura/pulse_aura.h"

#include <limits>

#include "interface/actor/actor.h"
#include "interface/aura/aura_emitters.h"
#include "interface/aura/aura_pre_roll.h"
#include "interface/effect/effect_tables.h"
#include "puppet/inherited_update_scope.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

constexpr float kParticleGrowth = 1.2f;
constexpr float kSmokeParticleShrink = 0.7f;
constexpr float kSmoke2Shift = 1.0f;
constexpr double kRingPeriod = 0.1;
constexpr double kRedPeriod = 0.075;
constexpr double kColouredPeriod = 0.3;
constexpr double kEvasionPeriod = 0.15;

// Called twice by the constructor below, once for the size and once for the depth, because the
// base class takes them as separate arguments.
aura_extent_t pulse_extent(std::int32_t singly_id, const std::shared_ptr<actor_t>& actor) {
  return aura_extent(find_singlyinf(singly_id), actor.get());
}

// The particles of an ordinary actor's aura join the attached update group; a pre-roll actor's
// the base group, so that its pre-roll moves them.
template <class Emitter, class... Extra>
void burst(bool pre_roll, const Emitter& emitter, const D3DXVECTOR3& point, float radius, float size, Extra... extra) {
  // An emitter that is not installed makes the burst do nothing; the aura goes on counting its
  // period.
  if (!emitter) return;
  // Has to stay open across the emitter call, since the group is chosen while the particles are
  // being made.
  puppet::inherited_update_scope_t inherit(!pre_roll);
  emitter(point, radius, size, extra...);
}

}  // namespace

pulse_aura_t::pulse_aura_t(std::weak_ptr<pulse_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                           float scale, float particle_size, std::int32_t singly_id, double period)
    : aura_t(actor, pulse_extent(singly_id, actor).size, pulse_extent(singly_id, actor).depth, scale, particle_size),
      period(period) {
  // Locking inside the constructor works only because the maker hands over a self pointer that
  // already has an owner. If the lock fails, the aura registers nowhere and nothing ticks it.
  const std::shared_ptr<pulse_aura_t> shared = self.lock();
  if (core != nullptr && core->advancers && shared) {
    core->advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  }
  if (pre_roll && shared) add_pre_roll_aura(std::static_pointer_cast<aura_i>(shared));
}

void pulse_aura_t::advance(const inputter::state_t& state) {
  // The pre-roll passes call tick directly, so neither of these checks holds them back.
  if (!state.running || is_suspended(pre_roll)) return;
  tick(state.elapsed);
}

void pulse_aura_t::tick(double dt) {
  countdown -= dt;
  // With a period of 0.1 and frames of 0.04 the countdown goes 0, -0.04 (burst, back to 0.1),
  // 0.06, 0.02, -0.02 (burst). Written as a negation so that a NaN countdown never bursts.
  if (!(countdown <= 0.0)) return;
  D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
  float located = 0.0f;
  double opacity = 0.0;
  const int found = locate(point, located, opacity);
  if (found == 0) {
    // Infinity less any finite frame time stays infinity, so an aura whose figure is not found
    // stops for good, until a new one is made.
    countdown = std::numeric_limits<double>::infinity();
    return;
  }
  // A negative result skips this burst but still waits a full period before locate is asked again.
  if (found > 0) emit(point, scale, particle_size, located);
  countdown = period;
}

smoke_aura_t::smoke_aura_t(std::weak_ptr<smoke_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                           float scale, float particle_size)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, 33, kRingPeriod) {}

void smoke_aura_t::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  // The ring's radius is the located size times the aura's scale: 2 at scale 1.5 gives 3. A
  // particle size of 1 becomes 1 * 1.2 * 0.7 = 0.84.
  burst(pre_roll, aura_emitters().smoke_ring, point, located * ring_scale,
        particles * kParticleGrowth * kSmokeParticleShrink);
}

smoke2_aura_t::smoke2_aura_t(std::weak_ptr<smoke2_aura_t> self, core::core_t* core,
                             const std::shared_ptr<actor_t>& actor, float scale, float particle_size)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, 37, kRingPeriod) {}

void smoke2_aura_t::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  // The shift is a fixed distance and does not grow with the aura's scale.
  const D3DXVECTOR3 behind(point.x, point.y, point.z - kSmoke2Shift);
  burst(pre_roll, aura_emitters().smoke_ring, behind, located * ring_scale,
        particles * kParticleGrowth * kSmokeParticleShrink);
}

watery_aura_t::watery_aura_t(std::weak_ptr<watery_aura_t> self, core::core_t* core,
                             const std::shared_ptr<actor_t>& actor, float scale, float particle_size)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, 36, kRingPeriod) {}

void watery_aura_t::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  burst(pre_roll, aura_emitters().watery_ring, point, located * ring_scale, particles * kParticleGrowth);
}

red_aura_t::red_aura_t(std::weak_ptr<red_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                       float scale, float particle_size)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, 90, kRedPeriod) {}

void red_aura_t::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  // Without the smoke's shrink factor, a particle size of 1 becomes 1.2 here.
  burst(pre_roll, aura_emitters().red_ring, point, located * ring_scale, particles * kParticleGrowth);
}

evasion_aura_t::evasion_aura_t(std::weak_ptr<evasion_aura_t> self, core::core_t* core,
                               const std::shared_ptr<actor_t>& actor, float scale, float particle_size)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, 97, kEvasionPeriod) {}

void evasion_aura_t::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  burst(pre_roll, aura_emitters().evasion_ring, point, located * ring_scale, particles * kParticleGrowth);
}

element_aura_t::element_aura_t(std::weak_ptr<element_aura_t> self, core::core_t* core,
                               const std::shared_ptr<actor_t>& actor, float scale, float particle_size,
                               std::int32_t element)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, 98, kRingPeriod), element(element) {}

void element_aura_t::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  // The element travels as the extra argument, after radius and size, as the emitter table
  // expects.
  burst(pre_roll, aura_emitters().element_ring, point, located * ring_scale, particles * kParticleGrowth, element);
}

// The non-template base of the coloured auras: the instances only pass their two numbers on, so
// the code exists once.
pulse2_aura_t<0, 0>::pulse2_aura_t(std::weak_ptr<pulse2_aura_t> self, core::core_t* core,
                                   const std::shared_ptr<actor_t>& actor, float scale, float particle_size,
                                   std::int32_t colour, std::int32_t singly_id)
    : pulse_aura_t(std::move(self), core, actor, scale, particle_size, singly_id, kColouredPeriod), colour(colour) {}

void pulse2_aura_t<0, 0>::emit(const D3DXVECTOR3& point, float ring_scale, float particles, float located) {
  burst(pre_roll, aura_emitters().pulse_ring, point, located * ring_scale, particles * kParticleGrowth, colour);
}

}  // namespace velkor::Interface
