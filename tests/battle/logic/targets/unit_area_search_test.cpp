// The placement search's exchange rule and the point searches over the unit map.
#include "battle/logic/targets/unit_area_search.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/unit/controllers.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

// Each test sets system_ from Start() before it places units or calls Blocking, which searches
// that system's whole unit map.
class UnitAreaSearchTest : public rules_test::RulesTest {
 protected:
  // Turns the end iterator into null, so that a test can compare the result with a unit directly.
  std::shared_ptr<unit::unit_t> Blocking(const unit::unit_t& self, grid_rect_t rect) {
    const auto found = logic::find_blocking_unit(system_->units.begin(), system_->units.end(), self, rect);
    return found != system_->units.end() ? found->second : nullptr;
  }

  // Null until a test starts its battle; Blocking dereferences it unchecked.
  system_t* system_ = nullptr;
};

TEST_F(UnitAreaSearchTest, ACompanionStillToComeLetsThePlayerSideThrough) {
  system_ = &Start();
  auto player = Place({0, 0}, 0x0001);
  auto early = Companion({3, 0}, 1);
  auto late = Companion({3, 2}, 2);
  const grid_rect_t at_early{3, 0, 4, 1};
  EXPECT_EQ(Blocking(*player, at_early), nullptr) << "the player's key {-1} comes before every companion";
  EXPECT_EQ(Blocking(*late, at_early), early) << "a companion earlier in the order blocks a later one";
  // The pair the other way round: the second companion is still to come for the first, so it gives
  // way.
  EXPECT_EQ(Blocking(*early, {3, 2, 4, 3}), nullptr);

  struct case_t {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<case_t> cases = {
      {"moved", [&] { early->get_controller().moved = true; }},
      {"acted", [&] { early->ai->acted = true; }},
      {"hugged", [&] { early->hug = std::make_shared<unit::hug_t>(); }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a companion that has done nothing, so that only the one change can
    // make it block. get_controller() has to follow the reset, because the "acted" case writes
    // through early->ai.
    early->ai = nullptr;
    early->hug = nullptr;
    early->get_controller();
    c.change();
    EXPECT_EQ(Blocking(*player, at_early), early);
  }
}

TEST_F(UnitAreaSearchTest, EnemiesAlwaysBlockAndEdgesDoNotOverlap) {
  system_ = &Start();
  auto player = Place({0, 0}, 0x0001);
  // Size 2 at (3, 1) covers {3, 1, 5, 3}. The first query lies inside it, while the next two share
  // only the edge x = 3 or x = 5, which the half-open rectangles do not count as overlap.
  auto enemy = Place({3, 1}, 0x0100, 2);
  EXPECT_EQ(Blocking(*player, {4, 2, 5, 3}), enemy);
  EXPECT_EQ(Blocking(*player, {1, 1, 3, 3}), nullptr) << "touching the left edge";
  EXPECT_EQ(Blocking(*player, {5, 1, 6, 3}), nullptr) << "touching the right edge";
  EXPECT_EQ(Blocking(*enemy, {3, 1, 5, 3}), nullptr) << "a unit never blocks itself";
}

TEST_F(UnitAreaSearchTest, PointSearchesTakeTheFirstAcceptedUnitNearTheUser) {
  system_ = &Start();
  auto user = Place({0, 0});
  auto near = Place({2, 0});
  auto far = Place({4, 0});
  const auto& units = system_->units;
  auto not_user = [&](const unit::unit_t& unit) { return &unit != user.get(); };
  // Both `near` and `far` pass the test; the search stops at the first in map order.
  EXPECT_EQ(logic::find_unit_at_point(units.begin(), units.end(), not_user)->second, near);
  EXPECT_EQ(
      logic::find_unit_at_point_with_margin(units.begin(), units.end(), not_user, user->area, 2)->second,
      near);
  EXPECT_EQ(logic::find_unit_at_point_with_margin(units.begin(), units.end(), not_user, user->area, -3),
            units.end())
      << "a negative margin counts as 0";
  // The user's area {0, 0, 1, 1} is widened by the margin. With 3 it ends at x = 4, where `far`
  // begins, and they only touch; with 4 it ends at 5 and overlaps.
  auto only_far = [&](const unit::unit_t& unit) { return &unit == far.get(); };
  EXPECT_EQ(logic::find_unit_at_point_with_margin(units.begin(), units.end(), only_far, user->area, 3),
            units.end());
  EXPECT_EQ(
      logic::find_unit_at_point_with_margin(units.begin(), units.end(), only_far, user->area, 4)->second,
      far);
}

}  // namespace
