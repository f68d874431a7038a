// The speech orders played on the recording view: what the voice routine is handed, and when.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "tests/battle/act/play_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::sound::voice_t;

// Plays the two kinds of speech order on a view that keeps every voice list it is handed, so the
// tests can check the recorded commands and also who owns the list. One kind builds a fresh list
// from the cues stored in the order, the other passes on the shared list it holds. The view here
// is separate from the fixture's own, so the class has its own way to play on it and to read its
// log.
constexpr std::int32_t kUnit = 7;

// Keeps each voice list the view is handed, to look at it once its command ran.
class voice_list_view_t : public act_test::timed_view_t {
 public:
  using timed_view_t::timed_view_t;
  using timed_view_t::se_speak;
  command_t se_speak(where_t& where, std::shared_ptr<std::vector<voice_t>> cues,
                     velkor::Interface::follow_ups_t follow_ups) override {
    // The pointer is kept before it is moved into the base call, because a moved-from shared_ptr
    // is null. Only the pointer is copied, so the test sees the same list as the command.
    handed.push_back(cues);
    return timed_view_t::se_speak(where, std::move(cues), std::move(follow_ups));
  }
  // Sharing ownership keeps the lists alive after their commands are gone. Null pointers are kept
  // as well, so the size counts calls and not lists.
  std::vector<std::shared_ptr<std::vector<voice_t>>> handed;
};

class SpeechOrderTest : public act_test::PlayFixture {
 protected:
  voice_list_view_t voices{advancers};

  // Starts the orders, then runs 64 frames. The clock moves before the drivers so that work done
  // in a frame sees that frame's time, and both drivers are driven because work may sit on either
  // queue.
  void PlayOnVoices(const act::orders_t& orders) {
    act::play_orders(&voices, orders);
    for (int frame = 0; frame < 64; ++frame) {
      voices.now += act_test::kFrame;
      voices.first_driver().drive(act_test::kFrame);
      voices.second_driver().drive(act_test::kFrame);
    }
  }
  std::vector<velkor::Interface::played_command_t> VoiceLog(const std::string& operation) const {
    std::vector<velkor::Interface::played_command_t> out;
    for (const auto& command : voices.play_log)
      if (command.operation == operation) out.push_back(command);
    return out;
  }
};

// The HP upkeep's speech carried its cues but only its sound was played: the cues were never spoken.
TEST_F(SpeechOrderTest, ASoundWithVoiceCuesPlaysTheSoundAndSpeaksACopyOfEveryCue) {
  // The last two fields are how many sound and speech commands are expected. Several cues still
  // make one speech.
  struct Case {
    const char* name;
    bool sound;
    std::vector<voice_t> cues;
    std::size_t sounds, speeches;
  } cases[] = {
      {"sound and two cues", true, {{301, 0, 12}, {302, 0, 12}}, 1, 1},
      {"cues only", false, {{301, 0, 12}}, 0, 1},
      {"sound only", true, {}, 1, 0},
      {"neither", false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    voices.play_log.clear();
    voices.handed.clear();
    auto order = std::make_shared<act::se_speak_t>();
    order->target = kUnit;
    // Without a sound the pointer stays null, which is how the order says that it has none.
    if (c.sound) order->sound = std::make_shared<const std::string>("sc016");
    order->voices = c.cues;
    PlayOnVoices({order});
    EXPECT_EQ(VoiceLog("sound").size(), c.sounds);
    const auto spoken = VoiceLog("se_speak");
    ASSERT_EQ(spoken.size(), c.speeches);
    if (c.speeches == 0) continue;
    std::vector<double> numbers;
    // Each cue adds its three values and one 0 closes the whole list: the first case gives 301, 0,
    // 12, 302, 0, 12, 0.
    for (const voice_t& cue : c.cues) numbers.insert(numbers.end(), {double(cue.line), double(cue.sub), double(cue.group)});
    numbers.push_back(0.0);
    EXPECT_EQ(spoken[0].numbers, numbers);
    ASSERT_EQ(voices.handed.size(), 1u);
    // Emptying the order after it has played tells a copy from a shared list: a shared one would
    // now have size 0.
    order->voices.clear();
    ASSERT_NE(voices.handed[0], nullptr);
    EXPECT_EQ(voices.handed[0]->size(), c.cues.size()) << "the command keeps its own copy";
  }
}

TEST_F(SpeechOrderTest, ASpeechHandsItsOwnListSoALaterChangeIsSpoken) {
  auto order = std::make_shared<act::speak_t>();
  order->lines = std::make_shared<act::speak_t::lines_t>(act::speak_t::lines_t{{40, 0, 5}});
  PlayOnVoices({order});
  ASSERT_EQ(voices.handed.size(), 1u);
  // The pointers are compared, not the contents, so an equal copy would fail.
  EXPECT_EQ(voices.handed[0], order->lines) << "shared, not copied";

  auto silent = std::make_shared<act::speak_t>();
  PlayOnVoices({silent});
  // The first list is still in place, so the silent order's entry is at index 1. An order without
  // lines still reaches the view, with a null list.
  ASSERT_EQ(voices.handed.size(), 2u);
  EXPECT_EQ(voices.handed[1], nullptr);
}

}  // namespace
