// Placement on the floor grid: world points of corner cells, unset and off-floor cells, the cached
// cell and room, ties to even, heights, and the vanishing puffs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/stratum/grid.h"
#include "effect/effect_globals.h"
#include "puppet/effect_links.h"
#include "tests/interface/state/state_fixture.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace state_test;

// The lowest 32-bit integer marks a coordinate that is not set; the test uses it for x, for z and
// for both.
constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);

class Placement : public StateFixture {
 protected:
  void SetUp() override {
    StateFixture::SetUp();
    // Ten columns and eight rows, so valid cells run from (0, 0) to (9, 7). The expected points in
    // these tests follow x = 5 * (cell x - 5) and z = 5 * (3 - cell z): cell (0, 0) is at (-25,
    // 15) and cell (9, 7) at (20, -20).
    velkor::battle::set_grid_size(10, 8);
  }
  static void ExpectAt(const actor_t& actor, float x, float y, float z) {
    EXPECT_EQ(actor.position().x, x);
    EXPECT_EQ(actor.position().y, y);
    EXPECT_EQ(actor.position().z, z);
  }
  static void ExpectCell(const actor_t& actor, std::int32_t x, std::int32_t z) {
    EXPECT_EQ(actor.marker.cell[0], x);
    EXPECT_EQ(actor.marker.cell[1], z);
  }
};

TEST_F(Placement, CornerCellsOfASmallFloorAndThePresentHeight) {
  const auto actor = AddToFacade(5);
  facade_->set_height(Queue(), 5, 1.5f);
  facade_->locate(Queue(), 5, 0, 0);
  ExpectAt(*actor, -25.0f, 1.5f, 15.0f);
  ExpectCell(*actor, 0, 0);
  facade_->locate(Queue(), 5, 9, 7);
  ExpectAt(*actor, 20.0f, 1.5f, -20.0f);
  ExpectCell(*actor, 9, 7);
}

TEST_F(Placement, AnUnsetOrOffFloorCellChangesNeitherCellNorPosition) {
  const auto actor = AddToFacade(5);
  facade_->locate(Queue(), 5, 4, 4);
  const D3DXVECTOR3 before = actor->position();
  // Besides the unset marks, the cases lie just outside the floor: -1 below the first column, 10
  // past the last of ten and 8 past the last of eight.
  const struct {
    std::int32_t x, z;
  } cases[] = {{kUnset, 2}, {2, kUnset}, {kUnset, kUnset}, {-1, 0}, {10, 0}, {0, 8}, {0, -3}};
  for (const auto& c : cases) {
    facade_->locate(Queue(), 5, c.x, c.z);
    // The height must be ignored along with the cell: y stays as it was and does not become 2.
    facade_->locate_at_height(Queue(), 5, c.x, c.z, 2.0f);
    ExpectAt(*actor, before.x, before.y, before.z);
    ExpectCell(*actor, 4, 4);
  }
  const float nan = std::nanf("");
  // The bounds apply to the rounded cell: -0.6 becomes -1, 9.6 becomes 10 and 7.5 goes to the even
  // 8, all off the floor. A NaN in either coordinate is refused too.
  for (const auto& [x, z] : {std::pair{nan, 1.0f}, {1.0f, nan}, {-0.6f, 1.0f}, {9.6f, 1.0f}, {1.0f, 7.5f}}) {
    facade_->place_at(Queue(), 5, x, z, 0.0f);
    ExpectAt(*actor, before.x, before.y, before.z);
    ExpectCell(*actor, 4, 4);
  }
}

TEST_F(Placement, TheCachedCellKeepsItsRoomAndANewCellLooksItUp) {
  const auto actor = AddToFacade(5);
  facade_->locate(Queue(), 5, 2, 3);
  // 42 is a planted value: a fresh lookup on this floor would give -1, so its survival shows that
  // the room was not looked up again.
  actor->marker.room = 42;
  facade_->locate(Queue(), 5, 2, 3);
  EXPECT_EQ(actor->marker.room, 42) << "no new lookup for the same cell";
  ExpectAt(*actor, -15.0f, 0.0f, -0.0f + 5.0f * ((8.0f - 1.0f - 3.0f) - 4.0f));
  facade_->locate(Queue(), 5, 2, 4);
  EXPECT_EQ(actor->marker.room, -1) << "a floor without rooms";
}

TEST_F(Placement, PlaceAtRecordsTheCellRoundedHalfToEven) {
  const auto actor = AddToFacade(5);
  // The recorded cell is rounded, 2.5 to 2 and 3.5 to 4, but the actor stands at the unrounded
  // point: x = 5 * (2.5 - 5) = -12.5 and z = 5 * (3 - 3.5) = -2.5. The NaN height puts it on the
  // floor, at 0.
  facade_->place_at(Queue(), 5, 2.5f, 3.5f, std::nanf(""));
  ExpectCell(*actor, 2, 4);
  ExpectAt(*actor, -12.5f, 0.0f, -2.5f);
  facade_->place_at(Queue(), 5, 3.5f, 2.5f, 4.0f);
  ExpectCell(*actor, 4, 2);
  ExpectAt(*actor, -7.5f, 4.0f, 2.5f);
}

TEST_F(Placement, ANaNHeightIsTheFloorForPlacementAndNoChangeForSetHeight) {
  const auto actor = AddToFacade(5);
  facade_->set_height(Queue(), 5, 3.0f);
  const D3DXVECTOR3 raised = actor->position();
  facade_->set_height(Queue(), 5, std::nanf(""));
  ExpectAt(*actor, raised.x, 3.0f, raised.z);
  facade_->locate_at_height(Queue(), 5, 1, 1, std::nanf(""));
  ExpectAt(*actor, -20.0f, 0.0f, 10.0f);
  facade_->locate_at_height(Queue(), 5, 1, 1, 6.0f);
  ExpectAt(*actor, -20.0f, 6.0f, 10.0f);
  facade_->locate(Queue(), 5, 2, 1);
  ExpectAt(*actor, -15.0f, 6.0f, 10.0f);  // locate keeps the height
}

class PlacementPuff : public Placement {
 protected:
  struct puff_t {
    D3DXVECTOR3 at;
    float size;
    // The inherit flag as it stood when the puff was made; it has to be taken inside the callback
    // because it is cleared again afterwards.
    bool inherited;
  };
  void SetUp() override {
    Placement::SetUp();
    velkor::puppet::effect_links_t links;
    links.spawn_smoke_puff = [this](const D3DXVECTOR3& at, float size) {
      puffs_.push_back({at, size, efEffect::EffectInheritFlag});
    };
    velkor::puppet::install_effect_links(std::move(links));
    // The engine is global, so its state is kept for TearDown, and a fixed state makes the scatter
    // the same in each run.
    saved_engine_ = velkor::global_random_engine();
    velkor::global_random_engine() = {123456789u, 362436069u, 521288629u, 88675123u};
    efEffect::EffectInheritFlag = false;
  }
  void TearDown() override {
    // The installed callback holds this fixture's `this`, so it is replaced before the fixture
    // goes.
    velkor::puppet::install_effect_links({});
    velkor::global_random_engine() = saved_engine_;
    Placement::TearDown();
  }

  std::vector<puff_t> puffs_;
  velkor::Xorshift::xorshift128_t saved_engine_;
};

TEST_F(PlacementPuff, SizeZeroMakesEightPuffsAtFixedOffsetsWithoutDrawing) {
  const auto actor = AddToFacade(5);
  facade_->locate_at_height(Queue(), 5, 1, 1, 2.0f);
  const velkor::Xorshift::xorshift128_t before = velkor::global_random_engine();
  facade_->vanish_puff(Queue(), 5, 0);
  ASSERT_EQ(puffs_.size(), 8u);
  for (std::size_t i = 0; i < puffs_.size(); ++i) {
    // The puffs come in two rings of four, both moved towards smaller z: the first by 3.3, the
    // second by 6.65.
    const float nearer = i < 4 ? 3.3f : 6.65f;
    EXPECT_EQ(puffs_[i].at.x, -20.0f);
    EXPECT_EQ(puffs_[i].at.y, 2.0f);
    EXPECT_EQ(puffs_[i].at.z, 10.0f - nearer);
    EXPECT_EQ(puffs_[i].size, 0.0f);
    EXPECT_TRUE(puffs_[i].inherited) << "the puffs join the attached group";
  }
  // The copy taken before the call yields the same next number as the live engine, which holds if
  // nothing was drawn in between.
  EXPECT_EQ(velkor::random_u32(), velkor::Xorshift::xorshift128_t(before).next()) << "no draw for size 0";
  EXPECT_FALSE(efEffect::EffectInheritFlag) << "the flag comes back";
}

TEST_F(PlacementPuff, TheRingsRiseBySizeAndScatterWithinIt) {
  const auto actor = AddToFacade(5);
  facade_->locate(Queue(), 5, 1, 1);
  facade_->vanish_puff(Queue(), 5, 2);
  ASSERT_EQ(puffs_.size(), 8u);
  for (std::size_t i = 0; i < puffs_.size(); ++i) {
    // The actor stands at height 0, so with size 2 the first ring centres on y = 2 and the second
    // on y = 4, each scattered by at most 2 either way.
    const float lift = i < 4 ? 2.0f : 4.0f;
    EXPECT_LE(std::fabs(puffs_[i].at.x + 20.0f), 2.0f);
    EXPECT_LE(std::fabs(puffs_[i].at.y - lift), 2.0f);
    EXPECT_EQ(puffs_[i].size, 20.0f);
  }
  EXPECT_NE(puffs_[0].at.x, puffs_[1].at.x) << "each puff draws afresh";
}

}  // namespace
