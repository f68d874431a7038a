// The unit wait: it holds the unit's commands, and what is chained after them, until a watched
// object has gone, whether game time runs or not.
#include <memory>

#include "interface/command/actor_selection.h"
#include "interface/speech/unit_wait.h"
#include "scene/driver/driver.h"
#include "tests/interface/fade/fade_fixture.h"

namespace {

using velkor::Interface::is_actor_t;
using velkor::Interface::unit_wait_t;

class SpeechUnitWaitTest : public fade_test::FadeFixture {
 protected:
  std::shared_ptr<velkor::driver::node_t> Wait(std::int32_t unit, std::weak_ptr<const void> watched) {
    return view_->second->push(std::make_shared<unit_wait_t>(view_.get(), unit, std::move(watched)));
  }
};

TEST_F(SpeechUnitWaitTest, AWatchedObjectAlreadyGoneEndsTheWaitInItsFirstFrameEvenWhileTimeStands) {
  Add(0x20000001);
  const auto wait = Wait(0x20000001, std::weak_ptr<const void>());
  EXPECT_FALSE(wait->finished);
  Frame(0.0, false);
  EXPECT_TRUE(wait->finished);
}

TEST_F(SpeechUnitWaitTest, CommandsChainedAfterTheUnitWaitForTheWatchedObject) {
  Add(0x20000001);
  auto watched = std::make_shared<int>(0);
  // The join watches the wait expire: the queue holds the only reference.
  const std::weak_ptr<velkor::driver::node_t> wait = Wait(0x20000001, watched);
  const auto after = view_->second->join_if(is_actor_t(0x20000001));
  Frames(3, 0.1);
  EXPECT_FALSE(wait.expired());
  EXPECT_FALSE(after->finished);

  watched.reset();
  Frame(0.0, false);
  EXPECT_TRUE(wait.expired());
  Frame(0.0, false);
  EXPECT_TRUE(after->finished);
}

TEST_F(SpeechUnitWaitTest, AUnitWithoutActorDoesNotWait) {
  auto watched = std::make_shared<int>(0);
  EXPECT_TRUE(Wait(0x20000009, watched)->finished);
}

}  // namespace
