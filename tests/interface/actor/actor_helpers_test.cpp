// The motion table, the figure path of model records, the room of a cell and the hidden probe
// figures of a race.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/floor_structure.h"
#include "battle/stratum/generator/rogue_map.h"
#include "scene/node/draw.h"
#include "interface/actor/actor_path.h"
#include "interface/actor/motion_table.h"
#include "interface/actor/probe_puppet.h"
#include "interface/actor/room_index.h"
#include "puppet/load_accelerator.h"
#include "puppet/puppet.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

using namespace actor_test;
using velkor::Interface::motion_of;

TEST(ActorMotionTable, KindsNameTheirMotionNumberAndFlag) {
  struct Case {
    // Unsigned, so 0xFFFFFFFF, which would be -1 when signed, is a very large kind beyond the
    // table's end rather than a negative index.
    std::uint32_t kind;
    const char* name;
    std::int32_t number;
    bool flag;
  };
  // Kinds 11, 57 and 110 sample the DAMAGE kinds up to the last one before RUN at 111. From 112 on
  // the answer is the same empty entry as for kind 0.
  const Case cases[] = {{0, "", 0, false},        {1, "STAND", 6, false},   {2, "HUNGRY", 7, false},
                        {3, "HUNGRY", 6, false},  {4, "FREEZE", 1, false},  {5, "HUG", 5, false},
                        {6, "DAMAGE", 0, true},   {7, "DEAD", 2, true},     {8, "READY", 3, true},
                        {9, "CHARGE", 3, true},   {10, "CAST", 3, true},    {11, "DAMAGE", 0, true},
                        {57, "DAMAGE", 0, true},  {110, "DAMAGE", 0, true}, {111, "RUN", 5, false},
                        {112, "", 0, false},      {0xFFFFFFFFu, "", 0, false}};
  for (const Case& c : cases) {
    const auto& motion = motion_of(c.kind);
    EXPECT_EQ(motion.name, c.name) << c.kind;
    EXPECT_EQ(motion.number, c.number) << c.kind;
    EXPECT_EQ(motion.flag, c.flag) << c.kind;
  }
}

// The length is passed separately so that a name can fill its field without a terminator; it must
// not exceed the size of model_name.
actorinf_t ModelRecord(const char* name, std::size_t length, float folder) {
  actorinf_t record = SpriteRecord(kRace);
  record.figure_kind = 'M';
  std::memcpy(record.model_name, name, length);
  record.folder_selector = folder;
  return record;
}

TEST(ActorPath, AModelsFolderAndNameUpperCasedWithParentPartsResolved) {
  struct Case {
    const char* name;
    float folder;
    const char* path;  // "": refused
  };
  // Parent parts may use up the model folder but not go beyond it. OBJ with a\..\..\..\x drops A,
  // then OBJ, and has nothing left for the third step, so it is refused; ENEMY with a\..\b only
  // drops A and gives ENEMY\B. Forward slashes get no way around the rule.
  const Case cases[] = {
      {"unit0000000a", 0.0f, "ENEMY\\UNIT0000000A"},
      {"box", -1.0f, "OBJ\\BOX"},
      {"..\\x", 1.0f, "X"},
      {"..\\npc\\.\\girl", -0.5f, "NPC\\GIRL"},
      {"a\\..\\b", 0.0f, "ENEMY\\B"},
      {"..\\..\\x", 0.0f, ""},
      {"../../etc", 0.0f, ""},
      {"a\\..\\..\\..\\x", -1.0f, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velkor::Interface::actor_path(ModelRecord(c.name, std::strlen(c.name), c.folder)), c.path) << c.name;
  }
  // A name that fills its field has no terminator; the next field is not read.
  actorinf_t full = ModelRecord("abcdefghijklmnopqrstuvwx", 24, 0.0f);
  // If reading ran on past the 24 letters, TAIL would show up at the end of the path.
  std::memcpy(full.idle_motion, "tail", 4);
  EXPECT_EQ(velkor::Interface::actor_path(full), "ENEMY\\ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST(ActorRoomIndex, CellsOutsideTheGridOrInNoRoomGiveMinusOne) {
  battle_test::GridSizeGuard grid;
  // Draws and advancers are declared before the floor that is built with them, so they are
  // destroyed after it.
  velkor::draw::container_t draws;
  velkor::advancer::container_t advancers;
  // 3 by 2: room 1, a passage, room 2 / room 6, room 1, room 7; the result must stay below the
  // cell count, so room 7 of 6 cells is none.
  const std::int32_t rooms[] = {1, 0, 2, 6, 1, 7};
  velkor::stratum::floor_structure_t floor(velkor::battle::seed_block_t{}, draws, advancers,
                                           [&rooms](ROGUE::CRogueMap& map) {
                                             map.tile_columns = 3;
                                             map.tile_rows = 2;
                                             // Whatever tiles the map has are dropped, so the six
                                             // pushed below are the whole floor and match the 3 by
                                             // 2 size set above.
                                             map.tiles.clear();
                                             // Tiles go in row by row, so cell x,z is entry x + 3
                                             // * z: cell 0,1 is entry 3, which holds room 6.
                                             for (std::int32_t room : rooms) {
                                               ROGUE::CRogueMap::Tip tip;
                                               tip.room = room;
                                               map.tiles.push_back(tip);
                                             }
                                           });
  // The look-up checks cells against the global grid size, so it must match the floor before the
  // first query.
  velkor::battle::set_grid_size(3, 2);
  struct Case {
    std::int32_t x;
    std::int32_t z;
    std::int32_t room;
  };
  // Rooms count from 1 and the result from 0: room 6 gives 5, while room 7 would give 6, which is
  // not below the 6 cells. Cell 3,0 shows why x needs its own check: as a flat entry it would be 3
  // and wrongly answer with the room of cell 0,1.
  const Case cases[] = {{0, 0, 0}, {1, 0, -1}, {2, 0, 1}, {0, 1, 5}, {1, 1, 0}, {2, 1, -1},
                        {3, 0, -1}, {0, 2, -1}, {-1, 0, -1}, {0, -1, -1}, {static_cast<std::int32_t>(0x80000000u), 0, -1}};
  for (const Case& c : cases) {
    const std::int32_t cell[2] = {c.x, c.z};
    EXPECT_EQ(velkor::Interface::room_index_at(&floor, cell), c.room) << c.x << "," << c.z;
  }
  const std::int32_t cell[2] = {0, 0};
  // The same cell 0,0 gave room index 0 above, so the missing floor alone causes the -1.
  EXPECT_EQ(velkor::Interface::room_index_at(nullptr, cell), -1);
}

class ActorProbe : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    Write({SpriteRecord(kRace), SpriteRecord(kOtherRace, 8)});
  }
};

TEST_F(ActorProbe, AProbeIsATinyTransparentFigureFarBelowTheFloor) {
  EXPECT_EQ(view_->probe_puppet(0x21000999), nullptr);
  const auto probe = view_->probe_puppet(kRace);
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(probe->first, nullptr);
  const auto& figure = *probe->first->get();
  EXPECT_EQ(figure.position.y, -1000.0f);
  // The smallest positive normal float: the probe practically vanishes, yet its scale is not zero.
  EXPECT_EQ(figure.base_scale, 1.17549435e-38f);
  ASSERT_NE(probe->second, nullptr);
  // The second part of the pair is the probe's opacity factor, and 0.0 makes it fully transparent.
  EXPECT_EQ(*probe->second, 0.0);
  // The figure points back to its puppet, and this must be the very object that the pair holds.
  EXPECT_EQ(probe->first->get()->owner, probe->first.get());
}

TEST_F(ActorProbe, PreloadingFillsOnlyMissingOrEmptyEntries) {
  view_->preload_puppets({});
  EXPECT_EQ(view_->puppet_cache, nullptr) << "an empty list makes no cache";
  view_->preload_puppets({kRace});
  const auto first = view_->puppet_cache->at(kRace);
  ASSERT_NE(first, nullptr);
  (*view_->puppet_cache)[kOtherRace] = nullptr;
  // Three states in one call: kRace is filled and stays, kOtherRace was set to null just above and
  // is made now, and the last race has no record.
  view_->preload_puppets({kRace, kOtherRace, 0x21000999});
  EXPECT_EQ(view_->puppet_cache->at(kRace), first) << "an existing entry stays";
  EXPECT_NE(view_->puppet_cache->at(kOtherRace), nullptr);
  // at() throws for a missing key, so this also shows that a race without record leaves an empty
  // entry behind.
  EXPECT_EQ(view_->puppet_cache->at(0x21000999), nullptr);
}

// The cache lives as long as some holder keeps it. The final check needs both lists cleared and no
// other holder left alive, because the global look-up itself must not keep the cache.
TEST(ActorLoadCache, EveryHolderSharesTheOneLiveCache) {
  std::vector<std::shared_ptr<void>> first;
  std::vector<std::shared_ptr<void>> second;
  velkor::Interface::keep_puppet_load_cache(first);
  velkor::Interface::keep_puppet_load_cache(second);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], second[0]);
  EXPECT_EQ(velkor::puppet::get_load_accelerator(), first[0]);
  first.clear();
  second.clear();
  EXPECT_EQ(velkor::puppet::get_load_accelerator(), nullptr);
}

}  // namespace
