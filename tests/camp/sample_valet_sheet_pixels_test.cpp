// The companion sheet drawn headless with the sample archive's texts and font: the resistance row
// writes each condition's name and its grade mark side by side, the mark never over the name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/describe/describe_valet.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/sections/game_data_reset.h"
#include "device/text/d3d_font.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_pixels_fixture.h"
#include "tests/support/run_program.h"
#include "widget/font_text.h"

namespace {

namespace camp = velkor::camp;

class CampSampleValetSheetTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(UseSampleArchive(MARROWEN_SAMPLE_PAK));
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                       std::make_shared<camp::camp_io_t>());
  }
  void Advance(int frames) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 1.0 / 60.0;
    state.running = true;
    for (int i = 0; i < frames; ++i) system_->advancers->advance_all(state);
  }
};

// The drawn texts of the sheet's resistance row right of its label, in drawing order.
struct row_text_t {
  std::string text;
  int left = 0;
  int right = 0;
};

TEST_F(CampSampleValetSheetTest, ResistanceMarksStandBesideTheirConditionNames) {
  constexpr int32_t kMira = 21;
  velkor::data::valets_section().modify()[kMira].unit_id = kMira;
  camp::balloon_viewer_t& balloon = *system_->balloon_viewer();
  camp::balloon_viewer_t::handle_t open = balloon.open(0);
  std::shared_ptr<void> shown = balloon.show();
  camp::valet_sheet_options_t options;
  options.race = kMira;
  std::shared_ptr<void> sheet = camp::describe_valet(balloon, *system_->io(), nullptr, options);
  ASSERT_NE(sheet, nullptr);
  Advance(3);
  ASSERT_NO_FATAL_FAILURE(Draw());

  // Row 17 lies 135 pixels below the balloon's top; the row's label stands at 180.
  std::vector<row_text_t> row;
  for (const auto& node : balloon.widgets()) {
    auto* text = dynamic_cast<velkor::widget::font_text_t*>(node.get());
    if (text == nullptr || !text->font() || text->position().y != 135.0f || text->position().x <= 180.0f) continue;
    TextSize size;
    const char* t = text->text().c_str();
    text->font()->GetTextExtent(&size, t, t + text->text().length(), text->flags & ~7u, nullptr, text->icons.get());
    const int left = static_cast<int>(camp::balloon_viewer_t::kLeft + text->position().x + text->offset().x);
    row.push_back(row_text_t{t, left, left + size.cx});
  }
  // The sample lists poison and sleep: Mira has no guard against poison (C) and the best against
  // sleep (S). Columns every 52.5 pixels from 235, each mark 20.5 pixels after its name.
  struct expected_t {
    const char* name;
    const char* mark;
    int name_x;
    int mark_x;
  } expected[] = {
      {"[3f7f3f]P", "[a0a0a0]C", 192 + 235, 192 + 256},
      {"[3f7f3f]Sl", "[000000]S", 192 + 288, 192 + 308},
  };
  ASSERT_EQ(row.size(), 2 * std::size(expected));
  constexpr uint32_t kNameGreen = 0x3f7f3f;
  const int top = static_cast<int>(camp::balloon_viewer_t::kTop) + 135 - 22;
  for (size_t i = 0; i < std::size(expected); ++i) {
    const row_text_t& name = row[2 * i];
    const row_text_t& mark = row[2 * i + 1];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(name.text, expected[i].name);
    EXPECT_EQ(mark.text, expected[i].mark);
    EXPECT_EQ(name.left, expected[i].name_x);
    EXPECT_EQ(mark.left, expected[i].mark_x);
    EXPECT_LE(name.right, mark.left) << "the name runs under its mark";
    int green_under_mark = 0;
    for (int y = top; y < top + 30; ++y)
      for (int x = mark.left; x < mark.right; ++x)
        green_under_mark += (pixels_[size_t(y) * 1280 + size_t(x)] & 0xffffff) == kNameGreen ? 1 : 0;
    EXPECT_EQ(green_under_mark, 0);
  }
}

}  // namespace
