// The fading overlay widgets over the scenario: fade in and out, hiding at once, the one-frame
// threshold, the faster fade and the queue's walks.
#include "device/sprite/overlay_widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Exposes the two protected hooks to the tests: each opacity handed to apply_opacity is kept in
// order, and each draw is counted.
class counted_widget_t final : public overlay_widget_t {
 public:
  using overlay_widget_t::overlay_widget_t;
  int draws = 0;
  std::vector<double> applied;

 protected:
  void apply_opacity() override { applied.push_back(opacity); }
  void draw_overlay() override { ++draws; }
};

class OverlayWidgetsTest : public ::testing::Test {
 protected:
  // The queue is shared by the whole process, so it is emptied on both sides of a test to keep
  // widgets from leaking into the next one.
  void SetUp() override { OverlayWidgetQueue().clear(); }
  void TearDown() override { OverlayWidgetQueue().clear(); }

  // Hiding comes before the push. The other way round, the new widget would be told to fade out
  // together with the old ones.
  std::shared_ptr<counted_widget_t> Show(double fade_time) {
    HideOverlayWidgets(fade_time);
    auto widget = std::make_shared<counted_widget_t>(fade_time);
    OverlayWidgetQueue().push_back(widget);
    return widget;
  }
};

TEST_F(OverlayWidgetsTest, TwoShowsInARowCrossFadeAndTheFirstLeavesAtZero) {
  const auto first = Show(0.5);
  // The first step gives the fade its starting time. The next one is 0.5 seconds later, which is
  // the whole fade time, so opacity reaches 1.
  StepOverlayWidgets(10.0, 1.0);
  StepOverlayWidgets(10.5, 1.0);
  EXPECT_EQ(first->opacity, 1.0);
  EXPECT_FALSE(first->fading);

  const auto second = Show(0.5);
  EXPECT_FALSE(first->active);
  EXPECT_TRUE(first->fading);
  StepOverlayWidgets(11.0, 1.0);  // the first step of a fade moves by the smallest amount
  // A quarter second of a half-second fade moves both widgets by 0.5, one down from 1 and the
  // other up from 0.
  StepOverlayWidgets(11.25, 1.0);
  EXPECT_NEAR(first->opacity, 0.5, 1e-9);
  EXPECT_NEAR(second->opacity, 0.5, 1e-9);
  EXPECT_EQ(OverlayWidgetQueue().size(), 2u);
  EXPECT_TRUE(AnyOverlayWidgetActive());

  StepOverlayWidgets(11.5, 1.0);
  EXPECT_EQ(first->opacity, 0.0);
  EXPECT_EQ(second->opacity, 1.0);
  EXPECT_EQ(OverlayWidgetQueue().size(), 1u) << "the faded-out guide is erased in the same walk";
  EXPECT_EQ(OverlayWidgetQueue().front(), second);
}

TEST_F(OverlayWidgetsTest, AFadeOfOneFrameOrLessIsImmediate) {
  struct fade_case_t {
    double time;
    bool fades;
  };
  // The limit is one frame at 60 per second and belongs to the immediate side: exactly 1/60 does
  // not fade, the slightest bit more does.
  const fade_case_t cases[] = {{0.0, false}, {1.0 / 60.0, false}, {1.0 / 60.0 + 1e-9, true}, {0.5, true}};
  for (const fade_case_t& c : cases) {
    SCOPED_TRACE(c.time);
    OverlayWidgetQueue().clear();
    const auto widget = Show(c.time);
    EXPECT_EQ(widget->fading, c.fades);
    EXPECT_EQ(widget->opacity, c.fades ? 0.0 : 1.0);
    StepOverlayWidgets(1.0, 1.0);
    StepOverlayWidgets(2.0, 1.0);
    EXPECT_EQ(widget->opacity, 1.0);
    // Both steps draw, including the first one of a fade, when hardly any opacity has been gained.
    EXPECT_EQ(widget->draws, 2);

    HideOverlayWidgets(c.time);
    EXPECT_EQ(widget->fading, c.fades);
    StepOverlayWidgets(3.0, 1.0);
    EXPECT_EQ(OverlayWidgetQueue().empty(), !c.fades) << "an immediate hide leaves on the next frame";
    EXPECT_EQ(widget->draws, c.fades ? 3 : 2) << "an immediate hide draws nothing more";
  }
}

TEST_F(OverlayWidgetsTest, TheSkipSpeedFadesFiveTimesAsFast) {
  const auto normal = std::make_shared<counted_widget_t>(1.0);
  const auto skipped = std::make_shared<counted_widget_t>(1.0);
  normal->step(3.0, 1.0);
  skipped->step(3.0, 5.0);
  // 0.1 seconds of a one-second fade gives 0.1 at speed 1 and 0.1 x 5 = 0.5 at speed 5.
  normal->step(3.1, 1.0);
  skipped->step(3.1, 5.0);
  EXPECT_NEAR(normal->opacity, 0.1, 1e-9);
  EXPECT_NEAR(skipped->opacity, 0.5, 1e-9);
}

TEST_F(OverlayWidgetsTest, NothingIsActiveWhileTheOnlyWidgetFadesOut) {
  const auto widget = Show(0.0);
  OverlayWidgetQueue().push_front(nullptr);
  EXPECT_TRUE(AnyOverlayWidgetActive());
  EXPECT_EQ(OverlayWidgetQueue().size(), 1u) << "the empty slot before the active widget is dropped";
  // The widget was made with fade time 0, yet it fades over 0.5 seconds: the time given to the
  // hide replaces its own.
  HideOverlayWidgets(0.5);
  StepOverlayWidgets(1.0, 1.0);
  StepOverlayWidgets(1.25, 1.0);
  EXPECT_FALSE(AnyOverlayWidgetActive());
  EXPECT_EQ(OverlayWidgetQueue().size(), 1u) << "still fading";
  EXPECT_NEAR(widget->applied.back(), 0.5, 1e-9);
}

TEST_F(OverlayWidgetsTest, AnOpacityStepOnlyComesWithTime) {
  const auto widget = Show(0.5);
  StepOverlayWidgets(4.0, 1.0);
  // A second step at the same time must not call apply_opacity again, but it still draws, hence
  // two draws below.
  const std::size_t applied = widget->applied.size();
  StepOverlayWidgets(4.0, 1.0);
  EXPECT_EQ(widget->applied.size(), applied) << "no time passed";
  EXPECT_EQ(widget->draws, 2);
}

}  // namespace
