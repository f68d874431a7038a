// The view's two marker refreshes: the floor's detection marks follow the whole marker mode word,
// the markers' radar switch only its bit 0, and a forced refresh of an unchanged bit switches
// nothing.
#include <gtest/gtest.h>

#include "tests/interface/state/state_fixture.h"

namespace {

using namespace state_test;
using velkor::Interface::implement_t;

class FloorMarks : public StateFixture {};

TEST_F(FloorMarks, TheFloorMarksFollowTheWholeModeWord) {
  implement_t& view = *facade_->view;
  const struct {
    const char* name;
    std::int32_t mode;
    bool force;
    bool applied;
  } steps[] = {
      {"unchanged and not forced", 0, false, false},
      {"a mode without bit 0 still counts", 2, false, true},
      {"forced with the mode cleared records the cleared mode", 0, true, false},
      {"set again", 1, false, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    facade_->set_marker_mode(Queue(), step.mode);
    facade_->refresh_floor_marks(Queue(), step.force);
    EXPECT_EQ(view.floor_marks_applied, step.applied);
  }
}

TEST_F(FloorMarks, AForcedMarkerRefreshOfAnUnchangedBitSwitchesNothing) {
  implement_t& view = *facade_->view;
  facade_->set_marker_mode(Queue(), 2);
  facade_->update_markers(Queue(), true);
  EXPECT_FALSE(view.radar_revealed) << "bit 0 is what counts, whatever force says";
  facade_->set_marker_mode(Queue(), 3);
  facade_->update_markers(Queue(), false);
  EXPECT_TRUE(view.radar_revealed);
  facade_->update_markers(Queue(), true);
  EXPECT_TRUE(view.radar_revealed);
}

}  // namespace
