#include "battle/core/unit_places.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "tests/battle/test_unit.h"

namespace {

using velkor::battle::grid_point_t;
using velkor::battle::grid_rect_t;
using velkor::battle::unit_place_t;
using velkor::battle::unit_places_t;

class UnitPlacesTest : public ::testing::Test {
 protected:
  UnitPlacesTest() : info_(battle_test::UnitInfo(0x21000100)) {}

  std::shared_ptr<battle_test::TestUnit> Add(const grid_rect_t& area) {
    auto unit = battle_test::MakeUnit(nullptr, info_, {area.x0, area.z0}, counter_);
    unit->area = area;
    units_[unit->serial] = unit;
    return unit;
  }
  static bool Overlaps(const grid_rect_t& area, grid_point_t low, grid_point_t high) {
    return area.x0 <= high.x && low.x < area.x1 && area.z0 <= high.z && low.z < area.z1;
  }
  // What a walk over the map finds on the rectangle, in the map's order.
  std::vector<const velkor::battle::unit::unit_t*> Walked(grid_point_t low, grid_point_t high) const {
    std::vector<const velkor::battle::unit::unit_t*> found;
    for (const auto& [serial, unit] : units_)
      if (Overlaps(unit->area, low, high)) found.push_back(unit.get());
    return found;
  }
  std::vector<const velkor::battle::unit::unit_t*> Listed(grid_point_t low, grid_point_t high) {
    std::vector<const velkor::battle::unit::unit_t*> found;
    for (const unit_place_t& place : places_.places_around(low, high))
      if (Overlaps(place.area, low, high)) found.push_back(place.unit->get());
    return found;
  }

  void Begin(const grid_rect_t& around) { places_.begin(units_, entries_.of(units_), around); }

  velkor::info::unitinf_t info_;
  std::int32_t counter_ = 1;
  unit_places_t::unit_map_t units_;
  velkor::battle::unit_entries_t entries_;
  unit_places_t places_;
};

// The near list stands for the map only inside its bounds: a rectangle reaching their edge or
// past it must still find the units there.
TEST_F(UnitPlacesTest, EveryRectangleFindsWhatAWalkOverTheMapFinds) {
  Add({5, 5, 6, 6});
  Add({9, 5, 10, 6});    // the last column inside the bounds
  Add({10, 5, 11, 6});   // the first column outside
  Add({0, 0, 2, 2});     // two cells wide, reaching in over the corner
  Add({30, 30, 31, 31});
  Begin({1, 1, 10, 10});

  struct rectangle_t {
    grid_point_t low;
    grid_point_t high;
  };
  for (const rectangle_t& r : {rectangle_t{{5, 5}, {5, 5}}, rectangle_t{{4, 4}, {9, 6}}, rectangle_t{{9, 5}, {10, 5}},
                               rectangle_t{{10, 5}, {10, 5}}, rectangle_t{{1, 1}, {1, 1}}, rectangle_t{{0, 0}, {0, 0}},
                               rectangle_t{{0, 0}, {40, 40}}, rectangle_t{{4, 4}, {4, 4}}}) {
    SCOPED_TRACE(testing::Message() << r.low.x << ',' << r.low.z << " .. " << r.high.x << ',' << r.high.z);
    EXPECT_EQ(Listed(r.low, r.high), Walked(r.low, r.high));
  }
  EXPECT_TRUE(places_.matches(units_));
  places_.end();
}

// A kept list is the walk's list less the units the test refuses, taken once per run, asker and
// key: a list kept past its run, or shared between two askers or keys, answers for the wrong
// units.
TEST_F(UnitPlacesTest, AKeptListIsTestedOncePerRunAskerAndKey) {
  auto near = Add({5, 5, 6, 6});
  auto refused = Add({6, 5, 7, 6});
  auto far = Add({30, 30, 31, 31});
  std::vector<const velkor::battle::unit::unit_t*> tested;
  const velkor::battle::unit::unit_t* refuse = refused.get();
  const auto keep = [&](const velkor::battle::unit::unit_t& unit) {
    tested.push_back(&unit);
    return &unit != refuse;
  };
  const auto kept = [&](grid_point_t low, grid_point_t high, const void* asker, std::size_t key) {
    std::vector<const velkor::battle::unit::unit_t*> found;
    for (const unit_place_t& place : places_.kept_places_around(low, high, asker, key, keep))
      if (Overlaps(place.area, low, high)) found.push_back(place.unit->get());
    return found;
  };
  using list_t = std::vector<const velkor::battle::unit::unit_t*>;
  const int asker_a = 1;
  const int asker_b = 2;

  Begin({1, 1, 10, 10});
  EXPECT_EQ(kept({5, 5}, {6, 5}, &asker_a, 0), list_t{near.get()});
  EXPECT_EQ(tested, (list_t{near.get(), refused.get()}));
  tested.clear();
  EXPECT_EQ(kept({4, 4}, {7, 6}, &asker_a, 0), list_t{near.get()});
  EXPECT_TRUE(tested.empty());
  // Past the near bounds the whole map's list is kept apart.
  EXPECT_EQ(kept({5, 5}, {30, 30}, &asker_a, 0), (list_t{near.get(), far.get()}));
  EXPECT_EQ(tested.size(), 3u);
  tested.clear();
  refuse = near.get();
  EXPECT_EQ(kept({5, 5}, {6, 5}, &asker_a, 0), list_t{near.get()});
  EXPECT_EQ(kept({5, 5}, {6, 5}, &asker_a, 1), list_t{refused.get()});
  EXPECT_EQ(kept({5, 5}, {6, 5}, &asker_a, unit_places_t::kKeptKeys), list_t{refused.get()});
  EXPECT_EQ(kept({5, 5}, {6, 5}, &asker_b, 0), list_t{refused.get()});
  places_.end();

  tested.clear();
  refuse = far.get();
  Begin({1, 1, 10, 10});
  EXPECT_EQ(kept({5, 5}, {6, 5}, &asker_b, 0), (list_t{near.get(), refused.get()}));
  EXPECT_EQ(tested.size(), 2u);
  places_.end();
}

TEST_F(UnitPlacesTest, TheListsNoLongerMatchOnceAUnitMovesComesOrGoes) {
  auto near = Add({5, 5, 6, 6});
  auto far = Add({30, 30, 31, 31});
  Begin({1, 1, 10, 10});
  EXPECT_TRUE(places_.matches(units_));

  near->area = {6, 5, 7, 6};
  EXPECT_FALSE(places_.matches(units_));
  near->area = {5, 5, 6, 6};
  // A far unit that moves into the near bounds is missing from the near list.
  far->area = {8, 8, 9, 9};
  EXPECT_FALSE(places_.matches(units_));
  far->area = {30, 30, 31, 31};
  EXPECT_TRUE(places_.matches(units_));

  auto extra = Add({3, 3, 4, 4});
  EXPECT_FALSE(places_.matches(units_));
  units_.erase(extra->serial);
  units_.erase(near->serial);
  EXPECT_FALSE(places_.matches(units_));
  places_.end();
}

}  // namespace
