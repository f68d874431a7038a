/*
 * Lets a test see what effect commands do without running real effects: recording functions are
 * put in the process-wide arm table, and a dispatch through them is copied into the recorder that
 * g_recorder points at. One arm also returns an effect that reports its own creation, updates and
 * end. A test writes its table records, builds a command, passes it to Reach and then reads
 * recorder_, the flashes or the flights. SetUp has to point g_recorder at the fixture before
 * anything is dispatched, and TearDown clears the effects before setting it back to null.
 */
#pragma once
// A battle view with sprite actors (see actor_fixture.h) that also holds the two effect tables,
// records every effect the dispatcher is asked for, the screen objects started and the volume
// settings in force at each dispatch, and starts and ends with the effect list empty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "interface/effect/effect_volume.h"
#include "interface/flash/fly_appearance.h"
#include "interface/flash/screen_flash.h"
#include "scene/driver/driver.h"
#include "tests/interface/actor/actor_fixture.h"

namespace effect_view_test {

// Taken by value at the moment of dispatch, because a command mutes and restores the volumes
// around its paths, and reading them afterwards would show only the restored ones.
struct dispatched_t {
  efEffect::SEffectRequest request;
  bool inherit;
  velkor::Interface::effect_volumes_t volumes;
};

struct recorder_t {
  std::vector<dispatched_t> dispatched;
  // What the held arms return: a listed effect, else one the caller must drive.
  bool held_listed = true;
  int held_alive = 0;
  int held_updates = 0;
  bool held_finishes = false;
  std::vector<int> held_levels;
  std::vector<D3DXVECTOR3> held_positions;
};

// Null outside a running test. The arm table outlives the fixture, so the recording arm and the
// held effect's destructor check it first.
inline recorder_t* g_recorder = nullptr;

// Dispatched ids of the tests; the process-wide arm table keeps them once registered. The held
// id stands for a resident aura's effect.
inline constexpr std::int32_t kPlainId = 300;
inline constexpr std::int32_t kOtherId = 301;
inline constexpr std::int32_t kHeldId = 302;
inline constexpr std::int32_t kPopupIds[] = {700, 701, 704, 705};

class held_effect_t final : public efEffect::CEffect {
 public:
  explicit held_effect_t(int kind) : CEffect(1, efEffect::kEffectBaseGroup, efEffect::kEffectBaseGroup, 0.0, kind) {
    ++g_recorder->held_alive;
  }
  ~held_effect_t() override {
    if (g_recorder != nullptr) --g_recorder->held_alive;
  }
  void SetAlive(int level) override { g_recorder->held_levels.push_back(level); }
  void SetPosition(const D3DXVECTOR3& position) override { g_recorder->held_positions.push_back(position); }
  // The time step is ignored; false tells the list that the effect is over, as soon as a test sets
  // held_finishes.
  bool Update(double) override {
    ++g_recorder->held_updates;
    return !g_recorder->held_finishes;
  }
};

inline efEffect::CEffect* RecordingArm(const efEffect::SEffectRequest& request) {
  if (g_recorder != nullptr) {
    g_recorder->dispatched.push_back(
        {request, efEffect::EffectInheritFlag, velkor::Interface::current_effect_volumes()});
  }
  return nullptr;
}

// Unlike RecordingArm, this one needs g_recorder set. With held_listed false the effect is given
// out unlisted, and whoever receives it has to see that it is run and freed.
inline efEffect::CEffect* HeldArm(const efEffect::SEffectRequest& request) {
  RecordingArm(request);
  return new held_effect_t(g_recorder->held_listed ? efEffect::kRegisterAppend : efEffect::kRegisterNone);
}

inline bool RegisterArmsOnce() {
  // The static initialiser runs once per process, so the ids are registered a single time and
  // later fixtures get the stored result.
  static const bool registered = [] {
    bool all = efEffect::EffectArms().Register(kPlainId, RecordingArm) &&
               efEffect::EffectArms().Register(kOtherId, RecordingArm) &&
               efEffect::EffectArms().Register(kHeldId, HeldArm);
    for (std::int32_t id : kPopupIds) all = all && efEffect::EffectArms().Register(id, RecordingArm);
    return all;
  }();
  return registered;
}

inline velkor::Interface::singlyinf_t Singly(std::int32_t key, std::int32_t effect_id) {
  velkor::Interface::singlyinf_t record;
  std::memset(&record, 0, sizeof record);
  record.key = key;
  record.effect_id = effect_id;
  // The four size fields would otherwise be 0 from the memset; as they start at NaN, a test gives
  // numbers only to the pair it exercises.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  record.height = nan;
  record.size = nan;
  record.relative_height = nan;
  record.relative_size = nan;
  return record;
}

inline velkor::Interface::effectinf_t Effect(std::int32_t key, std::int32_t effect_id) {
  velkor::Interface::effectinf_t record;
  std::memset(&record, 0, sizeof record);
  record.key = key;
  record.effect_id = effect_id;
  record.size = 1.0f;
  return record;
}

class EffectViewFixture : public actor_test::ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    ASSERT_TRUE(RegisterArmsOnce());
    g_recorder = &recorder_;
    efEffect::ClearEffects();
    efEffect::EffectInheritFlag = false;
    velkor::fld_table<velkor::Interface::singlyinf_t>().unload();
    velkor::fld_table<velkor::Interface::effectinf_t>().unload();
    // The links hold the addresses of these two members, so TearDown has to drop them before the
    // fixture is destroyed.
    velkor::Interface::set_effect_volume_links({&sound_effect_volume_, &voice_volume_});
  }
  void TearDown() override {
    // Cleared while g_recorder is still set, so the destructors of held effects can lower
    // held_alive.
    efEffect::ClearEffects();
    efEffect::EffectInheritFlag = false;
    velkor::Interface::set_effect_volume_links({});
    velkor::fld_table<velkor::Interface::singlyinf_t>().unload();
    velkor::fld_table<velkor::Interface::effectinf_t>().unload();
    g_recorder = nullptr;
    ActorFixture::TearDown();
  }

  void WriteSingly(const std::vector<velkor::Interface::singlyinf_t>& records) {
    program_.write("data/btSingly.dat", test_support::FldFile(records));
    // Dropping the loaded table makes the next lookup read the file just written.
    velkor::fld_table<velkor::Interface::singlyinf_t>().unload();
  }
  void WriteEffects(const std::vector<velkor::Interface::effectinf_t>& records) {
    program_.write("data/btEffect.dat", test_support::FldFile(records));
    velkor::fld_table<velkor::Interface::effectinf_t>().unload();
  }
  // Runs a command as its queue reaches it.
  void Reach(const std::shared_ptr<velkor::driver::node_t>& command) {
    ASSERT_NE(command, nullptr);
    view_->first->push(command);
    EXPECT_TRUE(command->finished);
  }

  // The screen flashes and flying items the core runs, in the order they started.
  template <class Object>
  std::vector<std::shared_ptr<Object>> Running() const {
    std::vector<std::shared_ptr<Object>> found;
    for (const auto& node : core_->owned->nodes) {
      if (auto object = std::dynamic_pointer_cast<Object>(node)) found.push_back(object);
    }
    return found;
  }
  std::vector<std::shared_ptr<velkor::Interface::white_t>> Flashes() const {
    return Running<velkor::Interface::white_t>();
  }
  std::vector<std::shared_ptr<velkor::Interface::fly_appearance_t>> Flights() const {
    return Running<velkor::Interface::fly_appearance_t>();
  }

  recorder_t recorder_;
  // The two volumes differ, so a mix-up between them would show.
  int sound_effect_volume_ = 8000;
  int voice_volume_ = 6001;
};

}  // namespace effect_view_test
