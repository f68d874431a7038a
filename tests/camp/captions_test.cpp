// The caption panel: the newest group whose key lives is shown over a band sized to its lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/panel/captions.h"
#include "tests/camp/camp_panels_fixture.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"

namespace {

namespace camp = velkor::camp;
using camp::caption_group_t;
using camp::caption_item_t;

// Puts caption groups into the camp's shared panel and reads back its texts, band and positions. A
// group lives as long as the key it was shown with, which the panel does not keep alive. When a
// key goes, the next frame falls back to the newest older group that still lives, or removes the
// panel if none is left. The tests therefore drop a key, run one frame and look again.
class CampCaptionTest : public camp_panels::CampPanelsTest {
 protected:
  std::shared_ptr<camp::captions_t> Captions() {
    return std::dynamic_pointer_cast<camp::captions_t>(camp::shared_captions());
  }
  static std::vector<std::string> Shown(const camp::captions_t& captions) {
    std::vector<std::string> texts;
    for (const auto& text : captions.texts()) texts.push_back(text->text().c_str());
    return texts;
  }
};

// With no camp running there is no panel to share, and showing a caption reports false.
TEST_F(CampCaptionTest, NoCampNoPanel) {
  EXPECT_EQ(camp::shared_captions(), nullptr);
  camp::camp_io_t io;
  EXPECT_FALSE(io.show_caption("Gold 3", std::make_shared<int>(0), true));
}

TEST_F(CampCaptionTest, NewestLiveGroupIsShown) {
  MakeSystem();
  std::shared_ptr<camp::captions_t> captions = Captions();
  ASSERT_NE(captions, nullptr);
  EXPECT_EQ(camp::shared_captions(), captions) << "one panel while it is in use";

  auto menu = std::make_shared<int>(0);
  auto sub_menu = std::make_shared<int>(0);
  captions->show_text("menu", menu, false);
  // Shown without replacing, so the older group stays underneath and can return.
  captions->show_text("sub-menu", sub_menu, false);
  EXPECT_EQ(Shown(*captions), std::vector<std::string>{"sub-menu"});
  sub_menu.reset();
  Frames(1);
  EXPECT_EQ(Shown(*captions), std::vector<std::string>{"menu"}) << "back within one frame";

  auto other = std::make_shared<int>(0);
  captions->show_text("first", menu, false);
  // Replacing drops the older groups although their key, menu, is still alive; once other goes
  // there is nothing to fall back to.
  captions->show_text("replacing", other, true);
  other.reset();
  Frames(1);
  EXPECT_TRUE(Shown(*captions).empty()) << "replace dropped every older group";
  EXPECT_EQ(captions->band(), nullptr);
  EXPECT_TRUE(captions->removing());
  std::shared_ptr<camp::captions_t> fresh = Captions();
  EXPECT_NE(fresh, captions) << "a panel on its way out is not handed out again";
}

TEST_F(CampCaptionTest, BandHeightAndRightToLeftLayout) {
  MakeSystem();
  std::shared_ptr<camp::captions_t> captions = Captions();
  auto key = std::make_shared<int>(0);
  caption_group_t group;
  // An item is its text, width and alignment; -1 places x at its left edge, 0 at its middle and 1
  // at its right edge.
  group[0] = {caption_item_t{"Gold", 50, -1}, caption_item_t{"300", 100, 1}};
  group[2] = {caption_item_t{"hidden", 0, 1}, caption_item_t{"mid", 40, 0}, caption_item_t{"end", 30, 1}};
  captions->show_lines(group, key, false);

  ASSERT_NE(captions->band(), nullptr);
  const velkor::widget::rect_t band = captions->band()->rect();
  EXPECT_EQ(band, (velkor::widget::rect_t{-448.0f, -42.0f, 0.0f, 27.0f})) << "lines 0 and 2 count three lines";
  EXPECT_EQ(captions->band()->first_colour(), 0xa0000000u);
  EXPECT_EQ(captions->band()->second_colour(), 0x00000000u);
  EXPECT_FLOAT_EQ(captions->band()->band_width(), 179.2f);

  struct Placed {
    std::string text;
    float x, y;
    int alignment;
  };
  // Items are laid out from the right, starting at -55. "300" takes 100, so "Gold" ends at -155
  // and, being 50 wide and left-aligned, sits at -205. "end" takes 30, so "mid" ends at -85 and
  // its middle is 20 further left, at -105.
  const std::vector<Placed> expected = {
      {"300", -55.0f, -20.0f, 1}, {"Gold", -205.0f, -20.0f, -1}, {"end", -55.0f, 20.0f, 1}, {"mid", -105.0f, 20.0f, 0}};
  ASSERT_EQ(captions->texts().size(), expected.size()) << "a zero-width item is not shown";
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& text = *captions->texts()[i];
    EXPECT_EQ(std::string(text.text().c_str()), expected[i].text);
    EXPECT_EQ(text.position().x, expected[i].x) << expected[i].text;
    EXPECT_EQ(text.position().y, expected[i].y) << expected[i].text;
    EXPECT_EQ(text.align().horizontal, expected[i].alignment) << expected[i].text;
  }
}

TEST_F(CampCaptionTest, CampInterfaceShowsItsTextUntilTheKeyGoes) {
  MakeSystem();
  // The cast holds because MakeSystem makes a camp_io_t when it is given no interface.
  camp::camp_io_t& io = static_cast<camp::camp_io_t&>(*system_->io());
  auto key = std::make_shared<int>(0);
  EXPECT_TRUE(io.show_caption("Gold 3", key, false));
  std::shared_ptr<camp::captions_t> captions = Captions();
  ASSERT_EQ(captions->texts().size(), 1u);
  EXPECT_STREQ(captions->texts()[0]->text().c_str(), "Gold 3");
  key.reset();
  Frames(1);
  EXPECT_TRUE(captions->texts().empty());
}

}  // namespace
