// Auras on battle actors: the pulse rings with their periods and colours, the opacity edge, the
// actor's end, the kind switch, the pre-roll and the resident effects.
#include "interface/aura/aura.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/effect_update.h"
#include "interface/aura/aura_emitters.h"
#include "interface/aura/aura_pre_roll.h"
#include "interface/aura/aura_switch.h"
#include "interface/aura/mark_aura.h"
#include "interface/aura/pulse_aura.h"
#include "interface/aura/resident_aura.h"
#include "interface/icon/conditions.h"
#include "puppet/puppet.h"
#include "tests/interface/effect/effect_fixture.h"

namespace {

using effect_view_test::EffectViewFixture;
using effect_view_test::kHeldId;
using effect_view_test::Singly;
using velkor::Interface::actor_t;
using velkor::Interface::aura_param_t;
using velkor::Interface::aura_t;
using velkor::Interface::pulse_aura_t;
using velkor::Interface::resident_aura_t;
using velkor::Interface::set_aura;

// Tests auras by replacing the global emitters with recorders, so that a burst becomes one of
// these records instead of particles. A test makes an actor, switches an aura on by its kind, and
// steps time through the core's advancers or by ticking the aura directly. Resident auras hold an
// effect instead of bursting, and those tests read the effect recorder of the base fixture. The
// emitters and the pre-roll list outlive a test, so the fixture clears them at both ends.
struct burst_t {
  std::string emitter;
  D3DXVECTOR3 centre;
  float radius;
  float size;
  std::int32_t index;
  bool inherit;
};

class AuraFixture : public EffectViewFixture {
 protected:
  void SetUp() override {
    EffectViewFixture::SetUp();
    velkor::Interface::aura_pre_roll_list().clear();
    // An emitter without an index records -1, which tells it apart from the indexed ones, where 0
    // is a real value.
    auto ring = [this](const char* name) {
      return [this, name](const D3DXVECTOR3& centre, float radius, float size) {
        // The inherit flag is global and is read at the moment of the burst, so the record shows
        // which particle group was chosen for it.
        bursts_.push_back({name, centre, radius, size, -1, efEffect::EffectInheritFlag});
      };
    };
    auto indexed = [this](const char* name) {
      return [this, name](const D3DXVECTOR3& centre, float radius, float size, std::int32_t index) {
        bursts_.push_back({name, centre, radius, size, index, efEffect::EffectInheritFlag});
      };
    };
    // The emitters are filled by position, so this order must match the order of the struct's
    // members.
    velkor::Interface::aura_emitters() = {ring("smoke"),   ring("watery"),     ring("red"),
                                          ring("evasion"), indexed("element"), indexed("pulse")};
    Write({actor_test::SpriteRecord(actor_test::kRace)});
  }
  void TearDown() override {
    // The recorders capture the fixture's address and must not stay in the global table after it
    // is gone.
    velkor::Interface::aura_emitters() = {};
    velkor::Interface::aura_pre_roll_list().clear();
    EffectViewFixture::TearDown();
  }

  std::shared_ptr<actor_t> Actor(std::int32_t unit, bool pre_roll = false) {
    auto init = Init(unit, actor_test::kRace, 3, 2);
    init->pre_roll = pre_roll;
    auto actor = view_->add_actor(init);
    // Full opacity keeps the figure above the edge at which bursts are left out.
    if (actor) actor->puppet->get()->opacity = 1.0f;
    return actor;
  }
  // The kind also serves as the index into the actor's slots, so it must be one that has a slot.
  std::shared_ptr<aura_t> SwitchOn(actor_t& actor, std::int32_t kind, float scale = 1.0f, float particle = 1.0f) {
    set_aura(actor, core_.get(), {kind, scale, particle}, true);
    return actor.auras[static_cast<std::size_t>(kind)];
  }
  // Only the elapsed time is set; dt keeps its default.
  void Frame(double seconds, bool running = true) {
    velkor::inputter::state_t state;
    state.elapsed = seconds;
    state.running = running;
    core_->advancers->advance_all(state);
  }

  std::vector<burst_t> bursts_;
};

class Aura : public AuraFixture {};

TEST_F(Aura, EveryPulseKindBurstsItsRingAtOnceAndThenEveryPeriod) {
  struct Case {
    std::int32_t kind;
    const char* emitter;
    double period;
    std::int32_t index;
    float particle_factor;
    float z_shift;
  };
  // The index does not simply follow the kind: 14, 17 and 20 give 0, 3 and 6, but 21 gives 12. The
  // smoke kinds shrink their particles by a further 0.7, and kind 3 alone is moved by -1 along z.
  const Case cases[] = {
      {1, "smoke", 0.1, -1, 1.2f * 0.7f, 0.0f},  {2, "watery", 0.1, -1, 1.2f, 0.0f},
      {3, "smoke", 0.1, -1, 1.2f * 0.7f, -1.0f}, {5, "red", 0.075, -1, 1.2f, 0.0f},
      {6, "pulse", 0.3, 4, 1.2f, 0.0f},          {7, "pulse", 0.3, 1, 1.2f, 0.0f},
      {9, "pulse", 0.3, 3, 1.2f, 0.0f},          {10, "pulse", 0.3, 2, 1.2f, 0.0f},
      {11, "pulse", 0.3, 6, 1.2f, 0.0f},         {12, "pulse", 0.3, 7, 1.2f, 0.0f},
      {13, "evasion", 0.15, -1, 1.2f, 0.0f},     {14, "element", 0.1, 0, 1.2f, 0.0f},
      {17, "element", 0.1, 3, 1.2f, 0.0f},       {20, "element", 0.1, 6, 1.2f, 0.0f},
      {21, "element", 0.1, 12, 1.2f, 0.0f},
  };
  const auto actor = Actor(21);
  ASSERT_NE(actor, nullptr);
  const velkor::puppet::implement_t& figure = *actor->puppet->get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bursts_.clear();
    const auto aura = std::dynamic_pointer_cast<pulse_aura_t>(SwitchOn(*actor, c.kind, 2.0f, 0.5f));
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->period, c.period);
    Frame(0.0);
    ASSERT_EQ(bursts_.size(), 1u) << "the first frame bursts, even with no time";
    const burst_t& burst = bursts_[0];
    EXPECT_EQ(burst.emitter, c.emitter);
    EXPECT_EQ(burst.index, c.index);
    // The ring grows with the figure: a base scale of 1 and a size of 1.75 would give a radius of
    // 2 at the scale of 2 used here.
    EXPECT_FLOAT_EQ(burst.radius, figure.base_scale * aura->size / 1.75f * 2.0f);
    EXPECT_FLOAT_EQ(burst.size, 0.5f * c.particle_factor);
    EXPECT_EQ(burst.centre.x, figure.position.x);
    EXPECT_EQ(burst.centre.z, figure.position.z + c.z_shift);
    EXPECT_TRUE(burst.inherit) << "an ordinary actor's particles join the attached group";
    // Half a period leaves half of the countdown, and the next half brings it to exactly zero,
    // which is already due. Halving a double is exact, so no rounding blurs this edge.
    Frame(c.period * 0.5);
    EXPECT_EQ(bursts_.size(), 1u);
    Frame(c.period * 0.5);
    EXPECT_EQ(bursts_.size(), 2u);
    // Ten periods in one frame are not made up for: there is one burst, and the countdown starts
    // again from a whole period with no debt.
    Frame(c.period * 10.0);
    EXPECT_EQ(bursts_.size(), 3u) << "a long frame bursts once";
    EXPECT_EQ(aura->countdown, c.period);
    Frame(c.period, false);
    EXPECT_EQ(bursts_.size(), 3u) << "time stands";
    // Switched off, this aura cannot add bursts to the counts of the next kind.
    set_aura(*actor, core_.get(), {c.kind, 1.0f, 1.0f}, false);
  }
}

TEST_F(Aura, AFigureAtAQuarterOpacityShowsNoBurstButTheCountdownRestarts) {
  const auto actor = Actor(21);
  const auto aura = std::dynamic_pointer_cast<pulse_aura_t>(SwitchOn(*actor, 5));
  ASSERT_NE(aura, nullptr);
  // Exactly a quarter still counts as hidden, and 0.2501 is the first value tried that shows. The
  // hidden tick restarts the countdown all the same, so the next burst waits a full 0.075 s.
  actor->puppet->get()->opacity = 0.25f;
  aura->tick(0.0);
  EXPECT_TRUE(bursts_.empty());
  EXPECT_EQ(aura->countdown, 0.075);
  actor->puppet->get()->opacity = 0.2501f;
  aura->tick(0.075);
  EXPECT_EQ(bursts_.size(), 1u);
}

TEST_F(Aura, AnAuraWhoseActorIsGoneNeverBurstsAgain) {
  auto actor = Actor(21);
  const auto aura = std::dynamic_pointer_cast<pulse_aura_t>(SwitchOn(*actor, 5));
  ASSERT_NE(aura, nullptr);
  // Both the view and the test own the actor, so both must let go before the aura's weak pointer
  // expires.
  view_->erase_actor(21);
  actor.reset();
  ASSERT_TRUE(aura->actor.expired());
  // The aura is bound to the actor object and not to its unit number, so a newcomer with the same
  // number does not revive it.
  ASSERT_NE(Actor(21), nullptr) << "an actor of the same unit comes back";
  aura->tick(1.0);
  // Taking any finite time from infinity leaves infinity, so the countdown can never run out.
  EXPECT_TRUE(std::isinf(aura->countdown));
  aura->tick(10.0);
  EXPECT_TRUE(bursts_.empty());
}

TEST_F(Aura, SwitchingAKindReplacesItsAuraAndRecordsTheParameters) {
  const auto actor = Actor(21);
  // Only a weak pointer is kept, so the actor's slot is the sole owner and replacing the aura
  // there destroys it.
  const std::weak_ptr<aura_t> first = SwitchOn(*actor, 5, 2.0f, 3.0f);
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(actor->aura_params[0], 2.0f);
  EXPECT_EQ(actor->aura_params[1], 3.0f);
  const std::weak_ptr<aura_t> second = SwitchOn(*actor, 5, 4.0f, 5.0f);
  EXPECT_TRUE(first.expired()) << "the old aura is released";
  ASSERT_FALSE(second.expired());
  EXPECT_EQ(second.lock()->scale, 4.0f);
  set_aura(*actor, core_.get(), {5, 9.0f, 9.0f}, false);
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(actor->aura_params[0], 4.0f) << "switching off leaves the parameters";
  // Kind 0 has a slot but no aura: the parameters are recorded and the slot stays empty.
  set_aura(*actor, core_.get(), {0, 6.0f, 7.0f}, true);
  EXPECT_EQ(actor->auras[0], nullptr);
  EXPECT_EQ(actor->aura_params[0], 6.0f);
  EXPECT_EQ(actor->aura_params[1], 7.0f);
  // Kind 21 still makes an aura in the table test, so 22 is the first number past the slots. Such
  // a kind must be refused before the parameters are written.
  for (std::int32_t kind : {-1, 22, 1000}) set_aura(*actor, core_.get(), {kind, 8.0f, 8.0f}, true);
  EXPECT_EQ(actor->aura_params[0], 6.0f) << "a kind without a slot changes nothing";
}

TEST_F(Aura, ANewActorShowsItsRecordsAurasAndARebuildMakesThemAgain) {
  velkor::Interface::actorinf_t record = actor_test::SpriteRecord(actor_test::kRace);
  // The flags ask for kinds 1 and 3, while kind 5 comes from the unit's own request below, so the
  // new actor shows three auras from two sources.
  record.flags = velkor::Interface::actor_flag_aura_1 | velkor::Interface::actor_flag_aura_3;
  Write({record, actor_test::SpriteRecord(actor_test::kOtherRace)});
  auto init = Init(21, actor_test::kRace, 3, 2);
  init->aura = {5, 2.0f, 3.0f};
  const auto actor = view_->add_actor(init);
  ASSERT_NE(actor, nullptr);
  for (std::int32_t kind = 0; kind < velkor::Interface::kAuraKindCount; ++kind) {
    EXPECT_EQ(actor->auras[static_cast<std::size_t>(kind)] != nullptr, kind == 1 || kind == 3 || kind == 5) << kind;
  }
  EXPECT_EQ(actor->auras[1]->scale, 2.0f) << "the figure's auras take the record's parameters";
  const std::weak_ptr<aura_t> before = actor->auras[5];
  // The other race's record is written just as the helper returns it, without setting the two
  // flags here, yet the same three kinds must stand after the rebuild. The expired pointer shows
  // that they are new objects.
  actor->modify(static_cast<gameid::RACE_ID>(actor_test::kOtherRace), 1.0f, 1.0f, 0);
  EXPECT_TRUE(before.expired());
  for (std::int32_t kind = 0; kind < velkor::Interface::kAuraKindCount; ++kind) {
    EXPECT_EQ(actor->auras[static_cast<std::size_t>(kind)] != nullptr, kind == 1 || kind == 3 || kind == 5) << kind;
  }
}

// A pre-roll actor's pulse auras keep their countdown while its passive is stopped; an ordinary
// actor's go on through such a stop.
TEST_F(Aura, OnlyAPreRollActorsAurasHoldWhileItsPassiveIsStopped) {
  const auto held = Actor(21, true);
  const auto free = Actor(22, false);
  ASSERT_TRUE(held->pre_roll);
  const auto held_aura = std::dynamic_pointer_cast<pulse_aura_t>(SwitchOn(*held, 5));
  const auto free_aura = std::dynamic_pointer_cast<pulse_aura_t>(SwitchOn(*free, 5));
  // Each stop lasts as long as its watch object, so both are kept in variables until the end of
  // the test.
  const auto stop_one = std::make_shared<int>(1);
  const auto stop_two = std::make_shared<int>(2);
  held->invert(stop_one, true);
  free->invert(stop_two, true);
  // Both countdowns start at zero and are due even in an empty frame. The free aura bursts and
  // restarts at 0.075, while the held one is not advanced and stays at zero, so the single burst
  // is the ordinary actor's.
  Frame(0.0);
  EXPECT_EQ(held_aura->countdown, 0.0);
  EXPECT_EQ(free_aura->countdown, 0.075);
  ASSERT_EQ(bursts_.size(), 1u);
  EXPECT_TRUE(bursts_[0].inherit);
}

TEST_F(Aura, ThePreRollRunsThirtyStepsOfTheListedAurasWithTheAttachedGroupStill) {
  const auto actor = Actor(21, true);
  SwitchOn(*actor, 5);
  ASSERT_EQ(velkor::Interface::aura_pre_roll_list().size(), 1u);
  // The list does not own its auras. The new one was added before the old one was released, so the
  // list holds a live and a dead entry until the pre-roll runs.
  SwitchOn(*actor, 5);
  ASSERT_EQ(velkor::Interface::aura_pre_roll_list().size(), 2u) << "the replaced aura still lived when it was added";
  const auto ordinary = Actor(22);
  SwitchOn(*ordinary, 5);
  // The mask is given a known value first, so that the check after the pre-roll can tell that it
  // was put back.
  efEffect::EffectUpdateMask = efEffect::kEffectAllGroups;
  velkor::Interface::pre_roll_auras();
  // The first step bursts and sets 0.075. Steps of 0.0333 leave 0.042, then 0.008, then less than
  // zero, so the bursts fall on steps 1, 4, 7 and so on to 28, which makes ten. The ordinary
  // actor's aura is not listed and adds none.
  EXPECT_EQ(bursts_.size(), 10u) << "every third step of 1/30 s bursts a 0.075 s period";
  for (const burst_t& burst : bursts_) EXPECT_FALSE(burst.inherit) << "pre-roll particles join the base group";
  EXPECT_EQ(efEffect::EffectUpdateMask, efEffect::kEffectAllGroups);
  EXPECT_EQ(velkor::Interface::aura_pre_roll_list().size(), 1u) << "the expired entry is dropped on the way";
}

class AuraResident : public AuraFixture {
 protected:
  // Switches on kind 4, the resident aura. The result is null if the slot holds an aura of another
  // type.
  std::shared_ptr<resident_aura_t> Twinkle(actor_t& actor) {
    return std::dynamic_pointer_cast<resident_aura_t>(SwitchOn(actor, 4));
  }
};

TEST_F(AuraResident, HoldsItsEffectOnTheFigureUntilTheListLetsItGo) {
  velkor::Interface::singlyinf_t record = Singly(38, kHeldId);
  record.relative_size = 1.0f;
  WriteSingly({record});
  const auto actor = Actor(21);
  actor->puppet->get()->opacity = 0.5f;
  const auto aura = Twinkle(*actor);
  ASSERT_NE(aura, nullptr);
  ASSERT_NE(aura->effect, nullptr);
  EXPECT_TRUE(aura->listed);
  EXPECT_NE(aura->effect->flags & efEffect::kEffectKeepOnFinish, 0u) << "the aura alone deletes it";
  ASSERT_EQ(recorder_.dispatched.size(), 1u);
  EXPECT_EQ(recorder_.dispatched[0].request.id, kHeldId);
  EXPECT_TRUE(recorder_.dispatched[0].inherit);
  // The opacity reaches the effect as a byte level: 0.5 of 255 is 127.5, cut to 127.
  EXPECT_EQ(recorder_.held_levels.back(), 127);
  actor->puppet->get()->position = {1.0f, 2.0f, 3.0f};
  Frame(0.1);
  ASSERT_FALSE(recorder_.held_positions.empty());
  EXPECT_EQ(recorder_.held_positions.back().x, 1.0f);
  // The aura's own step only places the effect. Advancing it as well would run it twice, since the
  // effect list already does so.
  EXPECT_EQ(recorder_.held_updates, 0) << "a listed effect is run by the list";
  // The effect finishes in the list's update, but the keep flag leaves it alive there. The aura
  // deletes it at its next step and empties its pointer, so exactly one side frees it.
  recorder_.held_finishes = true;
  efEffect::UpdateEffects(0.1);
  EXPECT_EQ(recorder_.held_alive, 1) << "kept on finish";
  Frame(0.1);
  EXPECT_EQ(aura->effect, nullptr);
  EXPECT_EQ(recorder_.held_alive, 0);
}

TEST_F(AuraResident, AClearOfTheListUnderTheAuraLeavesItNothingToTouchOrDelete) {
  WriteSingly({Singly(38, kHeldId)});
  const auto actor = Actor(21);
  auto aura = Twinkle(*actor);
  ASSERT_NE(aura, nullptr);
  ASSERT_NE(aura->effect, nullptr);
  // Clearing the list destroys the effect even though the aura holds it, so the aura's pointer
  // must become null at once, before the aura's next step or its destructor could use it.
  efEffect::ClearEffects();
  EXPECT_EQ(aura->effect, nullptr);
  EXPECT_EQ(recorder_.held_alive, 0);
  Frame(0.1);  // the aura's next step reaches no freed effect
  aura.reset();
  EXPECT_EQ(recorder_.held_alive, 0);
}

TEST_F(AuraResident, DrivesAnUnlistedEffectItselfAndDropsItWithTheActor) {
  WriteSingly({Singly(38, kHeldId)});
  // The effect now stays off the list, so nothing but the aura can advance it or delete it.
  recorder_.held_listed = false;
  auto actor = Actor(21, true);
  const auto aura = Twinkle(*actor);
  ASSERT_NE(aura, nullptr);
  ASSERT_NE(aura->effect, nullptr);
  EXPECT_FALSE(aura->listed);
  EXPECT_FALSE(recorder_.dispatched[0].inherit) << "a pre-roll actor's effect joins the base group";
  Frame(0.25);
  // A quarter is exact in binary, so the elapsed time can be compared for equality.
  EXPECT_EQ(aura->effect->elapsed, 0.25);
  EXPECT_EQ(recorder_.held_updates, 1);
  const auto stop = std::make_shared<int>(1);
  actor->invert(stop, true);
  Frame(0.25);
  EXPECT_EQ(aura->effect->elapsed, 0.25) << "held still while the pre-roll actor's passive is stopped";
  view_->erase_actor(21);
  actor.reset();
  // The stop is still alive here, but the loss of the actor comes first: the aura drops its effect
  // instead of holding it still.
  Frame(0.25);
  EXPECT_EQ(aura->effect, nullptr);
  EXPECT_EQ(recorder_.held_alive, 0);
}

TEST_F(AuraResident, WithoutARecordTheAuraHoldsNothing) {
  WriteSingly({});
  const auto actor = Actor(21);
  const auto aura = Twinkle(*actor);
  ASSERT_NE(aura, nullptr);
  EXPECT_EQ(aura->effect, nullptr);
  EXPECT_TRUE(recorder_.dispatched.empty());
  // The frame has no check after it; the step only has to pass with no effect held.
  Frame(0.1);
}

}  // namespace

namespace {

TEST_F(Aura, TheAngryMarkShowsItsTwoImagesAndTakesANewScaleOnlyWhenItChanges) {
  // The hooks are installed before the aura is switched on, so that the aura has a mark to look
  // at.
  velkor::Interface::install_mark_hooks();
  const auto actor = Actor(21);
  auto aura = std::dynamic_pointer_cast<velkor::Interface::angry_aura_t>(SwitchOn(*actor, 8, 2.0f, 3.0f));
  ASSERT_NE(aura, nullptr);
  auto* mark = static_cast<velkor::Interface::manpu_t*>(aura->mark.get());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->ids, (std::vector<std::int32_t>{1019, 1020}));
  // The mark takes its size from the scale of 2, not from the particle size of 3.
  EXPECT_EQ(mark->size, 2.0f);
  // The 5 is written behind the aura's back. If it survives a call, the aura wrote nothing, and if
  // it is gone, the aura wrote its own value.
  mark->size = 5.0f;
  aura->set_params(2.0f, 3.0f);
  EXPECT_EQ(mark->size, 5.0f) << "the same values change nothing";
  aura->set_params(4.0f, 3.0f);
  EXPECT_EQ(mark->size, 4.0f);
  mark->size = 5.0f;
  // The first call makes NaN the held value. After the 5 is put back, the second call compares NaN
  // with NaN, finds them unequal and writes again, so the size ends as NaN and not 5.
  aura->set_params(std::numeric_limits<float>::quiet_NaN(), 3.0f);
  mark->size = 5.0f;
  aura->set_params(std::numeric_limits<float>::quiet_NaN(), 3.0f);
  EXPECT_TRUE(std::isnan(mark->size)) << "a NaN never equals the value held";
}

}  // namespace
