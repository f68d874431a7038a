// The recording view's actor commands: what each records, and the objects the commands hand over
// only when their queue reaches them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "battle/core/recording_view.h"
#include "scene/node/advancer.h"

namespace {

using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

constexpr std::int32_t kUnit = 0x20000003;

// Nothing holds the first queue, so each command is recorded at once under "A". Flags become 1 or
// 0, and an object is recorded only as present or not: the owner given to show gives 1.0, the
// empty weak pointer given to hide gives 0.0.
TEST(RecordingViewActorCommands, EachRecordsItsArgumentsInOrder) {
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  auto& queue = view.first_driver();
  const auto owner = std::make_shared<int>(1);
  view.show(queue, kUnit, owner, 0.5, true, 3);
  view.hide(queue, kUnit, std::weak_ptr<const void>(), false, 0.25, -1, 0.4);
  view.turn(queue, kUnit, 9, true, false);
  view.swap(queue, kUnit, true, {2.5f, 3.0f}, owner, 0.2);
  view.place_at(queue, kUnit, 1.5f, 2.5f, 60.0f);
  // The reply map is flattened to key and pair, so 33 appears twice: once as the argument and once
  // as the key.
  view.speak(queue, 10, 33, {{33, {11, 34}}});
  view.se_speak(queue, std::vector<velkor::sound::voice_t>{{10, 0, 5}}, {});
  // The 7 does not appear in the record; only the 12 after it does.
  view.modify_actor(queue, kUnit, 0x21000101, 2.0f, 0.5f, 7, 12);
  const std::vector<played_command_t> expected{
      {"A", "show", kUnit, {1.0, 0.5, 1.0, 3.0}, ""},
      {"A", "hide", kUnit, {0.0, 0.0, 0.25, -1.0, 0.4}, ""},
      {"A", "turn", kUnit, {9.0, 1.0, 0.0}, ""},
      {"A", "swap", kUnit, {1.0, 2.5, 3.0, 1.0, 0.2}, ""},
      {"A", "place_at", kUnit, {1.5, 2.5, 60.0}, ""},
      {"A", "speak", 0, {10.0, 33.0, 33.0, 11.0, 34.0}, ""},
      {"A", "se_speak", 0, {10.0, 0.0, 5.0, 0.0}, ""},
      {"A", "modify_actor", kUnit, {double(0x21000101), 2.0, 0.5, 12.0}, ""},
  };
  EXPECT_EQ(view.play_log, expected);
}

// The object is moved into the command, so the weak pointer shows who keeps it alive: first the
// waiting command, then the actor's attachments, and after the actors are cleared nobody.
TEST(RecordingViewActorCommands, AnAttachedObjectReachesTheActorWhenTheQueueDoes) {
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  view.add_actor("A", kUnit);
  auto wait = std::make_shared<velkor::driver::node_t>();
  view.first_driver().push(wait);
  auto object = std::make_shared<int>(5);
  std::weak_ptr<int> watch = object;
  view.attach(*wait, kUnit, std::move(object));
  EXPECT_TRUE(view.find_actor(kUnit)->attachments.empty());
  EXPECT_FALSE(watch.expired()) << "the command keeps it until then";
  wait->finish();
  ASSERT_EQ(view.find_actor(kUnit)->attachments.size(), 1u);
  view.actors.clear();
  EXPECT_TRUE(watch.expired());
}

// The wait itself is recorded only once it ends, which is why the log is still empty after both
// calls. Dropping the last owner is not enough; a frame must be advanced before the wait notices.
// The chained command is recorded under "after" instead of a queue letter.
TEST(RecordingViewActorCommands, AUnitWaitHoldsItsChainUntilTheWatchedObjectGoes) {
  velkor::advancer::container_t advancers;
  recording_view_t view(advancers);
  auto watched = std::make_shared<int>(1);
  const auto wait = view.unit_wait(view.first_driver(), kUnit, watched);
  view.dead(*wait, kUnit, true);
  EXPECT_TRUE(view.play_log.empty());
  watched.reset();
  velkor::inputter::state_t frame;
  frame.dt = frame.elapsed = 1.0 / 30.0;
  frame.running = true;
  advancers.advance_all(frame);
  ASSERT_EQ(view.play_log.size(), 2u);
  EXPECT_EQ(view.play_log[0].operation, "unit_wait");
  EXPECT_EQ(view.play_log[1], (played_command_t{"after", "dead", kUnit, {1.0}, ""}));
}

}  // namespace
