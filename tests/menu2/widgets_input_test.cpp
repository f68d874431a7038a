#include <gtest/gtest.h>

#include <algorithm>

#include "tests/menu2/widgets_fixture.h"

namespace menu2_test {
namespace {

using namespace menu2;

struct Seen {
  int id;
  uint32_t flags;  // the event bits only
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.id << ", 0x" << std::hex << s.flags << std::dec << "}";
}

// The events other than pointer moves.
std::vector<Seen> Keys(const RecordingWidget& w) {
  std::vector<Seen> seen;
  for (const SInputEvent& e : w.events) {
    if (e.id != INPUT_POINTER_MOVE) seen.push_back({e.id, e.flags & 0xFFFF0000u});
  }
  return seen;
}

class WidgetsInputTest : public WidgetsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WidgetsTest::SetUp());
    front = std::make_shared<RecordingWidget>(&log, "front");
    Frame();  // drawn once: from now on it is offered events
    front->events.clear();
  }
  void TearDown() override {
    front.reset();
    WidgetsTest::TearDown();
  }
  std::vector<std::string> log;
  std::shared_ptr<RecordingWidget> front;
};

TEST_F(WidgetsInputTest, HeldKeyPressesThenRepeatsUntilReleased) {
  PushKey(SDL_SCANCODE_DOWN, true);
  std::vector<int> repeat_frames;
  for (int k = 0; k < 10; ++k) {
    const size_t before = front->events.size();
    Frame(0.12);
    for (size_t i = before; i < front->events.size(); ++i) {
      if (front->events[i].flags & EVENT_REPEAT) repeat_frames.push_back(k);
    }
  }
  PushKey(SDL_SCANCODE_DOWN, false);
  Frame(0.12);
  // Pressed on frame 0; the 0.5 s delay has passed on frame 5 (0.6 s); from then on each
  // deadline is 0.04 s plus half the lateness after the last, so every 0.12 s frame repeats.
  std::vector<Seen> expected{{INPUT_DOWN, P}};
  for (int i = 0; i < 5; ++i) expected.push_back({INPUT_DOWN, R});
  expected.push_back({INPUT_DOWN, 0});
  EXPECT_EQ(Keys(*front), expected);
  EXPECT_EQ(repeat_frames, (std::vector<int>{5, 6, 7, 8, 9}));
}

TEST_F(WidgetsInputTest, RepeatDeadlineAddsHalfOfTheFrameLateness) {
  PushKey(SDL_SCANCODE_UP, true);
  Frame(0.01);  // press at t0; first repeat due at t0 + 0.5
  Frame(0.6);   // 0.1 s late: next due at t0 + 0.5 + 0.04 + 0.05
  const double t0 = platform::clock::ProcessClock().read() - 0.6;
  EXPECT_NEAR(Widgets().next_repeat[INPUT_UP], t0 + 0.59, 1e-6);
  Frame(0.08);  // now t0 + 0.68 >= t0 + 0.59: a repeat
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_UP, P}, {INPUT_UP, R}, {INPUT_UP, R}}));
  PushKey(SDL_SCANCODE_UP, false);
  Frame();
}

TEST_F(WidgetsInputTest, ConflictingPairsCancelEachOther) {
  PushKey(SDL_SCANCODE_LEFT, true);
  PushKey(SDL_SCANCODE_RIGHT, true);
  Frame();
  EXPECT_TRUE(Keys(*front).empty());
  PushKey(SDL_SCANCODE_RIGHT, false);
  Frame();
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_LEFT, P}}));
  PushKey(SDL_SCANCODE_LEFT, false);
  Frame();
}

TEST_F(WidgetsInputTest, EachWheelNotchIsAPressAndARelease) {
  PushWheel(1);
  Frame();
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_WHEEL_UP, P}, {INPUT_WHEEL_UP, 0}}));
  front->events.clear();
  PushWheel(1);
  Frame();
  PushWheel(-1);
  Frame();
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_WHEEL_UP, P},
                                             {INPUT_WHEEL_UP, 0},
                                             {INPUT_WHEEL_DOWN, P},
                                             {INPUT_WHEEL_DOWN, 0}}));
}

TEST_F(WidgetsInputTest, PointerLeavingTheWindowIsReportedOnce) {
  g_mouse = {100, 50};
  Frame();
  g_mouse = {static_cast<int>(0x80000000u), static_cast<int>(0x80000000u)};
  Frame();
  Frame();
  std::vector<std::pair<int, int>> moves;
  for (const SInputEvent& e : front->events) {
    if (e.id == INPUT_POINTER_MOVE) moves.push_back({e.x, e.y});
  }
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{100, 50}, {kNoPointer, kNoPointer}}));
}

TEST_F(WidgetsInputTest, OnlyTheFrontGroupDrawnLastFrameIsOfferedEvents) {
  auto newcomer = std::make_shared<RecordingWidget>(&log, "new");
  auto behind = std::make_shared<RecordingWidget>(&log, "behind");
  behind->group = 0;  // a group further back
  Widgets().NewGroup(newcomer.get());
  Widgets().NewGroup(front.get());
  newcomer->group = front->group;
  PushKey(SDL_SCANCODE_RETURN, true);
  Frame();  // newcomer was not drawn before this frame
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_DECIDE, P}}));
  EXPECT_TRUE(newcomer->events.empty());
  EXPECT_TRUE(behind->events.empty());
  PushKey(SDL_SCANCODE_RETURN, false);
  Frame();
  EXPECT_EQ(Keys(*newcomer), (std::vector<Seen>{{INPUT_DECIDE, 0}}));
  EXPECT_TRUE(behind->events.empty());
}

TEST_F(WidgetsInputTest, ConsumingStopsTheDispatchAndResultsChainOn) {
  auto second = std::make_shared<RecordingWidget>(&log, "second", RESULT_CAPTURED);
  second->drawn_serial = Widgets().previous_draw_serial;
  // `second` is listed first (made later, same group): it sees the event first.
  PushKey(SDL_SCANCODE_ESCAPE, true);
  Frame();
  ASSERT_EQ(Keys(*front).size(), 1u);
  EXPECT_EQ(front->previous_results.back(), RESULT_CAPTURED | RESULT_RECEIVED);
  second->answer = RESULT_CONSUMED;
  front->events.clear();
  PushKey(SDL_SCANCODE_ESCAPE, false);
  Frame();
  EXPECT_TRUE(Keys(*front).empty());
}

TEST_F(WidgetsInputTest, WidgetWithoutSharedOwnerIsNotOffered) {
  RecordingWidget loose(&log, "loose");
  loose.drawn_serial = Widgets().previous_draw_serial;
  PushKey(SDL_SCANCODE_RETURN, true);
  Frame();
  EXPECT_TRUE(loose.events.empty());
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_DECIDE, P}}));
  PushKey(SDL_SCANCODE_RETURN, false);
  Frame();
}

class LongCancelTest : public WidgetsInputTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WidgetsInputTest::SetUp());
    front->long_cancel = true;
    CWidget::AcquireLongCancel(holder, true);
    Frame();  // a frame without the hold arms it
    front->events.clear();
  }
  void TearDown() override {
    CWidget::AcquireLongCancel(holder, false);
    WidgetsInputTest::TearDown();
  }
  std::shared_ptr<CWidget::CLongCancel> holder;
};

TEST_F(LongCancelTest, TapIsDeliveredOnRelease) {
  PushKey(SDL_SCANCODE_ESCAPE, true);
  Frame();
  EXPECT_TRUE(Keys(*front).empty());
  PushKey(SDL_SCANCODE_ESCAPE, false);
  Frame();
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_CANCEL, P}}));
}

TEST_F(LongCancelTest, HoldingFiresOnceAtHalfASecond) {
  PushKey(SDL_SCANCODE_ESCAPE, true);
  Frame(0.1);
  for (int i = 0; i < 4; ++i) Frame(0.1);  // 0.4 s held
  EXPECT_TRUE(Keys(*front).empty());
  Frame(0.15);
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_CANCEL, P}}));
  for (int i = 0; i < 10; ++i) Frame(0.1);
  PushKey(SDL_SCANCODE_ESCAPE, false);
  Frame(0.1);
  Frame(0.1);
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_CANCEL, P}}));
}

TEST_F(LongCancelTest, HoldingTheSecondaryButtonClicksOnce) {
  PushButton(SDL_BUTTON_RIGHT, true);
  Frame(0.1);
  for (int i = 0; i < 4; ++i) Frame(0.1);
  // Not a cancel: the press itself is delivered at once (and repeats after the key delay).
  ASSERT_FALSE(Keys(*front).empty());
  EXPECT_EQ(Keys(*front).front(), (Seen{INPUT_RIGHT_CLICK, P}));
  front->events.clear();
  Frame(0.15);
  EXPECT_EQ(Keys(*front), (std::vector<Seen>{{INPUT_RIGHT_CLICK, P}, {INPUT_RIGHT_CLICK, 0}}));
  front->events.clear();
  for (int i = 0; i < 5; ++i) Frame(0.1);
  PushButton(SDL_BUTTON_RIGHT, false);
  Frame(0.1);
  EXPECT_TRUE(Keys(*front).empty());
}

TEST_F(LongCancelTest, DisarmedHoldNeverFires) {
  PushKey(SDL_SCANCODE_ESCAPE, true);
  Frame(0.1);
  CWidget::DisarmLongCancel();
  for (int i = 0; i < 10; ++i) Frame(0.1);
  PushKey(SDL_SCANCODE_ESCAPE, false);
  Frame(0.1);
  // No cancel press at the half-second mark, and the release is an ordinary one.
  const std::vector<Seen> keys = Keys(*front);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), Seen{INPUT_CANCEL, P}), 0);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), (Seen{INPUT_CANCEL, 0}));
}

// A cancel given at once on its press (no long cancel in front) is the hold's one cancel, though a
// widget that takes long cancels comes in front while the key is held: none at the half-second
// mark, none on the release.
TEST_F(LongCancelTest, ACancelGivenOnItsPressIsTheHoldsOnlyCancel) {
  for (const double held : {0.2, 1.0}) {
    SCOPED_TRACE(held);
    front->long_cancel = false;
    PushKey(SDL_SCANCODE_ESCAPE, true);
    Frame(0.1);
    front->long_cancel = true;
    for (double t = 0.1; t < held; t += 0.1) Frame(0.1);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Frame(0.1);
    Frame(0.1);
    const std::vector<Seen> keys = Keys(*front);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), Seen{INPUT_CANCEL, P}), 1);
    front->events.clear();
  }
}

}  // namespace
}  // namespace menu2_test
