// Firing a motion's events on a puppet: callbacks to the battle view, smoke puffs at attach
// points, accessories shown and hidden through the motion's store, and trails begun.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

#include "effect/effect_globals.h"
#include "puppet/accessory.h"
#include "puppet/effect_links.h"
#include "puppet/event/event_kinds.h"
#include "puppet/holder/holder.h"
#include "puppet/locus.h"
#include "puppet/locater/frame_locater.h"
#include "puppet/player.h"
#include "puppet/puppet.h"
#include "puppet/table/table_entry.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "tests/puppet/figure_fixture.h"
#include "tests/puppet/figure_holder.h"

namespace {

using velkor::puppet::implement_t;
using velkor::puppet::locater_t;
using velkor::puppet::puppet_t;

// These tests build one puppet with a figure holder and a table entry of attach-point names, fire
// event objects at it directly and look at what changed. An event gets the handle, which may be
// null, and the puppet. Callback events answer through the puppet itself and smoke events through
// process-wide links. Accessory and trail events leave their state in the store of the puppet's
// player, so a test gives the puppet a player first and the store appears with the first event
// that needs it.
class PuppetEvents : public ::testing::Test {
 protected:
  PuppetEvents() {
    // Events name an attach point by its index in this list. Index 1, "hand", resolves on the
    // figure; index 2, "foot", is a valid index whose name matches no frame.
    entry.locaters = {"HEAD", "hand", "foot"};
    puppet->entry = &entry;
    puppet->main_holder = std::make_unique<puppet_test::figure_holder_t>(figure_);
  }
  // The links are process-wide and the ones a smoke test installs capture its fixture. Putting an
  // empty set back keeps a later test from calling into a destroyed object.
  ~PuppetEvents() override { velkor::puppet::install_effect_links({}); }

  // The new player has no store yet. Tests rely on that to tell which events make one.
  void give_player() {
    puppet->player = std::make_unique<implement_t::player_t>(no_motion, 0, false, false,
                                                             std::weak_ptr<implement_t::passive_t>(), 0.0);
  }
  // Slots 0 and 2 carry accessories, slot 1 is empty.
  void give_accessories() {
    puppet->accessories = std::make_unique<implement_t::accessory_list_t>(3);
    (*puppet->accessories)[0] = std::make_shared<implement_t::accessory_t>();
    (*puppet->accessories)[2] = std::make_shared<implement_t::accessory_t>();
  }
  // Dereferences without a check: after give_accessories, slots 0 and 2 are the ones to ask for.
  implement_t::accessory_t& accessory(std::size_t slot) { return *(*puppet->accessories)[slot]; }
  // Handles are indexed by accessory slot. Both the player and its store must exist already, since
  // neither pointer is checked here.
  std::pmr::vector<std::shared_ptr<std::int32_t>>& store_handles() { return puppet->player->store->handles; }

  implement_t::anime_inf_t no_motion;
  implement_t::table_entry_t entry;
  std::shared_ptr<D3DObject> figure_ = puppet_test::make_figure();
  std::shared_ptr<implement_t> puppet = std::make_shared<implement_t>(2.0f);
  puppet_t handle;
};

TEST_F(PuppetEvents, AttachPointsComeFromTheHolderAndObserveThePuppet) {
  EXPECT_EQ(puppet->make_locater(velkor::string_t()), nullptr);
  EXPECT_EQ(puppet->make_locater("foot"), nullptr);
  std::unique_ptr<locater_t> hand = puppet->make_locater("hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_FLOAT_EQ(hand->position()->y, 3.0f);
  // The holder and its figure go with the puppet; the sanitizer catches a read of the frame.
  puppet.reset();
  // The locater does not keep the puppet alive. Once the last reference is gone it answers with a
  // height of zero, where it gave 3 before.
  EXPECT_EQ(hand->position()->y, 0.0f);

  // This puppet was given neither a table entry nor a holder, so even a name that worked above
  // yields null.
  implement_t bare(1.0f);
  EXPECT_EQ(bare.make_locater("hand"), nullptr);
}

TEST_F(PuppetEvents, ACallbackEventTellsTheViewOnlyWithACallbackAndAHandle) {
  const velkor::puppet::callback_t event(7, 0.25);
  event.fire(&handle, *puppet);  // no callback: nothing

  // Code and value sit in an inner pair so that one comparison with (7, 0.25) checks both.
  std::vector<std::pair<puppet_t*, std::pair<std::int32_t, double>>> calls;
  puppet->event_callback = [&](puppet_t* who, std::int32_t code, double value) {
    calls.push_back({who, {code, value}});
  };
  // A callback is set now, but it would have no handle to report, so the event stays silent.
  event.fire(nullptr, *puppet);
  EXPECT_TRUE(calls.empty());
  // Firing does not use the event up: two fires give two calls with the same code and value.
  event.fire(&handle, *puppet);
  event.fire(&handle, *puppet);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, &handle);
  EXPECT_EQ(calls[0].second, std::make_pair(7, 0.25));
}

// What a smoke event started, as the effect library would see it.
struct spawned_puff {
  // Tells which of the two links was called, the plain one or the late one.
  bool late;
  D3DXVECTOR3 position;
  float size;
  bool inherited_update;  // the engine's switch during the spawn
};

class SmokeEvents : public PuppetEvents {
 protected:
  // Kept out of the constructor so that a test can fire smoke before any spawner exists. The
  // lambdas capture this fixture, whose base destructor clears them again.
  void install_spawner() {
    velkor::puppet::effect_links_t links;
    // The inherit flag is copied inside the callback because it is raised just for the duration of
    // the spawn; reading it after fire returns would show false.
    links.spawn_smoke_puff = [this](const D3DXVECTOR3& at, float size) {
      puffs.push_back({false, at, size, efEffect::EffectInheritFlag});
    };
    links.spawn_smoke_puff_late = [this](const D3DXVECTOR3& at, float size) {
      puffs.push_back({true, at, size, efEffect::EffectInheritFlag});
    };
    velkor::puppet::install_effect_links(std::move(links));
  }

  std::vector<spawned_puff> puffs;
};

TEST_F(SmokeEvents, APuffRisesAtTheAttachPointScaledByThePuppet) {
  install_spawner();
  puppet->horizontal_factor = 1.5f;
  // The arguments are the attach-point index, the puff's own scale and the choice of the late
  // link. Index 1 is "hand", whose position is expected below.
  velkor::puppet::smoke_t(1, 0.5f, false).fire(&handle, *puppet);
  // Unlike a callback event, smoke has no use for the handle, so a null one still gives a puff.
  // Its size is 2 x (1.5 x 0.25) = 0.75.
  velkor::puppet::smoke_t(1, 0.25f, true).fire(nullptr, *puppet);
  ASSERT_EQ(puffs.size(), 2u);
  EXPECT_FALSE(puffs[0].late);
  EXPECT_TRUE(puffs[1].late);
  EXPECT_FLOAT_EQ(puffs[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(puffs[0].position.y, 3.0f);
  EXPECT_FLOAT_EQ(puffs[0].position.z, 3.0f);
  EXPECT_EQ(puffs[0].size, 1.5f);  // base scale 2 x (1.5 x 0.5)
  EXPECT_EQ(puffs[1].size, 0.75f);
  EXPECT_TRUE(puffs[0].inherited_update);
  EXPECT_TRUE(puffs[1].inherited_update);
  EXPECT_FALSE(efEffect::EffectInheritFlag) << "the switch is put back after the spawn";
}

TEST_F(SmokeEvents, WithoutASpawnerOrAnAttachPointNothingStarts) {
  velkor::puppet::smoke_t(1, 1.0f, false).fire(&handle, *puppet);  // no effect library yet

  install_spawner();
  // With three names the valid indices are 0 to 2, so 3 is the first one past the end, while -1
  // and the smallest integer must be refused before they are used as an index.
  const std::int32_t indices[] = {-1, 3, std::numeric_limits<std::int32_t>::min(), 2 /* "foot": no such frame */};
  for (const std::int32_t index : indices) velkor::puppet::smoke_t(index, 1.0f, false).fire(&handle, *puppet);
  puppet->entry = nullptr;
  velkor::puppet::smoke_t(1, 1.0f, false).fire(&handle, *puppet);
  // The entry comes back so that the missing holder is the sole reason for the next puff not to
  // start.
  puppet->entry = &entry;
  puppet->main_holder.reset();
  velkor::puppet::smoke_t(1, 1.0f, true).fire(&handle, *puppet);
  EXPECT_TRUE(puffs.empty());
  // The paths that give up early must leave the engine's switch down as well.
  EXPECT_FALSE(efEffect::EffectInheritFlag);
}

using AccessoryEvents = PuppetEvents;

TEST_F(AccessoryEvents, AShowHoldsTheAccessoryThroughTheMotionsStoreUntilAHideReleasesIt) {
  give_player();
  give_accessories();
  const velkor::puppet::show_accessory_t show({2});
  show.fire(&handle, *puppet);
  // The handle list grows to the highest shown slot plus one: slot 2 gives three entries, and
  // those below it stay null.
  ASSERT_EQ(store_handles().size(), 3u);
  EXPECT_FALSE(store_handles()[0]);
  ASSERT_TRUE(store_handles()[2]);
  EXPECT_EQ(*store_handles()[2], 1);
  ASSERT_EQ(accessory(2).show_requests.size(), 1u);
  // The accessory holds a weak reference and the store owns the handle. Dropping the handle is
  // therefore enough to end the request.
  EXPECT_EQ(accessory(2).show_requests[0].lock(), store_handles()[2]);
  EXPECT_TRUE(accessory(0).show_requests.empty());

  // Slot 0 has no handle and slot 9 lies past the list. Both are passed over, and the list keeps
  // its size instead of growing to ten.
  velkor::puppet::hide_accessory_t({0, 2, 9}).fire(&handle, *puppet);
  EXPECT_EQ(store_handles().size(), 3u);
  EXPECT_TRUE(accessory(2).show_requests[0].expired());

  // Shown again in the same motion: the released request at the end makes room for the new one.
  show.fire(&handle, *puppet);
  ASSERT_EQ(accessory(2).show_requests.size(), 1u);
  EXPECT_FALSE(accessory(2).show_requests[0].expired());
}

TEST_F(AccessoryEvents, AShownAccessoryHidesWhenTheMotionsPlayerGoes) {
  give_player();
  give_accessories();
  velkor::puppet::show_accessory_t({0, 1}).fire(&handle, *puppet);
  EXPECT_EQ(store_handles().size(), 2u) << "an empty slot still gets its entry";
  // No hide event is needed when a motion ends: the store goes with its player and takes the
  // handles along.
  puppet->player.reset();
  EXPECT_TRUE(accessory(0).show_requests[0].expired());
}

TEST_F(AccessoryEvents, OnlyReleasedRequestsAtTheEndOfTheListAreDropped) {
  give_player();
  give_accessories();
  // Stands for a request from another owner. It stays alive through the test, while the ones made
  // in the block below expire when the block closes.
  auto held = std::make_shared<std::int32_t>(1);
  {
    auto released = std::make_shared<std::int32_t>(1);
    accessory(0).show_requests = {released, held, released, released};
  }
  velkor::puppet::show_accessory_t({0}).fire(&handle, *puppet);
  // The list was expired, held, expired, expired. The show drops the last two, stops at the held
  // one and appends its own, which leaves three. The expired entry at the front stays, as it is
  // not at the end.
  ASSERT_EQ(accessory(0).show_requests.size(), 3u);
  EXPECT_TRUE(accessory(0).show_requests[0].expired());
  EXPECT_EQ(accessory(0).show_requests[1].lock(), held);
  EXPECT_EQ(accessory(0).show_requests[2].lock(), store_handles()[0]);
}

// Slot numbers come from the table: one beyond the puppet's accessories must not size the store.
TEST_F(AccessoryEvents, SlotsBeyondThePuppetsAccessoriesAreIgnored) {
  give_player();
  give_accessories();
  // Valid slots are 0 to 2. Without the check, the last number would grow the handle list to
  // 1000001 entries.
  velkor::puppet::show_accessory_t({std::numeric_limits<std::int32_t>::min(), -2, 3, 1000000}).fire(&handle, *puppet);
  EXPECT_TRUE(store_handles().empty());
  // With no accessory list at all, slot 0 is out of range too, and the store from the show above
  // stays empty.
  puppet->accessories.reset();
  velkor::puppet::show_accessory_t({0}).fire(&handle, *puppet);
  EXPECT_TRUE(store_handles().empty());
}

TEST_F(AccessoryEvents, WithoutAPlayerOrAStoreNothingChanges) {
  give_accessories();
  // Without a player there is nowhere to keep a handle, so the accessory must not receive a
  // request either.
  velkor::puppet::show_accessory_t({0}).fire(&handle, *puppet);
  EXPECT_TRUE(accessory(0).show_requests.empty());

  give_player();
  velkor::puppet::hide_accessory_t({0}).fire(&handle, *puppet);
  EXPECT_FALSE(puppet->player->store) << "a hide makes no store";
  velkor::puppet::show_accessory_t(std::vector<std::int32_t>{}).fire(&handle, *puppet);
  EXPECT_FALSE(puppet->player->store) << "an empty show makes no store";
}

TEST_F(PuppetEvents, BeginningATrailNeedsParametersAPlayerAndTrailEnds) {
  const auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  // The host is built on the core's raw pointer, so the core is declared first and outlives it.
  velkor::core::has_3d_t host(core.get());
  puppet->host = &host;
  const auto param = std::make_shared<const implement_t::locus_param_t>();
  velkor::puppet::begin_locus_t(-1, param).fire(&handle, *puppet);  // no player

  give_player();
  velkor::puppet::begin_locus_t(-1, param).fire(&handle, *puppet);  // the figure has no trail ends
  // The trail ends are checked before the store is made, so a refused trail leaves no empty store
  // behind.
  EXPECT_FALSE(puppet->player->store);
  entry.locus = std::make_unique<implement_t::locus_default_t>();
  // Index 1 is "hand". The second index is past the three names, and the trail begins all the same
  // with "hand" at both ends.
  entry.locus->first_end = 1;
  entry.locus->second_end = 7;  // beyond the attach-point names: the one end serves for both
  velkor::puppet::begin_locus_t(-1, nullptr).fire(&handle, *puppet);
  EXPECT_FALSE(puppet->player->store);
  velkor::puppet::begin_locus_t(-1, param).fire(&handle, *puppet);
  ASSERT_TRUE(puppet->player->store);
  // The store refers to the trail weakly, so it has to be locked before its samples can be read.
  const auto trail = puppet->player->store->locus.lock();
  ASSERT_TRUE(trail) << "the trail is recorded in the motion's store";
  // A step of zero time still takes a sample, which gives the one sample checked here.
  puppet->step_loci(0.0);
  ASSERT_EQ(trail->samples().size(), 1u);
  const D3DFrame* hand = puppet_test::frame_named(*figure_, "R_HAND");
  // The element _42 is the vertical translation of the frame's combined matrix, so the trail's
  // first vertex must lie at the hand's height.
  EXPECT_FLOAT_EQ(trail->coloured()[0].position.y, hand->combined._42);
  // The host is a local and dies before the fixture's puppet does, so the puppet must not keep the
  // pointer.
  puppet->host = nullptr;
}

}  // namespace
