// The list filters and point tests of the NPC turns: the marked-attack and rectangle searches,
// the two-cursor partition, the straight-line test, the hidden-unit removal with its closed
// cells, the group filters, the id lookups and the two point tests.
#include "battle/npc/list_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/battle/logic/rules_fixture.h"

namespace npc_list_filters_test {

using namespace velkor::battle;
using velkor::info::masterinf_t;
using velkor::info::skill_ref_t;

// Checks the list helpers either on literal rectangles, numbers and pairs, or on effect records
// and placed units that the fixture supplies. Searches are expected to answer with the end
// iterator when nothing fits. Filters edit the passed list in place, so a test that reuses a list
// copies it again before the next filter. The helpers treat null units differently: the
// straight-line filter drops them, while the hidden-unit removal leaves them where they are.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class NpcListFiltersTest : public rules_test::RulesTest {};

TEST_F(NpcListFiltersTest, TheMarkedAttackIsUsableAndAttackLike) {
  auto usable = rules_test::Effect(0x10000601, 2, 0, 0x20);
  auto attack_only = rules_test::Effect(0x10000602, 2, 0, 0x80);
  auto substitute = rules_test::Effect(0x10000603, 2, 0, 0x20);
  // With 0x20 alone this effect would be like the first one, which is not attack-like. The 0x40 in
  // flags_80 is what makes it count as an attack although 0x80 is missing.
  substitute.flags_80 = 0x40;
  auto standard = rules_test::Effect(0x10000604, 2, 0, 0x20 | 0x80);
  Write<velkor::info::skillinf_t>("btSkill", {usable, attack_only, substitute, standard});
  Start();
  EXPECT_FALSE(npc::is_attack_like(usable));
  EXPECT_TRUE(npc::is_attack_like(attack_only));
  EXPECT_TRUE(npc::is_attack_like(substitute));

  // 0x10000699 was not written to the table above, so its lookup finds no record and the search
  // has to pass over it.
  masterinf_t::entry_t entries[] = {{0x10000601, 0, 0, 0.0f},
                                    {0x10000602, 0, 0, 0.0f},
                                    {0x10000699, 0, 0, 0.0f},
                                    {0x10000603, 0, 0, 0.0f},
                                    {0x10000604, 0, 0, 0.0f}};
  // The first candidate has no entry at all, so the search must test the pointer before it reads a
  // skill id. Both 0x10000603 and 0x10000604 carry what is needed, and the earlier one has to win.
  npc::candidates_t candidates = {{nullptr, 0, true},     {&entries[0], 0, true}, {&entries[1], 0, true},
                                  {&entries[2], 0, true}, {&entries[3], 0, true}, {&entries[4], 0, true}};
  auto found = npc::find_marked_attack(candidates);
  ASSERT_NE(found, candidates.end());
  EXPECT_EQ(found->entry->skill_id, 0x10000603);
  // Leaves the null entry, 0x10000601, 0x10000602 and 0x10000699. The iterator found above pointed
  // at index 4, which this removes, so it must not be used afterwards.
  candidates.resize(4);
  EXPECT_EQ(npc::find_marked_attack(candidates), candidates.end()) << "no record, or not both bits";
}

TEST(NpcListFilters, TheOverlappingRectangleIsTheFirstNotDisjointOnEitherAxis) {
  const grid_rect_t area{2, 2, 4, 4};
  // Upper bounds are exclusive. The first rectangle starts at x 4 where the area ends, the second
  // meets it only at the corner 2,2, and the third starts at z 4. The fourth covers cell 3,3 and
  // is the answer, ahead of the fifth, which encloses the whole area.
  const std::vector<grid_rect_t> rects = {
      {4, 2, 6, 4}, {0, 0, 2, 2}, {2, 4, 4, 5}, {3, 3, 9, 9}, {1, 1, 5, 5}};
  auto found = npc::find_overlapping_rect(rects, area);
  ASSERT_NE(found, rects.end());
  EXPECT_EQ(found - rects.begin(), 3) << "rectangles that only share an edge do not overlap";
  const std::vector<grid_rect_t> edges(rects.begin(), rects.begin() + 3);
  EXPECT_EQ(npc::find_overlapping_rect(edges, area), edges.end());
}

TEST(NpcListFilters, TheTwoCursorPartitionSwapsFromTheBack) {
  struct Case {
    std::vector<std::int32_t> before;
    std::int32_t facing;
    std::vector<std::int32_t> after;
  };
  // Only the facing direction moves: in the first case the 2 trades places with the leading 3, and
  // the rest keep their positions. A facing that already leads, one that is not in the list and an
  // empty list change nothing.
  const std::vector<Case> cases = {
      {{3, 0, 5, 2, 7}, 2, {2, 0, 5, 3, 7}},
      {{2, 0, 5, 3, 7}, 2, {2, 0, 5, 3, 7}},
      {{3, 0, 5, 1, 7}, 2, {3, 0, 5, 1, 7}},
      {{}, 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> directions = c.before;
    npc::move_facing_first(directions, c.facing);
    EXPECT_EQ(directions, c.after);
  }
  std::vector<int> values = {1, 2, 3, 4, 5, 6};
  const auto split =
      npc::two_cursor_partition(values.begin(), values.end(), [](int v) { return v % 2 == 0; });
  // The order inside the halves is not kept. The front cursor stops at 1 and the back cursor at 6,
  // which swap; then 3 and 4 swap, giving 6 2 4 3 5 1. A stable partition would give 2 4 6 1 3 5
  // and fail here.
  EXPECT_EQ(values, (std::vector<int>{6, 2, 4, 3, 5, 1}));
  // The returned iterator is the first element that fails the predicate, here the 3 at index 3.
  EXPECT_EQ(split - values.begin(), 3);
}

TEST_F(NpcListFiltersTest, TheStraightLineTestKeepsTheUnitsInTheDirection) {
  Start();
  const float_point_t from = rect_center({2, 2, 3, 3});
  struct Case {
    grid_point_t cell;
    std::int32_t size;
    bool kept;
  };
  // Seen from the center of cell 2,2, direction 2 runs toward larger x. The unit at 5,3 is 3 cells
  // along and 1 aside and stays, while 4,4 is 2 and 2, a diagonal, and goes. Size matters too: the
  // size 2 unit at 3,0 has its center 1.5 along and 1.5 aside, and the size 3 unit at 4,1 has its
  // center exactly on the line.
  const std::vector<Case> cases = {
      {{5, 2}, 1, true},  {{5, 3}, 1, true},  {{4, 4}, 1, false},
      {{2, 2}, 1, false}, {{3, 0}, 2, false}, {{4, 1}, 3, true},
  };
  std::vector<std::shared_ptr<unit::unit_t>> units;
  std::vector<std::shared_ptr<unit::unit_t>> expected;
  for (const Case& c : cases) {
    auto unit = Place(c.cell, 0x0100, c.size);
    EXPECT_EQ(npc::in_straight_line(from, 2, *unit), c.kept) << c.cell.x << "," << c.cell.z;
    units.push_back(unit);
    if (c.kept) expected.push_back(unit);
  }
  // The expected list has no null, so the filter must drop this entry without testing it as a
  // unit.
  units.push_back(nullptr);
  npc::keep_in_straight_line(units, from, 2);
  EXPECT_EQ(units, expected);
}

TEST_F(NpcListFiltersTest, HiddenUnitsLeaveTheListAndTheirAreasCountWithBothUpperBounds) {
  Start();
  auto hidden = Place({1, 1}, 0x0100, 2);
  auto shown = Place({4, 0}, 0x0100);
  auto hidden_too = Place({5, 3}, 0x0100);
  std::vector<std::shared_ptr<unit::unit_t>> units = {hidden, nullptr, shown, hidden_too};
  npc::cell_set_t cells;
  // The predicate answers true for a unit that is hidden. It takes a reference, so a null entry
  // can't be handed to it and simply stays in the list.
  npc::remove_hidden_units(
      units, [&](const unit::unit_t& unit) { return &unit != shown.get(); }, cells);
  EXPECT_EQ(units, (std::vector<std::shared_ptr<unit::unit_t>>{nullptr, shown}));
  npc::cell_set_t expected;
  // The size 2 unit covers cells 1 to 2 on both axes, but its upper bound 3 is counted as well, so
  // 9 cells are closed instead of 4.
  for (std::int32_t z = 1; z <= 3; ++z)
    for (std::int32_t x = 1; x <= 3; ++x) expected.insert({x, z});
  // By the same rule a single-cell unit closes 4 cells, including those at z 4.
  for (grid_point_t cell : {grid_point_t{5, 3}, grid_point_t{6, 3}, grid_point_t{5, 4}, grid_point_t{6, 4}})
    expected.insert(cell);
  EXPECT_EQ(cells, expected);
}

// Carries just the fields that the group filters and this test read, so the filters have to work
// on a group type of the caller's own.
struct Group {
  std::int32_t dir;
  std::int32_t useful_count;
  std::vector<int> hit_units;
};

std::vector<std::int32_t> Dirs(const std::vector<Group>& groups) {
  std::vector<std::int32_t> dirs;
  for (const Group& group : groups) dirs.push_back(group.dir);
  return dirs;
}

TEST(NpcListFilters, GroupFiltersKeepTheOrderOfWhatTheyKeep) {
  // Counts and hit lists disagree on purpose: group 4 has a count of 5 but no hits, and group 2
  // has hits but a count of -1. A filter that read the wrong field would keep the wrong groups.
  const std::vector<Group> groups = {{0, 0, {}}, {1, 2, {7}}, {2, -1, {7, 8}}, {3, 1, {7, 8, 9}}, {4, 5, {}}};
  std::vector<Group> kept = groups;
  npc::keep_positive_counts(kept);
  EXPECT_EQ(Dirs(kept), (std::vector<std::int32_t>{1, 3, 4}));
  kept = groups;
  npc::keep_non_empty(kept);
  EXPECT_EQ(Dirs(kept), (std::vector<std::int32_t>{1, 2, 3}));
  kept = groups;
  EXPECT_EQ(npc::find_non_empty(kept)->dir, 1);
  // Compares the number of hit units with the bound, inclusively: group 2 with exactly 2 stays,
  // group 1 with a single one goes.
  npc::keep_at_least(kept, 2);
  EXPECT_EQ(Dirs(kept), (std::vector<std::int32_t>{2, 3}));
  std::vector<Group> none = {{0, 1, {}}};
  EXPECT_EQ(npc::find_non_empty(none), none.end());
}

TEST(NpcListFilters, IdLookupsFindTheFirstPairAndDropSortedIds) {
  std::vector<std::pair<std::int32_t, std::string>> pairs = {{4, "a"}, {9, "b"}, {4, "c"}};
  EXPECT_EQ(npc::find_by_id(pairs, 4)->second, "a");
  EXPECT_EQ(npc::find_by_id(pairs, 5), pairs.end());

  std::vector<std::pair<std::int32_t, std::shared_ptr<int>>> entries;
  for (std::int32_t id : {8, 3, 5, 1, 3}) entries.emplace_back(id, std::make_shared<int>(id));
  // The ids are passed in ascending order, the entries in none. Both entries with id 3 go, the 7
  // matches nothing, and 8 and 5 keep their order.
  npc::drop_listed_ids(entries, {1, 3, 7});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, 8);
  EXPECT_EQ(entries[1].first, 5);
}

TEST(NpcListFilters, PointTestsAllowOneCellAroundAndSurviveExtremeCoordinates) {
  struct Case {
    grid_point_t point;
    grid_rect_t rect;
    bool touches;
  };
  // A point touches from one cell before the lower bound up to the exclusive upper bound itself:
  // for 2 to 4 that is 1 to 4. The last two cases sit at the integer limits, where adding 1 to the
  // upper bound or taking 1 from the lower one would overflow.
  const std::vector<Case> rect_cases = {
      {{1, 1}, {2, 2, 4, 4}, true},       {{4, 4}, {2, 2, 4, 4}, true},       {{5, 4}, {2, 2, 4, 4}, false},
      {{0, 3}, {2, 2, 4, 4}, false},      {{3, 5}, {2, 2, 4, 4}, false},      {{3, 3}, {2, 2, 4, 4}, true},
      {{kMax, 0}, {0, 0, kMax, 1}, true}, {{kMin, 0}, {kMin, 0, 0, 1}, true},
  };
  for (const Case& c : rect_cases)
    EXPECT_EQ(npc::touches_rect(c.point, c.rect), c.touches) << c.point.x << "," << c.point.z;

  struct Pair {
    grid_point_t a;
    grid_point_t b;
    bool adjacent;
  };
  // A cell is adjacent to itself and to its diagonal neighbors. In the last pair a 32-bit
  // difference would wrap around to 1 and make the two farthest cells look like neighbors.
  for (const Pair& c : {Pair{{0, 0}, {1, 1}, true}, Pair{{0, 0}, {0, 0}, true}, Pair{{0, 0}, {2, 0}, false},
                        Pair{{3, 3}, {2, 5}, false}, Pair{{kMin, 0}, {kMax, 0}, false}})
    EXPECT_EQ(npc::adjacent(c.a, c.b), c.adjacent) << c.a.x << " " << c.b.x;
}

}  // namespace npc_list_filters_test
