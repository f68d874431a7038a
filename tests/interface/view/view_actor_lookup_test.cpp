// The view state's lookups of units with actors: the two-entry cache of find_actor, and the
// informer of a live actor or of the residuum an erased one left.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "interface/view/view_facade.h"
#include "tests/interface/actor/actor_fixture.h"

namespace {

using velkor::Interface::action_informer_t;

class ViewActorLookup : public actor_test::ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    Write({actor_test::SpriteRecord(actor_test::kRace)});
  }
  std::int32_t entry(int i) const { return view_->cache[i].id; }
  void clear_cache() {
    for (auto& cached : view_->cache) cached = {};
  }
};

TEST_F(ViewActorLookup, TheCacheKeepsTheLastTwoUnitsFoundMostRecentFirst) {
  for (std::int32_t unit : {1, 2, 3}) ASSERT_NE(Add(unit), nullptr) << unit;
  clear_cache();

  struct Step {
    std::int32_t find;
    std::int32_t entry0;
    std::int32_t entry1;
  };
  const Step steps[] = {
      {1, 1, 0},  // a miss with an empty entry 0 leaves entry 1 alone
      {2, 2, 1},  // a miss moves entry 0 to entry 1
      {2, 2, 1},  // an entry-0 hit changes nothing
      {1, 1, 2},  // an entry-1 hit swaps
      {3, 3, 1},
      {0, 3, 1},  // id 0 touches nothing
      {9, 3, 1},  // an unknown unit touches nothing
  };
  for (const Step& step : steps) {
    const auto found = view_->find_actor(step.find);
    EXPECT_EQ(found, step.find == 9 || step.find == 0 ? nullptr : view_->actors.at(step.find)) << step.find;
    EXPECT_EQ(entry(0), step.entry0) << step.find;
    EXPECT_EQ(entry(1), step.entry1) << step.find;
  }
}

TEST_F(ViewActorLookup, ACachedActorThatDiedIsLookedUpAgain) {
  std::weak_ptr<actor_test::actor_t> dead = Add(2);
  view_->erase_actor(2);
  ASSERT_TRUE(dead.expired());
  const auto live = Add(1);
  ASSERT_NE(live, nullptr);
  view_->cache[0] = {1, dead};
  view_->cache[1] = {1, dead};
  EXPECT_EQ(view_->find_actor(1), live);
  EXPECT_EQ(view_->cache[0].actor.lock(), live);
  EXPECT_EQ(view_->cache[1].id, 1) << "the dead entry moved on, to be overwritten by the next miss";
}

TEST_F(ViewActorLookup, TheInformerIsTheLiveActorElseTheResiduumElseNothing) {
  auto actor = Add(5);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(view_->find_informer(5), static_cast<action_informer_t*>(actor.get()));
  EXPECT_EQ(view_->find_informer(0), nullptr);
  EXPECT_EQ(view_->find_informer(6), nullptr);

  const D3DXVECTOR3 point = actor->display_point();
  view_->erase_actor(5);
  EXPECT_EQ(view_->find_informer(5), nullptr) << "erased but held: the residuum comes when it dies";
  std::weak_ptr<actor_test::actor_t> gone = actor;
  actor.reset();
  ASSERT_TRUE(gone.expired());
  action_informer_t* residuum = view_->find_informer(5);
  ASSERT_NE(residuum, nullptr);
  EXPECT_EQ(residuum->display_point(), point);
}

TEST_F(ViewActorLookup, ResettingTheMoveCarryZeroesEveryActorsRunTimeWhenReached) {
  velkor::Interface::view_facade_t facade({core_.get(), host_.get(), nullptr, nullptr}, *core_->advancers);
  for (std::int32_t unit : {1, 2}) facade.view->add_actor(Init(unit, actor_test::kRace, 3, 2))->run_time = 0.25;
  const auto command = facade.reset_move_carry();
  EXPECT_EQ(facade.view->actors.at(1)->run_time, 0.25);
  facade.second_driver().push(command);
  for (std::int32_t unit : {1, 2}) EXPECT_EQ(facade.view->actors.at(unit)->run_time, 0.0) << unit;
}

}  // namespace
