// Keep-alive holders and the take-along runner.
#include <gtest/gtest.h>

#include <memory>

#include "scene/holder/holders.h"
#include "tests/scene/core_fixture.h"

namespace {

using scene_test::CoreTest;

// Feeds hand-made frames to holders and watches through weak pointers when the held objects are
// let go. A holder gives up its objects and leaves its owner list on a running frame, once its
// time is used up or its watched object is gone. The take-along runner instead lives in the core
// and prunes its holder on each step until that is empty.
velkor::inputter::state_t Frame(double elapsed, bool running = true) {
  velkor::inputter::state_t s;
  s.dt = elapsed;
  s.elapsed = elapsed;
  s.running = running;
  return s;
}

TEST(Holders, UnsellKeepsItsObjectsForItsTimeOnlyWhileTimeRuns) {
  velkor::suicider::owner_list_t owned;
  auto holder = std::make_shared<velkor::general::unsell_t>(0.5);
  auto object = std::make_shared<int>(1);
  std::weak_ptr<int> watch = object;
  // Moved in, so the holder has the only strong reference and watch tells when it lets go.
  holder->held.push_back(std::move(object));
  owned.attach(holder);
  holder->advance(Frame(0.2, false));
  EXPECT_DOUBLE_EQ(holder->remaining, 0.5);
  holder->advance(Frame(0.2));
  holder->advance(Frame(0.2));
  EXPECT_FALSE(watch.expired());
  // The paused frame took nothing; 0.5 less two frames of 0.2 leaves about 0.1, which this third
  // one uses up.
  holder->advance(Frame(0.2));
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(owned.empty());
}

TEST(Holders, WatcherReleasesOnTheFirstRunningAdvanceAfterTheWatchedObjectWent) {
  velkor::suicider::owner_list_t owned;
  auto watched = std::make_shared<int>(0);
  auto holder = std::make_shared<velkor::general::watcher_1_t>(watched);
  auto object = std::make_shared<int>(1);
  std::weak_ptr<int> watch = object;
  holder->held.push_back(std::move(object));
  owned.attach(holder);
  holder->advance(Frame(0.1));
  EXPECT_FALSE(watch.expired());
  watched.reset();
  // The watched object is already gone, but a paused frame does not release anything.
  holder->advance(Frame(0.1, false));
  EXPECT_FALSE(watch.expired());
  holder->advance(Frame(0.1));
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(owned.empty());
}

struct CountingHolder : velkor::core::TAKE_ALONG_HOLDER::holder_i {
  int left = 0;
  int prunes = 0;
  bool empty() override { return left == 0; }
  void prune() override {
    ++prunes;
    if (left > 0) --left;
  }
};

TEST_F(CoreTest, TakeAlongRunsUntilItsHolderIsEmpty) {
  prime();
  auto holder = std::make_shared<CountingHolder>();
  // Each step prunes once, 2 to 1 to 0, so the runner ends with the second step.
  holder->left = 2;
  std::weak_ptr<CountingHolder> watch = holder;
  auto runner = velkor::core::take_along(*core_, holder);
  holder.reset();
  EXPECT_TRUE(runner->alive());
  step(0.02);
  EXPECT_TRUE(runner->alive());
  step(0.02);
  EXPECT_FALSE(runner->alive());
  EXPECT_FALSE(watch.expired()) << "the caller's pointer still holds the runner and its holder";
  runner.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
