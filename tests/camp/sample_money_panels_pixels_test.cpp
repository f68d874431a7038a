// The money panels drawn headless with the sample archive's texts and font: every number ends at
// its field's right edge and no text of a line runs into its neighbour, whether the number is
// wider than its field (ten digits) or the label is ("Money", "Youkon" are wider than 50 pixels
// in the sample's font).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/panel/captions.h"
#include "camp/panel/dynamic_money_viewer.h"
#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/panel/static_money_viewers.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_variables.h"
#include "device/text/d3d_font.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_pixels_fixture.h"
#include "tests/support/run_program.h"
#include "widget/font_text.h"

namespace {

namespace camp = velkor::camp;

// The captions' first item ends 55 pixels left of the screen's right edge.
constexpr int kFieldRight = 1280 - 55;
constexpr int kBlank = 5;

struct drawn_text_t {
  std::string text;
  int left = 0;
  int right = 0;
  int y = 0;
};

class CampSampleMoneyPanelsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(UseSampleArchive(MARROWEN_SAMPLE_PAK));
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                       std::make_shared<camp::camp_io_t>());
  }

  // Where each caption text was drawn, in screen pixels, grouped by line and right to left.
  static std::vector<std::vector<drawn_text_t>> DrawnLines() {
    auto captions = std::dynamic_pointer_cast<camp::captions_t>(camp::shared_captions());
    std::vector<std::vector<drawn_text_t>> lines;
    if (!captions) return lines;
    for (const auto& widget : captions->texts()) {
      if (widget->text().length() == 0 || !widget->font()) continue;
      TextSize size;
      const char* text = widget->text().c_str();
      widget->font()->GetTextExtent(&size, text, text + widget->text().length(), widget->flags & ~7u, nullptr,
                                    widget->icons.get());
      drawn_text_t drawn;
      drawn.text = text;
      drawn.left = static_cast<int>(1280.0f + widget->position().x + widget->offset().x);
      drawn.right = drawn.left + size.cx;
      drawn.y = static_cast<int>(60.0f + widget->position().y);
      if (lines.empty() || lines.back().front().y != drawn.y) lines.emplace_back();
      lines.back().push_back(drawn);
    }
    return lines;
  }

  // Each line's first text ends at the field's edge; each text ends at least a blank (a few pixels)
// left of the next, so that a label and its number never read as one word.
  static void ExpectApart(const std::vector<std::vector<drawn_text_t>>& lines) {
    ASSERT_FALSE(lines.empty());
    for (const std::vector<drawn_text_t>& line : lines) {
      EXPECT_EQ(line.front().right, kFieldRight) << line.front().text;
      for (size_t i = 1; i < line.size(); ++i)
        EXPECT_GE(line[i - 1].left - line[i].right, kBlank)
            << '"' << line[i].text << "\" runs into \"" << line[i - 1].text << '"';
    }
  }

  // The columns of the pixels of `colour` within the band of the line at y.
  std::pair<int, int> Columns(uint32_t colour, int y) const {
    int first = 1280, last = -1;
    for (int row = y - 12; row < y + 12; ++row)
      for (int x = 0; x < 1280; ++x)
        if ((pixels_[size_t(row) * 1280 + size_t(x)] & 0xffffff) == (colour & 0xffffff)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return {first, last};
  }
};

TEST_F(CampSampleMoneyPanelsTest, ATenDigitPreviewEndsAtItsFieldAndLeavesItsLabelFree) {
  velkor::data::set_ivalue(3, 1997980720);
  auto viewer = velkor::pre_shared::make<camp::dynamic_money_viewer_t>(*system_, camp::money_from_ivalue, true);
  std::shared_ptr<void> gain = viewer->change(120000000);
  ASSERT_NO_FATAL_FAILURE(Draw());
  const std::vector<std::vector<drawn_text_t>> lines = DrawnLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].front().text, "[ffffc060]2117980720");
  ExpectApart(lines);

  // "After" is white, the result orange: no white column reaches the result's first one.
  const auto [result_first, result_last] = Columns(camp::dynamic_money_viewer_t::kResultColour, lines[2].front().y);
  const auto [label_first, label_last] = Columns(0xffffff, lines[2].front().y);
  ASSERT_GT(result_last, 0) << "the result is drawn";
  ASSERT_GT(label_last, 0) << "the label is drawn";
  EXPECT_LE(result_last, kFieldRight);
  EXPECT_GE(result_last, kFieldRight - 3) << "right-aligned at the field's edge";
  EXPECT_LT(label_last, result_first);
}

TEST_F(CampSampleMoneyPanelsTest, LabelsWiderThanTheirFieldsKeepClearOfTheirNumbers) {
  struct case_t {
    const char* what;
    int32_t money;
    int kind;  // 0 the camp's line, 1 the shop's rows, 2 the barn's rows with the youkon column
  } cases[] = {
      {"the camp's money and youkon line", 1500100, 0},
      {"the shop's money of seven digits", 1500100, 1},
      {"the shop's money at the cap", 99999999, 1},
      {"the barn's money and the youkon pool", 1500100, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    velkor::data::set_ivalue(3, c.money);
    velkor::data::set_ivalue(4, 30);
    std::shared_ptr<camp::base_viewer_t> viewer;
    std::shared_ptr<void> preview;
    if (c.kind == 0) {
      viewer = velkor::pre_shared::make<camp::static_youkon_viewer_t>(*system_);
    } else if (c.kind == 1) {
      auto money = velkor::pre_shared::make<camp::dynamic_money_viewer_t>(*system_, camp::money_from_ivalue, true);
      preview = money->change(-1000);
      viewer = money;
    } else {
      auto youkon = velkor::pre_shared::make<camp::dynamic_youkon_viewer_t>(*system_);
      preview = youkon->change_pool(5);
      viewer = youkon;
    }
    ASSERT_NO_FATAL_FAILURE(Draw());
    ExpectApart(DrawnLines());
    preview.reset();
    viewer.reset();
  }
}

}  // namespace
