// The caption bands: the newest live request shown, the earlier one back when it ends, the wide
// band sending away the narrow caption of its title, the fades, and the floor block.
#include <gtest/gtest.h>

#include <memory>

#include "interface/hud/caption_drawer.h"
#include "interface/hud/floor_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace {

using velkor::Interface::caption_drawer_t;

// Sends caption requests to a built cockpit, runs timed frames and reads back each band's state,
// opacity and widgets. The last argument of a request picks the band, 0 for the narrow one and 1
// for the wide one. A request lives as long as the shared holder passed with it, so the tests end
// a caption by resetting its holder and then running a frame, in which the band notices the loss.
// The cockpit must be built before a band is touched, since the accessors dereference the drawers
// without a check.
class CaptionDrawers : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  // The closing 7 is the floor number, which the floor block test reads back.
  CaptionDrawers() { cockpit_->build(1, 1, {10.0, 0.0, 0.0, 0.0}, {10.0, 0.0, 0.0, 0.0}, 7); }
  caption_drawer_t& Narrow() { return *cockpit_->caption_drawers[0]; }
  caption_drawer_t& Wide() { return *cockpit_->caption_drawers[1]; }
  // An idle band has dropped its line widgets, so an absent first line gives a marker instead of a
  // null dereference.
  static std::string Title(const caption_drawer_t& drawer) {
    return drawer.lines[0] ? drawer.lines[0]->text().c_str() : "<none>";
  }
};

TEST_F(CaptionDrawers, TheNewestLiveCaptionShowsAndTheEarlierReturnsWhenItsHolderEnds) {
  auto cave = std::make_shared<int>(0);
  auto shop = std::make_shared<int>(0);
  cockpit_->caption("Cave", {}, cave, 0);
  EXPECT_EQ(Narrow().state, caption_drawer_t::fading_in);
  EXPECT_EQ(Narrow().opacity(), 0.0);
  Frame(0.25);
  EXPECT_EQ(Narrow().opacity(), 0.5) << "fades in at two per second";
  cockpit_->caption("Shop", {}, shop, 0);
  EXPECT_EQ(Title(Narrow()), "Shop") << "shown at once";
  // Opacity stands at 0.5, and 0.3 seconds at two per second would add 0.6, so the fade ends at
  // its cap of 1.0.
  Pass(0.3);
  EXPECT_EQ(Narrow().state, caption_drawer_t::showing);
  EXPECT_EQ(Narrow().opacity(), 1.0);

  shop.reset();
  // The request for Cave was kept under Shop all along. The band swaps the text and stays in the
  // showing state, so no second fade begins.
  Frame(0.02);
  EXPECT_EQ(Title(Narrow()), "Cave");
  EXPECT_EQ(Narrow().state, caption_drawer_t::showing);

  cave.reset();
  // The frame that finds the last holder gone already spends its time on the fade: 1.0 - 0.25 * 2
  // = 0.5.
  Frame(0.25);
  EXPECT_EQ(Narrow().state, caption_drawer_t::fading_out);
  EXPECT_EQ(Narrow().opacity(), 0.5) << "a narrow caption fades out";
  Frame(0.25);
  EXPECT_EQ(Narrow().state, caption_drawer_t::idle);
  EXPECT_FALSE(Narrow().left_box);
  EXPECT_FALSE(Narrow().lines[0]) << "the band's widgets go when it is idle";
}

TEST_F(CaptionDrawers, AWideCaptionSendsAwayTheNarrowCaptionOfItsTitleAndShowsAtFullOpacity) {
  auto floor = std::make_shared<int>(0);
  auto items = std::make_shared<int>(0);
  auto other = std::make_shared<int>(0);
  cockpit_->caption("B1", {}, floor, 0);
  cockpit_->caption("Rest", {}, other, 0);
  Pass(0.6);
  cockpit_->caption("B1", "Items", items, 1);
  EXPECT_EQ(Wide().opacity(), 1.0) << "at once";
  ASSERT_TRUE(Wide().lines[1]);
  EXPECT_EQ(std::string(Wide().lines[1]->text().c_str()), "Items");
  EXPECT_EQ(Wide().lines[1]->position(), D3DXVECTOR2(448.0f, 29.6f));
  EXPECT_EQ(Wide().lines[1]->nominal_size, 18u);
  EXPECT_TRUE(Wide().lines[1]->flags & 0x800);
  EXPECT_EQ(Wide().right_box->rect(), (velkor::widget::rect_t{0.0f, 0.0f, 640.0f, 37.0f}));
  EXPECT_EQ(Narrow().right_box->rect(), (velkor::widget::rect_t{0.0f, 0.0f, 250.0f, 37.0f}));
  EXPECT_FALSE(Narrow().lines[1]);

  // With Rest gone, the band would fall back to B1 if that request were still kept. Its holder is
  // still alive here, so fading out can only come from the wide caption having removed it.
  other.reset();
  Frame(0.02);
  EXPECT_EQ(Narrow().state, caption_drawer_t::fading_out) << "B1's request was dropped, though its holder lives";

  items.reset();
  Frame(0.02);
  EXPECT_EQ(Wide().state, caption_drawer_t::idle) << "a wide caption vanishes without fading";
  EXPECT_EQ(Wide().opacity(), 0.0);
}

TEST_F(CaptionDrawers, ARequestWithoutTextAddsNothingAndAnUnknownChannelIsIgnored) {
  auto holder = std::make_shared<int>(0);
  cockpit_->caption({}, {}, holder, 0);
  // The text and holder are valid here, so the channel number 2 is the one reason for the request
  // to be dropped.
  cockpit_->caption("Cave", {}, holder, 2);
  EXPECT_TRUE(Narrow().entries.empty());
  EXPECT_TRUE(Wide().entries.empty());
  EXPECT_EQ(Narrow().state, caption_drawer_t::idle);
  Frame(0.1);
  EXPECT_FALSE(Narrow().left_box);
}

TEST_F(CaptionDrawers, TheFloorBlockShowsItsNumberOnlyWhenMadeToShow) {
  const auto& built = *cockpit_->floor_drawer;
  EXPECT_EQ(Origin(built), std::make_pair(1280.0f, 50.0f));
  EXPECT_EQ(built.frame->alpha(), 1.0);
  EXPECT_EQ(built.number->alpha(), 1.0);
  EXPECT_EQ(built.floor, 7);
  // The last argument false builds the block with its frame and number fully transparent.
  auto hidden = velkor::pre_shared::make<velkor::Interface::floor_drawer_t>(*core_, 3, false);
  EXPECT_EQ(hidden->frame->alpha(), 0.0);
  EXPECT_EQ(hidden->number->alpha(), 0.0);
}

}  // namespace
