// The running log strip's rows over time: entry, drift, fade, pins, holds and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/interface/hud/log_fixture.h"
#include "widget/font_text.h"

namespace {

// Writes lines to the strip, steps the core's advancers by hand and reads back each row's slot,
// timer and opacity. A row enters at slot 5, rests while its timer runs down from 2 seconds, then
// drifts towards slot 0, while the strip's own opacity is kept apart in bone.alpha. Frame times
// are multiples of 0.125, which binary floating point holds exactly, so slots can be compared with
// ==. The cockpit holds the strip weakly, so a test must fetch it again once an earlier strip may
// have ended.
class LogStripTest : public ::testing::Test, protected log_test::LogFixture {};

TEST_F(LogStripTest, SixLinesWithinTwoSecondsLeaveTheNewestFiveInRowsOneToFive) {
  // Six lines a quarter of a second apart take 1.5 seconds, less than the 2 second rest, so rows
  // move here only because newer lines push them.
  for (const char* text : {"one", "two", "three", "four", "five", "six"}) {
    Line(text);
    Pass(0.25);
  }
  const auto log = Log();
  ASSERT_TRUE(log);
  EXPECT_EQ(Slots(), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(log->lines().front().text->text(), "two") << "the oldest went when the sixth came";
  int texts = 0;
  log->children.call_each([&texts](velkor::draw::node_t&) { ++texts; });
  EXPECT_EQ(texts, 5) << "its text left the strip with it";
}

// The rows keep their text widgets: a line written over a full strip takes the widget of the row
// it pushes out, and a line written after rows faded takes a faded one. Each must show as a new
// row: its own text (or none), white, opaque, at the bottom row's anchor.
TEST_F(LogStripTest, RowsWrittenPastFiveAndAfterTheirFadeEachShowAsANewRowOnTheWidgetsKept) {
  const auto expectNewRow = [](const velkor::Interface::dynamic_log_t::line_t& line, const char* text) {
    EXPECT_EQ(line.slot, 5.0) << text;
    EXPECT_EQ(line.timer, 2.0) << text;
    EXPECT_EQ(line.text->text(), text);
    EXPECT_EQ(line.text->position(), D3DXVECTOR2(0.0f, 0.0f)) << text;
    EXPECT_EQ(line.text->alpha(), 1.0) << text;
    EXPECT_EQ(line.text->color(), 0xffffffffu) << text;
  };
  const char* texts[] = {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10", "l11", "l12"};
  std::vector<const velkor::widget::font_text_t*> widgets;
  for (const char* text : texts) {
    Line(text);
    ASSERT_TRUE(Log());
    expectNewRow(Log()->lines().back(), text);
    // Kept only as an address, to tell later which widgets were used again.
    widgets.push_back(Log()->lines().back().text.get());
    Pass(0.25);
  }
  const auto log = Log();
  ASSERT_EQ(Slots(), (std::vector<double>{1, 2, 3, 4, 5}));
  for (int i = 0; i < 5; ++i) {
    const auto& line = log->lines()[i];
    // With twelve lines written, rows 0 to 4 hold texts[7] to texts[11], which are l8 to l12.
    EXPECT_EQ(line.text->text(), texts[7 + i]) << "the newest five, oldest first";
    // Rows are 24 units apart, measured up from the bottom row: slot 5 gives 0 and slot 1 gives (1
    // - 5) * 24 = -96.
    EXPECT_EQ(line.text->position(), D3DXVECTOR2(0.0f, static_cast<float>((line.slot - 5) * 24))) << i;
  }
  int shown = 0;
  log->children.call_each([&shown](velkor::draw::node_t&) { ++shown; });
  EXPECT_EQ(shown, 5);
  // std::unique drops only equal neighbours, so the pointers are sorted first. The reduced list is
  // used again below to recognise a kept widget.
  std::sort(widgets.begin(), widgets.end());
  widgets.erase(std::unique(widgets.begin(), widgets.end()), widgets.end());
  EXPECT_EQ(widgets.size(), 5u) << "twelve lines on the five widgets of a full strip";

  // Two rows fade out in the band above the strip; the next two lines take their widgets.
  for (int frame = 0; frame < 400 && log->lines().size() > 3; ++frame) Frame(0.125);
  // The loop stops after 400 frames, 50 seconds, so if no rows fade the test fails here instead of
  // hanging.
  ASSERT_EQ(log->lines().size(), 3u);
  auto pin = std::make_shared<int>(0);
  Line("fresh");
  ASSERT_EQ(Log(), log);
  expectNewRow(log->lines().back(), "fresh");
  // Spaces alone get a row only because the pin is alive. This is the case in which a reused
  // widget could still show its former text.
  Line("   ", 1, pin);
  ASSERT_EQ(log->lines().size(), 5u);
  expectNewRow(log->lines().back(), "");
  EXPECT_EQ(log->lines()[3].text->text(), "fresh");
  EXPECT_EQ(std::count(widgets.begin(), widgets.end(), log->lines()[4].text.get()), 1)
      << "the pinned empty row is on a kept widget and shows no old text";
  shown = 0;
  log->children.call_each([&shown](velkor::draw::node_t&) { ++shown; });
  EXPECT_EQ(shown, 5) << "a faded row's widget left the strip until it was taken again";
}

TEST_F(LogStripTest, ANewLineShowsAtOnceInTheBottomRowWhileTheStripFadesIn) {
  Line("first");
  const auto log = Log();
  ASSERT_TRUE(log);
  EXPECT_EQ(Slots(), std::vector<double>{5});
  EXPECT_EQ(log->bone.alpha, 0.0);
  Frame(0.125);
  EXPECT_DOUBLE_EQ(log->bone.alpha, 0.625) << "five per second";
  Frame(0.125);
  // Two frames at five per second would give 1.25; the opacity stops at 1.
  EXPECT_DOUBLE_EQ(log->bone.alpha, 1.0);
}

TEST_F(LogStripTest, AfterTwoSecondsTheRowsDriftUpOneRowASecond) {
  Line("a");
  Line("b");
  // Fifteen frames of 0.125, one short of the 2 second rest.
  Pass(1.875);
  EXPECT_EQ(Slots(), (std::vector<double>{4, 5}));
  Pass(0.375);  // the rest ends in the first of these frames, which already moves
  // Three moving frames of 0.125 take 0.375 off each slot, and the rows keep their distance of
  // one.
  EXPECT_EQ(Slots(), (std::vector<double>{3.625, 4.625}));
  Pass(2.0);
  EXPECT_EQ(Slots(), (std::vector<double>{1.625, 2.625}));
}

TEST_F(LogStripTest, TheTopLineFadesOutInTheBandThenTheStripFollowsItsLastLineAndEnds) {
  Line("only");
  Pass(1.875);
  // Held weakly so that the test itself does not keep the strip alive while it checks that the
  // core does.
  const std::weak_ptr<velkor::Interface::dynamic_log_t> weak = Log();
  Pass(4.0);  // slots 5 to 1
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(Slots(), std::vector<double>{1});
  Pass(0.5);
  auto log = weak.lock();
  ASSERT_TRUE(log);
  EXPECT_DOUBLE_EQ(log->lines().front().slot, 0.5);
  // Above the top row a line's opacity equals its slot, so 0.5 here and 0.25 one quarter second
  // later.
  EXPECT_DOUBLE_EQ(log->lines().front().text->alpha(), 0.5);
  EXPECT_NEAR(log->bone.alpha, 1.0, 1e-12) << "twice the line's opacity, at most 1";
  Frame(0.25);
  EXPECT_DOUBLE_EQ(log->lines().front().text->alpha(), 0.25);
  EXPECT_DOUBLE_EQ(log->bone.alpha, 0.5) << "falls at 2 per second towards twice the line's opacity";
  // The line has 0.25 of a slot left, so it is gone after two of these four frames.
  Pass(0.5);
  EXPECT_TRUE(log->lines().empty());
  EXPECT_EQ(log->owner, nullptr) << "it removed itself from the core";
  const velkor::Interface::dynamic_log_t* ended = log.get();
  log.reset();
  EXPECT_TRUE(cockpit_->running_log.expired());
  Line("again");
  EXPECT_TRUE(Log() && Log().get() != ended) << "the next line makes a new strip";
}

TEST_F(LogStripTest, APinnedLineNeverDriftsAndTheLinesAfterItStayRightUnderIt) {
  auto pin = std::make_shared<int>(0);
  Line("pinned", 1, pin);
  Line("after");
  Pass(6.0);
  // The pinned row went to slot 4 when the second line came in and stays there, although 6 seconds
  // is three times the rest.
  EXPECT_EQ(Slots(), (std::vector<double>{4, 5}));
  pin.reset();
  // The rest has already run out under the pin, so all four frames move the rows, by 0.5 in total.
  Pass(0.5);
  EXPECT_EQ(Slots(), (std::vector<double>{3.5, 4.5}));
}

TEST_F(LogStripTest, AnEmptyTextKeepsARowOnlyWhileItsPinLives) {
  Line("   ");
  EXPECT_FALSE(Log()) << "spaces only, no pin: nothing";
  EXPECT_TRUE(cockpit_->history.empty());
  auto pin = std::make_shared<int>(0);
  // This text counts as empty too, so the row comes from the pin alone.
  Line("\x81\x40 ", 1, pin);
  ASSERT_TRUE(Log());
  EXPECT_EQ(Slots(), std::vector<double>{5});
  EXPECT_TRUE(cockpit_->history.empty()) << "an empty row writes no history";
}

TEST_F(LogStripTest, AHeldLogKeepsItsTimersAndFadesOutUntilReleased) {
  Line("held");
  Pass(0.25);
  const auto log = Log();
  auto hold = log->hold();
  EXPECT_EQ(log->hold(), hold) << "one token while it lives";
  // Longer than the whole rest, so a timer that ran on during the hold would show as a moved row.
  Pass(3.0);
  EXPECT_EQ(Slots(), std::vector<double>{5});
  EXPECT_EQ(log->bone.alpha, 0.0);
  hold.reset();
  Frame(0.125);
  EXPECT_DOUBLE_EQ(log->bone.alpha, 0.625);
  Pass(1.5);
  // The rest has used 0.25 before the hold and 0.125 + 1.5 after it, 1.875 of 2 seconds; the next
  // 0.25 goes past its end.
  EXPECT_EQ(Slots(), std::vector<double>{5}) << "the rest resumed where it stood";
  Pass(0.25);
  EXPECT_LT(Slots().at(0), 5.0);
}

TEST_F(LogStripTest, ALogMadeWhileLogsAreNotFreeIsHeldByTheCockpit) {
  cockpit_->logs_free = false;
  Line("frozen");
  ASSERT_EQ(cockpit_->hold_tokens.size(), 1u);
  EXPECT_TRUE(Log()->held());
  // The cockpit's token is what holds the strip, so dropping it releases the strip without a
  // frame.
  cockpit_->hold_tokens.clear();
  EXPECT_FALSE(Log()->held());
}

TEST_F(LogStripTest, TheSqueezeNarrowsAtOnceAndALogMadeDuringItStartsNarrow) {
  Line("wide");
  auto token = cockpit_->squeeze_log();
  EXPECT_TRUE(Log()->narrow());
  EXPECT_EQ(cockpit_->squeeze_log(), token);
  // Long enough for the rest and the five slots, so the strip ends while the squeeze token is
  // still held and the next one is made under it.
  Pass(8.0);
  ASSERT_FALSE(Log());
  Line("next");
  EXPECT_TRUE(Log()->narrow());
}

}  // namespace
