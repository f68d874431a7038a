// The DP block: cards by the shown value, their places, the segments' ranges, the percentage
// under configuration 42, and the safe divisors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interface/hud/dp_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace {

using velkor::Interface::dp_drawer_t;

// Checks how the DP block turns one value into three cards of three segments each and a percentage
// text. Each test makes its own block with a chosen maximum, sets a value and reads the widgets.
// The cards follow the shown value, not the target, so a rolling change needs frames before they
// catch up.
class DpDrawer : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  std::shared_ptr<dp_drawer_t> Make(std::int32_t maximum) {
    return velkor::pre_shared::make<dp_drawer_t>(*core_, 1.0, maximum);
  }
  // The text must be prepared before its codes are read. Digits stand as their own codes, and 10
  // closes the percentage.
  static std::vector<std::int32_t> Codes(velkor::widget::image_text_t& text) {
    text.prepare(velkor::draw::bone_t(velkor::graphic::identity_matrix(), 1, 1, -1, 1, true, 1.0));
    return text.codes();
  }
};

TEST_F(DpDrawer, AMaximumOfNinetyFillsOneTwoOrThreeCards) {
  struct Case {
    std::int32_t value;
    std::int32_t cards;
    std::int32_t shown;
  };
  // A maximum of 90 gives 30 per card, so 30 still fits one card and 31 opens the second. Zero
  // keeps one card visible, and 95 and -4 are clamped to 90 and 0.
  const Case cases[] = {{0, 1, 0},  {1, 1, 1},  {30, 1, 30}, {31, 2, 31}, {60, 2, 60},
                        {61, 3, 61}, {90, 3, 90}, {95, 3, 90}, {-4, 1, 0}};
  for (const Case& c : cases) {
    auto drawer = Make(90);
    drawer->set_dp(c.value, false);
    EXPECT_EQ(drawer->dp.target, c.shown) << c.value;
    EXPECT_EQ(drawer->cards_shown(), c.cards) << c.value;
    for (int card = 0; card < 3; ++card) {
      const double alpha = card < c.cards ? 1.0 : 0.0;
      EXPECT_EQ(drawer->cards[card]->alpha(), alpha) << c.value << " card " << card;
      // Card 1, for example, owns segments 3 to 5, and they share its alpha. A segment gets the
      // whole shown value, not just its own part.
      for (int k = card * 3; k < card * 3 + 3; ++k) {
        EXPECT_EQ(drawer->segments[k]->alpha(), alpha) << c.value << " segment " << k;
        EXPECT_EQ(drawer->segments[k]->value(), c.shown) << c.value << " segment " << k;
      }
    }
  }
}

TEST_F(DpDrawer, TheNewestCardStandsInFrontAndOlderOnesSitBehindSmaller) {
  auto drawer = Make(90);
  // A value of 45 needs two cards, so card 1 is in front at full size and card 0 sits behind at
  // 0.9. Segment 4 belongs to card 1 and takes its place.
  drawer->set_dp(45, false);
  EXPECT_EQ(drawer->cards[0]->position(), D3DXVECTOR2(78.0f, 20.0f));
  EXPECT_EQ(drawer->cards[0]->scale(), D3DXVECTOR2(0.9f, 0.9f));
  EXPECT_EQ(drawer->cards[1]->position(), D3DXVECTOR2(64.0f, 14.0f));
  EXPECT_EQ(drawer->segments[4]->position(), D3DXVECTOR2(64.0f, 14.0f));
  EXPECT_EQ(drawer->cards[1]->scale(), D3DXVECTOR2(1.0f, 1.0f));

  drawer->set_dp(90, true);
  // A frame of no length lets the jump to 90 reach the cards. Card 2 is now in front, and the two
  // older ones each move one place back.
  Frame(0.0);
  EXPECT_EQ(drawer->cards[0]->position(), D3DXVECTOR2(91.0f, 22.0f));
  EXPECT_EQ(drawer->cards[1]->scale(), D3DXVECTOR2(0.9f, 0.9f));
  EXPECT_EQ(drawer->cards[2]->position(), D3DXVECTOR2(63.0f, 11.0f));
  EXPECT_EQ(drawer->segments[8]->scale(), D3DXVECTOR2(1.0f, 1.0f));
}

TEST_F(DpDrawer, TheNineSegmentsCoverTheMaximumInNinths) {
  auto drawer = Make(90);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(drawer->segments[k]->minimum(), k * 10) << k;
    EXPECT_EQ(drawer->segments[k]->maximum(), (k + 1) * 10) << k;
  }
}

TEST_F(DpDrawer, ThePercentageDividesByConfigurationFortyTwo) {
  struct Case {
    double base;
    std::int32_t value;
    std::vector<std::int32_t> codes;
  };
  // 50 of 200 reads 25 percent and 50 of 100 reads 50. A base of 0 is replaced by 1, so 3 reads
  // 300.
  const Case cases[] = {{200.0, 50, {2, 5, 10}}, {100.0, 50, {5, 0, 10}}, {0.0, 3, {3, 0, 0, 10}}};
  for (const Case& c : cases) {
    // Written before the block is made. Writing also resets the loaded configuration, so the next
    // read sees the new base.
    WriteConfig({{42, c.base}});
    auto drawer = Make(90);
    drawer->set_dp(c.value, false);
    EXPECT_EQ(Codes(*drawer->percentage), c.codes) << c.base;
  }
}

TEST_F(DpDrawer, ATinyMaximumDividesByOneInsteadOfZero) {
  // 2 divided among three cards is 0 in whole numbers. The card count then divides by 1, and a
  // value of 2 gives two cards.
  auto drawer = Make(2);
  EXPECT_EQ(drawer->per_card, 0);
  drawer->set_dp(2, false);
  EXPECT_EQ(drawer->cards_shown(), 2);
  EXPECT_EQ(Codes(*drawer->percentage), (std::vector<std::int32_t>{2, 10})) << "base 100 without configuration";
}

TEST_F(DpDrawer, AShowCancelsAPendingHideAndAHideVanishes) {
  auto drawer = Make(90);
  drawer->show(true);
  EXPECT_EQ(drawer->x(), 0.0f);
  // Sets a pending hide by hand. The 0.5 seconds passed below far exceed it, so a block still in
  // place shows that the countdown was cancelled.
  drawer->hide_countdown = 0.1;
  drawer->show(false);
  EXPECT_EQ(drawer->hide_countdown, -1.0);
  Pass(0.5);
  EXPECT_EQ(drawer->x(), 0.0f);
  std::weak_ptr<dp_drawer_t> watch = drawer;
  drawer->hide(false);
  // Gives up the test's own share, so that the block can expire once its hide has run out.
  drawer.reset();
  Pass(3.0);
  EXPECT_TRUE(watch.expired());
}

TEST_F(DpDrawer, ANewValueRollsOnAShownBlock) {
  auto drawer = Make(90);
  drawer->set_dp(10, false);
  // The second set only starts the roll: the shown value is still 10, hence one card. At 70 it is
  // past 60 and needs all three.
  drawer->set_dp(70, false);
  EXPECT_EQ(drawer->cards_shown(), 1);
  Pass(2.0);
  EXPECT_EQ(drawer->dp.shown, 70.0);
  EXPECT_EQ(drawer->cards_shown(), 3);
  EXPECT_EQ(drawer->cards[2]->alpha(), 1.0);
}

}  // namespace
