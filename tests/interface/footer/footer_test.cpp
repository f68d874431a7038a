// The footer bar on a live actor: which parts show under the setting, the skip binding, the
// show and hold lists and the display flags, where it stands and how opaque it is, and how its
// requests make, keep and replace it.
#include <gtest/gtest.h>

#include <memory>

#include "interface/footer/actor_footer.h"
#include "interface/footer/footer_drawers.h"
#include "tests/interface/footer/footer_fixture.h"
#include "widget/font_text.h"
#include "widget/image_box.h"

namespace {

using namespace footer_test;
using velkor::Interface::footer_hp_t;
using velkor::Interface::footer_text_t;

// The helpers look at the drawers of the actor's current footer, so a request has to have made one
// before they are called. Their casts are unchecked and rely on the text and hit-point slots
// holding these drawer types.
class FooterShow : public FooterFixture {
 protected:
  const footer_text_t* Text() { return static_cast<const footer_text_t*>(Footer().text_part.drawer.get()); }
  const footer_hp_t* Gauge() { return static_cast<const footer_hp_t*>(Footer().hp_part.drawer.get()); }
  // A hidden part keeps its drawer and only loses its widget, so both are looked at: no drawer
  // means that nothing was asked for, no widget that it is not shown at present.
  bool TextShown() { return Text() != nullptr && Text()->widget != nullptr; }
  bool GaugeShown() { return Gauge() != nullptr && Gauge()->gauge != nullptr; }
};

TEST_F(FooterShow, AboveTheGroundTheTextWaitsForTheSettingOrTheSkipBinding) {
  // Kind 3 stands for a unit above the ground here; the vertical alignment of -1 checked below
  // goes with that side.
  actor_->marker.effective_kind = 3;
  velkor::Interface::footer_text(*actor_, "Bat");
  Frame();
  EXPECT_FALSE(TextShown()) << "setting off, skip binding up, no show handle";
  SetSkip(true);
  Frame();
  ASSERT_TRUE(TextShown());
  EXPECT_EQ(Text()->widget->text(), "Bat");
  EXPECT_EQ(Text()->widget->outline, 2);
  EXPECT_EQ(Text()->widget->align().vertical, -1);
  SetSkip(false);
  Frame();
  EXPECT_FALSE(TextShown()) << "gone with the binding";

  auto handle = std::make_shared<int>(1);
  // The list does not keep the handle alive: once the test drops its only reference, the text goes
  // with the next frame.
  velkor::Interface::show_footers(handle);
  Frame();
  EXPECT_TRUE(TextShown()) << "a live show handle";
  handle.reset();
  Frame();
  EXPECT_FALSE(TextShown());
  // The third way to show the text, tried after the skip binding and the handle have both been
  // withdrawn, so the setting has to be enough on its own.
  SetTextVisible(true);
  Frame();
  EXPECT_TRUE(TextShown()) << "\"BtlTextVisible\" on";
}

TEST_F(FooterShow, BelowTheGroundTheGaugeAlwaysShowsAndTheNumberFollowsTheInput) {
  actor_->marker.effective_kind = 8;
  // 37 of 120 is 30.8 percent, cut to 30 for the gauge, while the text shows the hit points
  // themselves. With the setting and the skip binding both off, only the gauge may appear at
  // first.
  velkor::Interface::footer_hp(*actor_, 0, 120.0, 37.0);
  Frame();
  ASSERT_TRUE(GaugeShown());
  EXPECT_EQ(Gauge()->gauge->value(), 30.0);
  EXPECT_FALSE(TextShown()) << "the input, off, hides the number";
  EXPECT_TRUE(GaugeShown());
  SetSkip(true);
  Frame();
  ASSERT_TRUE(TextShown());
  EXPECT_EQ(Text()->widget->text(), "37");
  EXPECT_TRUE(Text()->small);
  EXPECT_EQ(Text()->widget->color(), 0xffffffffu);
}

TEST_F(FooterShow, AKindTwoFooterFollowsBitFiveOfTheDisplayFlags) {
  actor_->marker.effective_kind = 2;
  // The setting that shows other footers is switched on beforehand, so the hidden gauge can only
  // come from the display flags.
  SetTextVisible(true);
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 10.0);
  Frame();
  EXPECT_FALSE(GaugeShown()) << "bit 5 clear, whatever the input says";
  // 0x20 is bit 5. The flag is read again in the frames that follow, so setting and clearing it
  // shows and hides the gauge without a new request.
  view_->display_flags = 0x20;
  Frame();
  EXPECT_TRUE(GaugeShown());
  view_->display_flags = 0;
  Frame();
  EXPECT_FALSE(GaugeShown());
}

TEST_F(FooterShow, AHoldTakesTheGaugesOfKindsTwelveAndThirteenUntilItsHandleExpires) {
  actor_->marker.effective_kind = 12;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  Frame();
  ASSERT_TRUE(GaugeShown());
  auto hold = std::make_shared<int>(1);
  // The hold acts within the call: the footer is marked and its gauge taken off before any frame
  // runs.
  velkor::Interface::hold_footers(*view_, hold);
  EXPECT_TRUE(Footer().held);
  EXPECT_FALSE(GaugeShown());
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 2.0);
  // Two seconds of frames let the value run from 50 down to 20 percent while nothing is shown. The
  // value found after the hold is therefore already the final one.
  for (int frame = 0; frame < 20; ++frame) Frame(0.1);
  EXPECT_FALSE(GaugeShown()) << "a running gauge stays away while held";
  hold.reset();
  Frame();
  EXPECT_FALSE(Footer().held);
  ASSERT_TRUE(GaugeShown()) << "back on the first frame after the last hold";
  EXPECT_EQ(Gauge()->gauge->value(), 20.0);
}

// The frame and gauge a hold took away come back at its end: off the footer while held, on it
// once each after, the gauge at the hit points of the moment. Pictures of another mode are new.
TEST_F(FooterShow, TheGaugeAHoldTookComesBackOnceAtTheHitPointsOfTheMomentAndNewPicturesForAnotherMode) {
  actor_->marker.effective_kind = 12;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  Frame();
  ASSERT_TRUE(GaugeShown());
  // These two pointers serve as identities: they are compared with others but not followed, so
  // they own nothing and stay usable when the footer replaces its pictures.
  const velkor::draw::node_t* frame = Gauge()->frame.get();
  const velkor::draw::node_t* gauge = Gauge()->gauge.get();
  const D3DXVECTOR2 position = Gauge()->gauge->position();
  // Counts how often a node is among the footer's children. A count tells a picture that was added
  // twice, which gives 2, from one that came back properly, which gives 1.
  const auto onFooter = [this](const velkor::draw::node_t* wanted) {
    int found = 0;
    Footer().children.call_each([&](velkor::draw::node_t& node) { found += &node == wanted ? 1 : 0; });
    return found;
  };
  // Three holds in a row, ending at 20, 40 and 10 percent, so the value rises as well as falls and
  // a picture added once too often in an earlier round would be noticed.
  for (const double hp : {2.0, 4.0, 1.0}) {
    auto hold = std::make_shared<int>(1);
    velkor::Interface::hold_footers(*view_, hold);
    velkor::Interface::footer_hp(*actor_, 0, 10.0, hp);
    for (int step = 0; step < 20; ++step) Frame(0.1);
    EXPECT_EQ(onFooter(frame) + onFooter(gauge), 0) << "nothing of the gauge is drawn while held";
    hold.reset();
    Frame();
    ASSERT_TRUE(GaugeShown()) << hp;
    EXPECT_EQ(Gauge()->frame.get(), frame) << hp;
    EXPECT_EQ(Gauge()->gauge.get(), gauge) << hp;
    EXPECT_EQ(Gauge()->gauge->value(), hp * 10) << hp;
    EXPECT_EQ(Gauge()->gauge->position(), position) << hp;
    EXPECT_EQ(onFooter(frame), 1) << hp;
    EXPECT_EQ(onFooter(gauge), 1) << hp;
  }
  auto hold = std::make_shared<int>(1);
  velkor::Interface::hold_footers(*view_, hold);
  // The mode changes from 0 to 1 while the gauge is away. The pictures set aside belong to the old
  // mode, so they must not return when the hold ends.
  velkor::Interface::footer_hp(*actor_, 1, 10.0, 3.0);
  Frame();
  hold.reset();
  Frame();
  ASSERT_TRUE(GaugeShown());
  EXPECT_TRUE(Gauge()->alternate);
  EXPECT_NE(Gauge()->frame.get(), frame) << "the mode's own pictures";
  EXPECT_EQ(onFooter(frame) + onFooter(gauge), 0);
}

TEST_F(FooterShow, AHoldLeavesOtherKindsAlone) {
  // A hold concerns kinds 12 and 13. A footer of kind 8 is neither marked nor stripped, even after
  // a frame has passed.
  actor_->marker.effective_kind = 8;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  Frame();
  auto hold = std::make_shared<int>(1);
  velkor::Interface::hold_footers(*view_, hold);
  Frame();
  EXPECT_FALSE(Footer().held);
  EXPECT_TRUE(GaugeShown());
}

TEST_F(FooterShow, ModeOneShowsTheAlternatePicturesAndAnOrangeNumber) {
  actor_->marker.effective_kind = 9;
  SetTextVisible(true);
  velkor::Interface::footer_hp(*actor_, 1, 50.0, 10.0);
  Frame();
  EXPECT_TRUE(Gauge()->alternate);
  EXPECT_EQ(Text()->widget->color(), 0xffff952bu);
  // Kept for comparison only: a change of mode within the same kind keeps the footer but has to
  // replace its frame picture, and the colour of the number changes along with it.
  const auto* first_frame = Gauge()->frame.get();
  velkor::Interface::footer_hp(*actor_, 0, 50.0, 10.0);
  Frame();
  EXPECT_FALSE(Gauge()->alternate);
  EXPECT_NE(Gauge()->frame.get(), first_frame) << "the pictures are made again";
  EXPECT_EQ(Text()->widget->color(), 0xffffffffu);
}

TEST_F(FooterShow, AUnitThatShowsNoHitPointsGetsItsName) {
  actor_->marker.effective_kind = 3;
  SetTextVisible(true);
  // The actor holds its information record as const, so the flag is set by casting that away. It
  // goes in before the requests, which decide by it whether hit points may be shown.
  const_cast<velkor::Interface::actorinf_t*>(actor_->info_record)->flags |= velkor::Interface::actor_flag_marker_3;
  velkor::Interface::footer(*actor_, "Cairn", 0, 10.0, 5.0);
  // A second request, for hit points alone, must neither add a gauge nor replace the name that the
  // first one has put there.
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  Frame();
  EXPECT_EQ(Gauge(), nullptr) << "bit 4 of the information flags keeps the hit points away";
  ASSERT_TRUE(TextShown());
  EXPECT_EQ(Text()->widget->text(), "Cairn");
  EXPECT_FALSE(Text()->small);
}

TEST_F(FooterShow, ANewEffectiveKindReplacesTheFooterAndANameDropsTheGauge) {
  actor_->marker.effective_kind = 8;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  // Weak, so that it shows whether the actor has let go of its first footer.
  const std::weak_ptr<velkor::Interface::footer_t> first = actor_->footer;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 4.0);
  EXPECT_EQ(actor_->footer, first.lock()) << "the same kind keeps its footer";
  actor_->marker.effective_kind = 9;
  // The kind has gone from 8 to 9, so the request cannot reuse the old footer. The new one starts
  // with the name only and inherits no gauge.
  velkor::Interface::footer_text(*actor_, "Name");
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(Footer().kind, 9);
  EXPECT_EQ(Gauge(), nullptr);
}

class FooterPlace : public FooterFixture {};

TEST_F(FooterPlace, TheFooterStandsUnderTheFigureAndTakesItsOpacity) {
  actor_->marker.effective_kind = 8;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  // Set before the frame, because the footer takes over the figure's opacity while the frame runs.
  actor_->puppet->get()->opacity = 0.5f;
  Frame();
  EXPECT_EQ(Footer().priority, 0x7fff8001);
  // (0, 0.05) lands on pixel (32, 30.4): rounded to 30, and a bar below the ground hangs 10 lower.
  EXPECT_EQ(Footer().screen_x, 32);
  EXPECT_EQ(Footer().screen_y, 30);
  // _41 and _42 are the translation of the matrix: x stays at 32, and y is the rounded 30 plus the
  // 10 by which a bar below the ground hangs lower.
  EXPECT_EQ(Footer().bone.matrix->_41, 32.0f);
  EXPECT_EQ(Footer().bone.matrix->_42, 40.0f);
  EXPECT_EQ(Footer().bone.alpha, 0.5);

  // The flag raises the priority by one, which puts this footer apart from those of unflagged
  // actors.
  actor_->footer_flag = true;
  Frame();
  EXPECT_EQ(Footer().priority, 0x7fff8002);
}

TEST_F(FooterPlace, AFigureBehindTheCameraOrBeyondTheFarPlaneLeavesItsFooterClear) {
  actor_->marker.effective_kind = 8;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  // The camera's transform is the identity, so z is the screen depth. Both limits belong to the
  // hidden side: at exactly 0 and exactly 1 the footer is already clear.
  for (const float depth : {-0.5f, 0.0f, 1.0f, 2.0f}) {
    // A frame at a visible depth comes first in each round, so an alpha of 0 is the effect of the
    // depth under test and not a remainder of the one before.
    StandAt(0.0f, 0.5f);
    Frame();
    ASSERT_EQ(Footer().bone.alpha, 1.0);
    StandAt(0.0f, depth);
    Frame();
    EXPECT_EQ(Footer().bone.alpha, 0.0) << depth;
  }
}

TEST_F(FooterPlace, AFooterWhoseActorIsGoneDropsItsWidgets) {
  actor_->marker.effective_kind = 8;
  velkor::Interface::footer_hp(*actor_, 0, 10.0, 5.0);
  Frame();
  // A second owner keeps the footer alive beyond its actor, so its drawer can still be looked at.
  const std::shared_ptr<velkor::Interface::footer_t> kept = actor_->footer;
  view_->erase_actor(5);
  // The view and the fixture both hold the actor, so both have to let go before it is really gone.
  // The footer drops its widgets in the frame after that.
  actor_.reset();
  Frame();
  const auto& gauge = static_cast<const footer_hp_t&>(*kept->hp_part.drawer);
  EXPECT_FALSE(gauge.has_content());
}

}  // namespace
