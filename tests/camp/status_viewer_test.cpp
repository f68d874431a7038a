// The status panel: its rows from the level information and the status sheet, the best-level
// and experience rules of the difficulty, previews, highlighted rows and the partner row.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camp/panel/status_viewer.h"
#include "data/sections/game_variables.h"
#include "lua/script_variables.h"
#include "tests/camp/camp_panels_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "widget/font_text.h"
#include "widget/frame_box.h"
#include "widget/line_segment.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp::status_viewer_t;

// Checks the status panel by building a viewer over a fake camp interface with fixed figures and
// comparing the text widgets it lays out, by text, position and alignment, with literal rows. The
// fixture writes tables and difficulty first and the texts last, then makes the system and the
// viewer. Previews and highlighted rows live as long as the handle the viewer returns, so the
// tests drop a handle to end its effect. The last test steps through three previews and counts
// allocations.
constexpr int32_t kPlayer = 10;

// Answers from plain fields, so a test changes info, sheet or input_free and then makes the panel
// rebuild. The arguments of get_status_sheet are ignored: each request gets the same sheet.
class StatusIo : public camp::camp_io_t {
 public:
  int32_t get_player_race() override { return kPlayer; }
  data::level_info_t get_player_level_info() override { return info; }
  data::status_sheet_t get_status_sheet(int32_t, const data::item_t*, bool, int32_t) override { return sheet; }
  bool is_input_free() override { return input_free; }

  // Level 7, best level 9 and 45 experience still needed, which appear in the upper rows as "7",
  // "(9)" and "Next 45".
  data::level_info_t info{kPlayer, 7, 9, 300, 45};
  // The four changes are 1 on purpose: without a preview the panel must leave them out, so a row
  // with an arrow would reveal the mistake. The empty second name is an empty slot.
  data::status_sheet_t sheet{{11, 12, 13, 14}, {1, 1, 1, 1}, {"Blade", "", "Ring"}};
  bool input_free = true;
};

struct Row {
  std::string text;
  float x, y;
  int alignment;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{\"" << row.text << "\", " << row.x << ", " << row.y << ", " << row.alignment << "}";
}

// Keeps the text widgets in list order and skips other kinds, such as the bar of a highlighted
// row. A text widget without words still yields a row, so the row counts below would notice one.
template <class List>
std::vector<Row> Rows(const List& widgets) {
  std::vector<Row> rows;
  for (const auto& widget : widgets)
    if (auto* text = dynamic_cast<const velkor::widget::font_text_t*>(widget.get()))
      rows.push_back({text->text().c_str(), text->position().x, text->position().y, text->align().horizontal});
  return rows;
}

class CampStatusTest : public camp_panels::CampPanelsTest {
 protected:
  void SetUp() override {
    CampPanelsTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kPlayer, 0x04)});
    // Erased before and after each test, so none starts with a difficulty that another one chose.
    EraseScriptVar("Difficulty");
  }
  void TearDown() override {
    EraseScriptVar("Difficulty");
    CampPanelsTest::TearDown();
  }
  // Stores one record under id 2 and points the script variable at it. Viewer names that
  // difficulty through text 2 of group 10, so call this before Viewer.
  void Difficulty(uint8_t flags) {
    auto record = game_tables::Zeroed<velkor::info::difficultyinf_t>();
    record.id = 2;
    record.flags = flags;
    Write<velkor::info::difficultyinf_t>("btDifficulty", {record});
    SetScriptVar("Difficulty", 2);
  }
  // Writing a table resets the text store, so the texts go in last.
  std::shared_ptr<status_viewer_t> Viewer(bool no_battle_hook = true) {
    for (auto [id, text] : std::initializer_list<std::pair<int32_t, const char*>>{
             {4, ">"}, {17, "?"}, {103, "nobody"}, {104, "{%02x}-"}, {139, "Partner"}, {279, "{%02x}%s"},
             {280, "Lv"}, {281, "(%d)"}, {282, "Next %d"}, {285, "ATK"}, {286, "DEF"}, {287, "AGI"}, {288, "LUK"}})
      Text(0, id, text);
    Text(1, kPlayer, "Hero");
    Text(1, 0x21, "Mika");
    Text(10, 2, "Hard");
    // A new interface on each call, so figures that a test changed return to the defaults above.
    io_ = std::make_shared<StatusIo>();
    MakeSystem(std::make_shared<camp_panels::PanelFacility>(no_battle_hook), io_);
    return velkor::pre_shared::make<status_viewer_t>(*system_);
  }
  std::shared_ptr<StatusIo> io_;
};

TEST_F(CampStatusTest, UpperRows) {
  Difficulty(0);
  auto viewer = Viewer();
  // The level and the best level share x 110 and differ in alignment, 1 against -1, so they sit on
  // either side of that point. The right-hand texts use x 290, the width of the frame.
  EXPECT_EQ(Rows(viewer->upper_rows()), (std::vector<Row>{{"{00}Hero", 0, 8, -1},
                                                           {"Hard", 290, 8, 1},
                                                           {"Lv", 0, 32, -1},
                                                           {"7", 110, 32, 1},
                                                           {"(9)", 110, 32, -1},
                                                           {"Next 45", 290, 56, 1}}));
  EXPECT_EQ(viewer->frame()->rect(), (velkor::widget::rect_t{0, 0, 290, 252}));
  // The same size placed on the screen: 1216 - 926 = 290 wide and 457 - 205 = 252 high.
  EXPECT_EQ(camp::status_panel_rect(), (velkor::widget::rect_t{926, 205, 1216, 457}));
}

// The level stays 7. The best level needs from_scenario, and under flag 0x08 it must also exceed
// the level: 9 shows, 7 and 0 do not. Flag 0x40 brings the needed experience to 0.
TEST_F(CampStatusTest, BestLevelAndExperienceFollowTheDifficulty) {
  struct Case {
    uint8_t flags;
    int32_t best;
    bool from_scenario;
    bool best_shown;
    const char* needed;
  };
  for (const Case& c : {Case{0x00, 7, true, true, "Next 45"}, Case{0x00, 7, false, false, "Next 45"},
                        Case{0x08, 7, true, false, "Next 45"}, Case{0x08, 0, true, false, "Next 45"},
                        Case{0x08, 9, true, true, "Next 45"}, Case{0x40, 9, true, true, "Next 0"},
                        Case{0x48, 9, false, false, "Next 0"}}) {
    Difficulty(c.flags);
    auto viewer = Viewer(c.from_scenario);
    // Viewer has just made a new interface with best level 9, so the case's value goes in
    // afterwards and needs a rebuild to reach the rows.
    io_->info.best_level = c.best;
    viewer->rebuild();
    bool best_shown = false;
    std::string needed;
    for (const Row& row : Rows(viewer->upper_rows())) {
      // The row is known by the bracket of format 281. Reading index 0 of an empty std::string
      // gives a null character, so a blank row is harmless here.
      best_shown = best_shown || row.text[0] == '(';
      if (row.text.rfind("Next", 0) == 0) needed = row.text;
    }
    EXPECT_EQ(best_shown, c.best_shown) << int(c.flags) << " " << c.best << " " << c.from_scenario;
    EXPECT_EQ(needed, c.needed) << int(c.flags);
  }
}

TEST_F(CampStatusTest, StatRowsWithAPreview) {
  auto viewer = Viewer();
  const float y0 = 92.0f;
  std::vector<Row> rows = Rows(viewer->lower_rows());
  ASSERT_EQ(rows.size(), 11u) << "four labels and values, three equipment rows";
  EXPECT_EQ(rows[0], (Row{"ATK", 0, y0, -1}));
  EXPECT_EQ(rows[1], (Row{"11", 110, y0, 1})) << "the sheet's changes are not shown";
  // Equipment starts below the four stat rows of 24 with a gap of 6: 92 + 96 + 6 = 194.
  EXPECT_EQ(rows[8], (Row{"Blade", 0, y0 + 4 * 24 + 6, -1}));
  EXPECT_EQ(rows[9], (Row{"{00}-", 0, y0 + 5 * 24 + 6, -1})) << "an empty slot";

  camp::status_record_t preview;
  preview.stats[0] = 20;
  preview.stats[1] = 30;
  // A change is added to the stat for the new value: 30 - 4 = 26. The changed stat then takes four
  // texts in the order label, arrow, new value, old value, which moves later rows down by two
  // indices.
  preview.changes[1] = -4;
  auto held = viewer->preview_equipment(preview);
  rows = Rows(viewer->lower_rows());
  EXPECT_EQ(rows[1], (Row{"20", 110, y0, 1})) << "no change, no arrow";
  EXPECT_EQ(rows[2], (Row{"DEF", 0, y0 + 24, -1}));
  EXPECT_EQ(rows[3], (Row{"[ffff796a]>", 140, y0 + 24, 1}));
  EXPECT_EQ(rows[4], (Row{"[ffff796a]26", 200, y0 + 24, 1}));
  EXPECT_EQ(rows[5], (Row{"30", 110, y0 + 24, 1}));

  held.reset();
  Frames(1);
  EXPECT_EQ(Rows(viewer->lower_rows())[1].text, "11") << "the preview went with its handle";

  // The viewer was built while values were visible; the new preview makes it lay the rows out
  // again, now with text 17 in place of each stat value.
  io_->input_free = false;
  held = viewer->preview_equipment(preview);
  rows = Rows(viewer->lower_rows());
  ASSERT_EQ(rows.size(), 11u) << "hidden values: no arrows";
  EXPECT_EQ(rows[1].text, "?");
  EXPECT_EQ(rows[3].text, "?");
}

// Several handles may be alive at once and the latest one wins. Dropping it brings back the row of
// the older handle, and without handles there is no bar.
TEST_F(CampStatusTest, NewestRemarkableDecidesTheBar) {
  auto viewer = Viewer();
  EXPECT_EQ(viewer->highlighted_row(), status_viewer_t::kNoHighlight);
  // Searches the current rows on each call instead of keeping a pointer, since a change of
  // highlight can replace the widgets.
  const auto bar = [&]() -> const velkor::widget::line_segment_t* {
    for (const auto& widget : viewer->lower_rows())
      if (auto* line = dynamic_cast<const velkor::widget::line_segment_t*>(widget.get())) return line;
    return nullptr;
  };
  EXPECT_EQ(bar(), nullptr);
  auto older = viewer->add_remarkable(1);
  auto newer = viewer->add_remarkable(3);
  EXPECT_EQ(viewer->highlighted_row(), 3);
  ASSERT_NE(bar(), nullptr);
  // Row 3 puts the line at 92 + 72 + 10 = 174, across the full width of 290.
  EXPECT_EQ(bar()->a(), D3DXVECTOR2(0.0f, 92.0f + 3 * 24 + 10));
  EXPECT_EQ(bar()->b(), D3DXVECTOR2(290.0f, 92.0f + 3 * 24 + 10));
  EXPECT_EQ(bar()->color(), 0xff6e69f1u);
  newer.reset();
  EXPECT_EQ(viewer->highlighted_row(), 1);
  older.reset();
  EXPECT_EQ(viewer->highlighted_row(), status_viewer_t::kNoHighlight);
}

TEST_F(CampStatusTest, PartnerRowMakesThePanelTaller) {
  // Variable 16 names the player and 15 the partner, so the row shows the name of 0x21.
  data::set_ivalue(15, 0x21);
  data::set_ivalue(16, kPlayer);
  auto viewer = Viewer();
  // The partner row adds 36 to the usual bottom of 457.
  EXPECT_EQ(camp::status_panel_rect().bottom, 493.0f);
  std::vector<Row> rows = Rows(viewer->upper_rows());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2], (Row{"Partner", 0, 286, -1}));
  EXPECT_EQ(rows.back(), (Row{"Mika", 54, 286, -1}));

  // With 99 in variable 16 the player is no longer named there, and text 103 takes the partner's
  // place.
  data::set_ivalue(16, 99);
  system_->notify_switch_player(0);
  EXPECT_EQ(Rows(viewer->upper_rows()).back().text, "nobody") << "rebuilt when the player switches";
}

// Cursor steps over item rows: each preview shows its own rows, the rows it no longer needs draw
// nothing, and once the rows have been seen a step allocates nothing.
TEST_F(CampStatusTest, PreviewStepsReuseTheRowsAndAllocateNothing) {
  auto viewer = Viewer();
  // Held through the whole test, so the bar is laid out in each step too and falls under the
  // allocation count.
  const auto remarkable = viewer->add_remarkable(2);
  camp::status_record_t records[3];
  records[0].stats[0] = 20;
  records[0].changes[0] = 5;
  records[0].equipment[0] = "Axe";
  records[1].stats[1] = 30;
  records[1].changes[1] = -4;
  records[1].changes[3] = 2;
  records[2].stats[2] = 7;
  const std::vector<std::vector<std::string>> shown = {
      {"ATK", "[ff6ab5ff]>", "[ff6ab5ff]25", "20", "DEF", "0", "AGI", "0", "LUK", "0", "Axe", "{00}-", "{00}-"},
      {"ATK", "0", "DEF", "[ffff796a]>", "[ffff796a]26", "30", "AGI", "0", "LUK", "[ff6ab5ff]>", "[ff6ab5ff]2", "0",
       "{00}-", "{00}-", "{00}-"},
      {"ATK", "0", "DEF", "0", "AGI", "7", "LUK", "0", "{00}-", "{00}-", "{00}-"},
  };
  // The texts the panel draws: every text widget beneath its root that holds words.
  auto drawn_texts = [&] {
    // Widgets kept for reuse may stay beneath the root with an empty text; leaving those out gives
    // what is really drawn.
    std::vector<std::string> texts;
    viewer->root().children.call_each([&](velkor::draw::node_t& node) {
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(&node))
        if (!text->text().empty()) texts.push_back(text->text().c_str());
    });
    return texts;
  };
  std::vector<std::shared_ptr<status_viewer_t::equipment_t>> held;
  // The one reserved place is reused by clear and push_back, so the test's own vector adds no
  // allocation to the count.
  held.reserve(1);
  auto step = [&](int row) {
    held.clear();
    held.push_back(viewer->preview_equipment(records[row % 3]));
    Frames(1);
  };
  // Three passes over the three records, so each layout has been seen before counting starts.
  for (int row = 0; row < 9; ++row) {
    step(row);
    std::vector<std::string> lower;
    for (const Row& text : Rows(viewer->lower_rows())) lower.push_back(text.text);
    EXPECT_EQ(lower, shown[row % 3]) << "row " << row;
    std::vector<std::string> all;
    for (const Row& text : Rows(viewer->upper_rows())) all.push_back(text.text);
    all.insert(all.end(), lower.begin(), lower.end());
    std::vector<std::string> drawn = drawn_texts();
    // The tree need not list texts in row order, so both sides are sorted. Repeats such as "0"
    // still have to occur equally often.
    std::sort(all.begin(), all.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, all) << "row " << row << ": nothing beyond the shown rows";
  }
  EXPECT_EQ(viewer->highlighted_row(), 2);
  const test_support::AllocationCount allocations;
  for (int row = 0; row < 30; ++row) step(row);
  EXPECT_EQ(allocations.count(), 0);
}

}  // namespace
