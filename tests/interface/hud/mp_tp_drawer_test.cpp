// The MP and TP blocks: the pips by maximum and current MP, rebuilt only on change, the flash of
// a spent pip, the TP clamp, and both blocks hidden until shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/hud/mp_drawer.h"
#include "interface/hud/tp_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace {

using velkor::Interface::mp_drawer_t;
using velkor::Interface::tp_drawer_t;
using velkor::widget::image_box_t;

// Drives the MP and TP blocks by commands, either through a cockpit built from start values or on
// a drawer made alone, and reads back the pips, numbers and alphas. The helpers look at the drawer
// from two sides: its own pip list, and the pictures among its live children, which also hold the
// frame and running flashes. Comparing the two shows whether dropped pips and finished flashes
// really left the drawing. Time passes through the fixture's frames, so a state that changes over
// time is read after a frame.
class MpTpDrawers : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  // Filled pips are 10 wide, empty ones 6, so a pip's picture tells which it is.
  MpTpDrawers() {
    Picture(1004, "pip_full", 10, 10, 0xFFFFFFFFu);
    Picture(1003, "pip_empty", 6, 6, 0xFF000000u);
  }
  static bool Filled(const image_box_t& pip) { return pip.quad().right - pip.quad().left == 10.0f; }
  // The drawer's live children that are pictures, in drawing order.
  static std::vector<image_box_t*> Pictures(mp_drawer_t& drawer) {
    std::vector<image_box_t*> found;
    drawer.children.call_each([&](velkor::draw::node_t& node) {
      if (auto* picture = dynamic_cast<image_box_t*>(&node)) found.push_back(picture);
    });
    return found;
  }
};

TEST_F(MpTpDrawers, MaximumFiveCurrentThreeShowsAZigZagWithTheFirstThreeFilled) {
  // The second number of both lists is the MP: 3 now, 5 at most.
  cockpit_->build(1, 1, {10.0, 3.0, 50.0, 0.0}, {10.0, 5.0, 100.0, 0.0}, 1);
  const mp_drawer_t& drawer = *cockpit_->mp_drawer;
  EXPECT_EQ(Origin(drawer), std::make_pair(280.0f, 10.0f));
  EXPECT_EQ(static_cast<const velkor::draw::node_t&>(drawer).priority, 0x7FFF800D);
  ASSERT_EQ(drawer.pips.size(), 5u);
  // Pip i stands at x = 109 + 11 * i, with y 9 for even i and 21 for odd i, relative to the
  // block's origin.
  const D3DXVECTOR2 places[] = {{109, 9}, {120, 21}, {131, 9}, {142, 21}, {153, 9}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(drawer.pips[i]->position(), places[i]) << i;
    EXPECT_EQ(Filled(*drawer.pips[i]), i < 3) << i;
    EXPECT_EQ(drawer.pips[i]->alpha(), 1.0) << i;
  }
  EXPECT_EQ(drawer.frame->alpha(), 1.0);
  EXPECT_EQ(drawer.number->alpha(), 1.0);
  EXPECT_EQ(drawer.number->position(), D3DXVECTOR2(82.0f, 23.0f));
  EXPECT_EQ(drawer.mp.target, 3);
}

TEST_F(MpTpDrawers, ARepeatedMpCommandRebuildsNoPipsAndAChangedOneRebuildsThemAll) {
  cockpit_->build(1, 1, {10.0, 3.0, 50.0, 0.0}, {10.0, 5.0, 100.0, 0.0}, 1);
  mp_drawer_t& drawer = *cockpit_->mp_drawer;
  // The copy shares ownership, so the old pips stay alive and a new pip cannot reuse an old
  // address; that makes the pointer comparisons below meaningful.
  const std::vector<std::shared_ptr<image_box_t>> before = drawer.pips;
  // 3 of 5 repeats what is shown, 7 of 5 is clamped to 5 of 5, and the third command then equals
  // the clamped one.
  cockpit_->show_mp(3, 5, false);
  cockpit_->show_mp(7, 5, false);
  cockpit_->show_mp(5, 5, false);
  ASSERT_EQ(drawer.pips.size(), 5u);
  EXPECT_NE(drawer.pips[0], before[0]) << "5 of 5 differs from 3 of 5";
  const std::vector<std::shared_ptr<image_box_t>> full = drawer.pips;
  cockpit_->show_mp(9, 5, false);
  EXPECT_EQ(drawer.pips, full) << "9 of 5 is still 5 of 5";
  // The 1 is the frame, which is a picture too but not a pip.
  EXPECT_EQ(Pictures(drawer).size(), 1u + 5u) << "the dropped pips left the children";

  cockpit_->show_mp(1, 2, false);
  ASSERT_EQ(drawer.pips.size(), 2u);
  EXPECT_TRUE(Filled(*drawer.pips[0]));
  EXPECT_FALSE(Filled(*drawer.pips[1]));
  cockpit_->show_mp(3, -2, false);
  EXPECT_TRUE(drawer.pips.empty()) << "a maximum of 0 shows no pips";
}

TEST_F(MpTpDrawers, TheMpNumberRollsAndAnImmediateCommandSnapsOnTheNextFrame) {
  cockpit_->build(1, 1, {10.0, 0.0, 50.0, 0.0}, {10.0, 100.0, 100.0, 0.0}, 1);
  mp_drawer_t& drawer = *cockpit_->mp_drawer;
  cockpit_->show_mp(100, 100, false);
  Frame(1.0 / 60.0);
  EXPECT_GT(drawer.mp.shown, 0.0);
  EXPECT_LT(drawer.mp.shown, 100.0);
  // The roll from 0 towards 100 is still under way here, so the immediate command has to overrule
  // it as well as set a new target.
  cockpit_->show_mp(40, 100, true);
  Frame(1.0 / 60.0);
  EXPECT_EQ(drawer.mp.shown, 40.0);
  EXPECT_FALSE(drawer.mp.moving);
}

TEST_F(MpTpDrawers, AFlashAtAQuarterOfItsTimeIsTwoAndAHalfTimesTheSizeAtHalfAlpha) {
  cockpit_->build(1, 1, {10.0, 3.0, 50.0, 0.0}, {10.0, 5.0, 100.0, 0.0}, 1);
  mp_drawer_t& drawer = *cockpit_->mp_drawer;
  const std::size_t shown = Pictures(drawer).size();
  cockpit_->flash_mp(5);
  ASSERT_EQ(Pictures(drawer).size(), shown + 1);
  // The newest child comes last. The reference is valid just while the flash lives, so after its
  // end the test counts pictures instead.
  image_box_t& flash = *Pictures(drawer).back();
  // Index 5 continues the zig-zag one place past the last of the five pips: 109 + 5 * 11 = 164,
  // and odd gives 21.
  EXPECT_EQ(flash.position(), D3DXVECTOR2(164.0f, 21.0f));
  EXPECT_TRUE(Filled(flash));
  Frame(0.1875, false);
  EXPECT_EQ(flash.alpha(), 1.0) << "time that does not run changes nothing";
  // A quarter of 0.75 s. The times used here are exact in binary, so exact comparison works, and
  // the stopped frame before added nothing to the age.
  Frame(0.1875);
  EXPECT_EQ(flash.scale(), D3DXVECTOR2(2.5f, 2.5f));
  EXPECT_EQ(flash.alpha(), 0.5);
  Frame(0.5);
  EXPECT_EQ(Pictures(drawer).size(), shown + 1) << "not yet at 0.6875 s";
  Frame(0.0625);
  EXPECT_EQ(Pictures(drawer).size(), shown) << "gone at 0.75 s";
}

TEST_F(MpTpDrawers, TheTpBlockShowsTheMaximumWhenAboveItEvenANegativeOne) {
  struct Case {
    std::int32_t tp;
    std::int32_t maximum;
    std::int32_t shown;
  };
  // The TP is first raised to at least 0 and then cut to the maximum, in that order: -5 of -10
  // gives 0, then -10.
  const Case cases[] = {{50, 100, 50}, {150, 100, 100}, {-5, 100, 0}, {-5, -10, -10}, {3, -10, -10}};
  for (const Case& c : cases) {
    auto made = velkor::pre_shared::make<tp_drawer_t>(*core_, c.tp, c.maximum, true);
    EXPECT_EQ(made->tp.target, c.shown) << c.tp << " of " << c.maximum;
    EXPECT_EQ(made->tp.shown, c.shown) << "the first value shows at once";
    // Starting again from TP 20, which is none of the expected values, shows that the command
    // itself set the target.
    cockpit_->build(1, 1, {10.0, 0.0, 20.0, 0.0}, {10.0, 0.0, 100.0, 0.0}, 1);
    cockpit_->show_tp(c.tp, c.maximum);
    EXPECT_EQ(cockpit_->tp_drawer->tp.target, c.shown) << c.tp << " of " << c.maximum;
  }
  const tp_drawer_t& drawer = *cockpit_->tp_drawer;
  EXPECT_EQ(Origin(drawer), std::make_pair(1280.0f, 10.0f));
  // The origin is the right edge of the layout, so the offset is negative: 1280 - 38 = 1242.
  EXPECT_EQ(drawer.number->position(), D3DXVECTOR2(-38.0f, 24.0f));
}

TEST_F(MpTpDrawers, BothBlocksStayInvisibleUntilTheirFirstShow) {
  auto mp = velkor::pre_shared::make<mp_drawer_t>(*core_, 3, 5, false);
  EXPECT_EQ(mp->frame->alpha(), 0.0);
  EXPECT_EQ(mp->number->alpha(), 0.0);
  EXPECT_TRUE(mp->pips.empty());
  auto tp = velkor::pre_shared::make<tp_drawer_t>(*core_, 30, 100, false);
  EXPECT_EQ(tp->frame->alpha(), 0.0);
  EXPECT_EQ(tp->number->alpha(), 0.0);

  mp->hud_opacity = 0.25;
  mp->show();
  EXPECT_EQ(mp->frame->alpha(), 1.0) << "the frame never fades";
  // The last of five pips, an empty one at 3 of 5, takes the opacity as well.
  EXPECT_EQ(mp->pips[4]->alpha(), 0.25);
  EXPECT_EQ(mp->number->alpha(), 0.25);
  tp->hud_opacity = 0.5;
  tp->update_loss();
  EXPECT_EQ(tp->frame->alpha(), 1.0);
  EXPECT_EQ(tp->number->alpha(), 0.5);
}

TEST_F(MpTpDrawers, ADamagedMaximumBuildsOnlyThePipsTheScreenCanHold) {
  auto mp = velkor::pre_shared::make<mp_drawer_t>(*core_, 2000000000, 2000000000, true);
  ASSERT_FALSE(mp->pips.empty());
  // Pip places are relative to the block's x of 280. With 11 pixels a pip, 280 + 109 + 11 * i
  // stays within 1280 up to i = 81.
  EXPECT_LE(mp->pips.back()->position().x + 280.0f, 1280.0f);
  // The limit applies to the pips built, not to the stored maximum.
  EXPECT_EQ(mp->maximum, 2000000000);
}

}  // namespace
