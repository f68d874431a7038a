// The HP blocks: what set_value keeps, the bar colour under configuration 26 while the number
// rolls, a player block made without show-now, and faces from the actor records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "interface/hud/child_group.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/vl_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/solid_box.h"

namespace {

using velkor::Interface::pc_drawer_t;
using velkor::Interface::vl_drawer_t;

constexpr D3DCOLOR kGreen = 0xFF36C100;
constexpr D3DCOLOR kOrange = 0xFFF2BE17;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds single drawers on the fixture's core without a cockpit, so the tests call set_value,
// refresh and set_face themselves, in the order a command would. Both kinds start at 100 of 100
// unless a test gives other values.
class HpDrawer : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  std::shared_ptr<pc_drawer_t> Player(bool show_now, double hp = 100.0, double max_hp = 100.0) {
    return velkor::pre_shared::make<pc_drawer_t>(*core_, 1, 3, show_now, hp, max_hp);
  }
  std::shared_ptr<vl_drawer_t> Valet(std::int32_t unit, double hp = 100.0, double max_hp = 100.0) {
    return velkor::pre_shared::make<vl_drawer_t>(*core_, unit, 3, true, hp, max_hp);
  }
  // The number a readout shows once it lays itself out.
  static std::vector<std::int32_t> Codes(velkor::widget::image_text_t& text) {
    // The codes are read after a layout pass, so a plain identity bone at full opacity is enough
    // to prepare the text. Digits come out as their own values, and the maximum has a code 10 in
    // front of them.
    text.prepare(velkor::draw::bone_t(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0));
    return text.codes();
  }
};

// A change is judged on the truncated and clamped integers, not on the doubles passed in. The
// immediate flag does not count as a change by itself.
TEST_F(HpDrawer, SetValueClampsAndReportsOnlyRealChanges) {
  struct Case {
    const char* what;
    double hp, max_hp;
    bool immediate;
    bool changed;
    std::int32_t target, maximum;
  };
  // The rows are measured against a drawer at 50 of 80. In the second, 50.9 and 80.7 truncate to
  // the same pair, so nothing is reported. With a maximum of 0 the maximum becomes 1 and the HP of
  // 5 is then cut to 1. NaN and 1e300 have to be bounded before the conversion, because casting a
  // double outside the int range is undefined in C++.
  const Case cases[] = {
      {"the same values, even immediate", 50.0, 80.0, true, false, 50, 80},
      {"the same after truncation", 50.9, 80.7, false, false, 50, 80},
      {"a new HP", 49.0, 80.0, false, true, 49, 80},
      {"a new maximum", 50.0, 81.0, false, true, 50, 81},
      {"a maximum of 0 counts as 1", 5.0, 0.0, false, true, 1, 1},
      {"a negative maximum counts as 1", 5.0, -7.0, false, true, 1, 1},
      {"HP above the maximum shows the maximum", 120.0, 80.0, false, true, 80, 80},
      {"negative HP shows 0", -3.0, 80.0, false, true, 0, 80},
      {"NaN HP counts as 0", kNaN, 80.0, false, true, 0, 80},
      {"NaN maximum counts as 1", 50.0, kNaN, false, true, 1, 1},
      {"huge values stay in the int range", 1e300, 1e300, false, true, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    // Both drawer classes must obey the same table. A fresh drawer is made for each row, so no row
    // depends on what an earlier one stored.
    for (const bool player : {true, false}) {
      SCOPED_TRACE(player ? "player" : "companion");
      std::shared_ptr<pc_drawer_t> pc;
      std::shared_ptr<vl_drawer_t> vl;
      bool changed;
      if (player) {
        pc = Player(true, 50.0, 80.0);
        changed = pc->set_value(c.hp, c.max_hp, c.immediate);
        EXPECT_EQ(pc->hp.target, c.target) << c.what;
        EXPECT_EQ(pc->maximum, c.maximum) << c.what;
      } else {
        vl = Valet(4, 50.0, 80.0);
        changed = vl->set_value(c.hp, c.max_hp, c.immediate);
        EXPECT_EQ(vl->hp.target, c.target) << c.what;
        EXPECT_EQ(vl->maximum, c.maximum) << c.what;
      }
      EXPECT_EQ(changed, c.changed) << c.what;
    }
  }
}

TEST_F(HpDrawer, TheBarTurnsOrangeBelowAQuarterWhileTheNumberRollsDown) {
  // A threshold of 0.25 on a maximum of 100 puts the colour change between a shown 25 and a shown
  // 24.
  WriteConfig({{26, 0.25}});
  auto drawer = Player(true);
  EXPECT_EQ(drawer->bar->color(), kGreen);
  EXPECT_EQ(Codes(*drawer->current_text), (std::vector<std::int32_t>{1, 0, 0}));
  // Without the immediate flag only the target drops to 0. The shown number stays at 100 through
  // refresh and moves with the frames.
  ASSERT_TRUE(drawer->set_value(0.0, 100.0, false));
  drawer->refresh();
  EXPECT_EQ(drawer->hp.shown, 100.0) << "a later set rolls";
  bool saw_green = false, saw_orange = false;
  // The limit of 600 frames, ten seconds, keeps a roll that never settles from hanging the test.
  // The check for a final code of 0 below would then fail.
  for (int frame = 0; frame < 600 && drawer->hp.moving; ++frame) {
    Frame(1.0 / 60.0);
    // Value and colour both follow the truncated shown number, not the target. At 25.3 the bar
    // holds 25 and is green, and at 24.9 it holds 24 and is orange, although the target has been 0
    // all along.
    const double shown = std::trunc(drawer->hp.shown);
    EXPECT_EQ(drawer->bar->value(), shown);
    EXPECT_EQ(drawer->bar->color(), shown < 25.0 ? kOrange : kGreen) << "shown " << shown;
    (shown < 25.0 ? saw_orange : saw_green) = true;
  }
  // Both colours must have been seen, otherwise a roll that jumped straight to the end would pass
  // the loop unnoticed.
  EXPECT_TRUE(saw_green);
  EXPECT_TRUE(saw_orange);
  EXPECT_EQ(Codes(*drawer->current_text), std::vector<std::int32_t>{0});
  EXPECT_EQ(drawer->bar->maximum(), 100.0);
}

TEST_F(HpDrawer, ThresholdEdgeIsComparedInSinglePrecision) {
  WriteConfig({{26, 0.25}});
  // 25 of 100 is exactly 0.25, which single precision holds without rounding. The comparison is
  // strict, so equality stays green.
  auto drawer = Player(true, 25.0, 100.0);
  EXPECT_EQ(drawer->bar->color(), kGreen) << "exactly a quarter is not low";
  // The set is immediate, and the colour is read after one frame has run.
  drawer->set_value(24.0, 100.0, true);
  Frame(1.0 / 60.0);
  EXPECT_EQ(drawer->bar->color(), kOrange);
}

TEST_F(HpDrawer, APlayerBlockMadeWithoutShowNowStaysHiddenUntilItsCommands) {
  auto drawer = Player(false, 60.0, 100.0);
  // Half a second of passing time must not reveal anything: visibility here depends on commands,
  // not on age.
  Pass(0.5);
  EXPECT_EQ(drawer->frame->alpha(), 0.0);
  EXPECT_EQ(drawer->face, nullptr);
  EXPECT_EQ(drawer->current_text->alpha(), 0.0);
  EXPECT_EQ(drawer->maximum_text->alpha(), 0.0);
  EXPECT_EQ(drawer->bar->alpha(), 0.0);
  EXPECT_EQ(drawer->backing->alpha(), 0.0);
  // An unchanged pair returns false even when immediate, so a caller that refreshes only on true
  // leaves the block hidden.
  EXPECT_FALSE(drawer->set_value(60.0, 100.0, true)) << "the same HP changes nothing";

  // Only the maximum differs, 120 against 100, and that is enough to report a change. The refresh
  // then brings up the readouts, but not the frame.
  ASSERT_TRUE(drawer->set_value(60.0, 120.0, false));
  drawer->refresh();
  EXPECT_EQ(drawer->maximum_text->alpha(), 1.0);
  EXPECT_EQ(drawer->bar->alpha(), 1.0);
  EXPECT_EQ(Codes(*drawer->maximum_text), (std::vector<std::int32_t>{10, 1, 2, 0}));
  EXPECT_EQ(drawer->frame->alpha(), 0.0) << "the frame waits for the face command";
  drawer->set_face();
  EXPECT_EQ(drawer->frame->alpha(), 1.0);
}

TEST_F(HpDrawer, OnlyTheReadoutsFollowTheHudOpacity) {
  auto drawer = Player(true);
  drawer->hud_opacity = 0.25;
  // The opacity is only a stored number until update_loss hands it to the widgets. It reaches the
  // two texts, the bar and its backing, while the frame, badge and level keep full alpha.
  drawer->update_loss();
  EXPECT_EQ(drawer->current_text->alpha(), 0.25);
  EXPECT_EQ(drawer->maximum_text->alpha(), 0.25);
  EXPECT_EQ(drawer->bar->alpha(), 0.25);
  EXPECT_EQ(drawer->backing->alpha(), 0.25);
  EXPECT_EQ(drawer->frame->alpha(), 1.0);
  EXPECT_EQ(drawer->badge->alpha(), 1.0);
  EXPECT_EQ(drawer->level_text->alpha(), 1.0);
}

TEST_F(HpDrawer, FacesComeFromTheActorRecordAndAMissingRecordShowsNone) {
  velkor::Interface::actorinf_t record;
  // Clearing the whole record gives the unset fields and any padding a known value before its
  // bytes go into the file.
  std::memset(&record, 0, sizeof record);
  record.key = 21000102;
  record.figure_kind = 'M';
  record.image_number = 7;
  program_.write("data/btActor.dat", test_support::FldFile(std::vector{record}));
  auto with = Valet(21000102);
  ASSERT_NE(with->face, nullptr);
  ASSERT_NE(with->face->texture(), nullptr);
  EXPECT_EQ(with->face_group->children.list.size(), 1u);
  // This key is one above the only record. The lookup must fail rather than take the nearest
  // entry, and the face group then stays empty.
  auto without = Valet(21000103);
  EXPECT_EQ(without->face, nullptr);
  EXPECT_TRUE(without->face_group->children.list.empty());
}

TEST_F(HpDrawer, ARebuiltCompanionBarIsColouredAtOnce) {
  WriteConfig({{26, 0.25}});
  // 10 of 100 is below the quarter, so the bar must be orange straight from construction, before
  // any frame has run.
  auto drawer = Valet(4, 10.0, 100.0);
  EXPECT_EQ(drawer->bar->color(), kOrange);
  EXPECT_EQ(drawer->bar->value(), 10.0);
  const auto old_bar = drawer->bar;
  // Passing true makes new widgets instead of updating the old ones. The new bar has to be
  // coloured within the same call, since no frame follows before the check.
  drawer->refresh(true);
  EXPECT_NE(drawer->bar, old_bar);
  EXPECT_EQ(drawer->bar->color(), kOrange);
  EXPECT_EQ(drawer->hp_group->children.list.size(), 4u) << "the old widgets left the group";
}

}  // namespace
