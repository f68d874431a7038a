// The companion menus' floating panels: their metrics at two display scales, their screen
// points, the rows of the skill-slot and youkon panels, and the delayed companion figure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/camp_io.h"
#include "camp/describe/valet_values.h"
#include "camp/panel/text_table.h"
#include "camp/panel/valet_figure.h"
#include "camp/panel/valet_panels.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "tests/camp/camp_panels_fixture.h"

namespace {

namespace camp = velkor::camp;
namespace info = velkor::info;

// The panels are checked as data: the tests fill a text table and compare its cell texts, row
// colours and heights, with nothing drawn. Metrics and screen points are plain functions of the
// display scale and need no fixture. The rest share one companion whose record, skills and texts
// SetUp writes. The figure test also runs frames, because loading depends on the time passed.
constexpr int32_t kValet = 0x21;

TEST(TextTableMetrics, FollowTheDisplayScale) {
  struct case_t {
    float scale;
    int32_t font_size, unit_height, width, pad, gap;
  };
  // Fractions of the gap are cut off: 5 x 1.5 = 7.5 gives 7 and 5 x 0.5 = 2.5 gives 2. The pad
  // does not scale like the others: it is 0 at scale 1 and negative below it.
  for (const case_t& c : {case_t{1.0f, 20, 24, 240, 0, 5}, case_t{1.5f, 30, 36, 360, 4, 7},
                          case_t{0.5f, 10, 12, 120, -4, 2}}) {
    const camp::text_table_metrics_t m = camp::text_table_metrics_t::at_scale(c.scale);
    EXPECT_EQ(m.font_size, c.font_size) << c.scale;
    EXPECT_EQ(m.unit_height, c.unit_height) << c.scale;
    EXPECT_EQ(m.width, c.width) << c.scale;
    EXPECT_EQ(m.pad, c.pad) << c.scale;
    EXPECT_EQ(m.gap, c.gap) << c.scale;
  }
}

// The scale applies to the panel's origin and the offset is added unscaled: 192 + 10 = 202 and 432
// + 20 = 452 at scale 1, 192 x 1.5 = 288 and 360 x 1.5 = 540 at 1.5.
TEST(ValetPanelPoints, ScaleAndRoundHalfToEven) {
  EXPECT_EQ(camp::skill_panel_point(1.0f, 0.0f, 0.0f).y, 432);
  EXPECT_EQ(camp::skill_panel_point(1.0f, 10.0f, 20.0f).x, 202);
  EXPECT_EQ(camp::skill_panel_point(1.0f, 10.0f, 20.0f).y, 452);
  EXPECT_EQ(camp::youkon_panel_point(1.5f, 0.0f, 0.0f).x, 288);
  EXPECT_EQ(camp::youkon_panel_point(1.5f, 0.0f, 0.0f).y, 540);
  // 192 x 0.5 + 0.5 = 96.5 rounds to 96, 360 x 0.5 + 0.5 = 180.5 to 180.
  EXPECT_EQ(camp::youkon_panel_point(0.5f, 0.5f, 0.5f).x, 96);
  EXPECT_EQ(camp::youkon_panel_point(0.5f, 0.5f, 0.5f).y, 180);
}

class CampValetPanelsTest : public camp_panels::CampPanelsTest {
 protected:
  void SetUp() override {
    CampPanelsTest::SetUp();
    // Values 197 and 199 come back as the numbers 15 and 25 in the skill panel's rows.
    WriteConfig({{7, 99}, {186, 4}, {196, 2}, {197, 15}, {199, 25}});
    Write<info::unitinf_t>("btUnit", {game_tables::Race(kValet, 2)});
    auto master = game_tables::Zeroed<info::masterinf_t>();
    master.id = kValet;
    master.entries[0] = {0x13000001, 0x7fff, 1, 1.0f};
    master.entries[1] = {0x13000002, 0x7fff, 2, 1.0f};
    master.entries[2] = {0x13000003, 1, 100, 1.0f};
    Write<info::masterinf_t>("btMaster", {master});
    Text(0, 59, "A long heading that is wider than any column");
    Text(0, 145, "Y");
    Text(0, 151, "Kind %s");
    for (int32_t k = 1; k <= 3; ++k) Text(0, 285 + k, ("k" + std::to_string(k)).c_str());
    for (int32_t id = 1; id <= 3; ++id) Text(1, 0x13000000 + id, ("skill" + std::to_string(id)).c_str());
    // Texts read "a" with kind and level, so "a23" is kind 2, level 3. Kind 1 gets none for level
    // 3, which tests that such a level has no row.
    for (int32_t k = 1; k <= 3; ++k)
      for (int32_t n = 1; n <= 4; ++n)
        if (!(k == 1 && n == 3)) get_bt_text_arrays(1)[camp::youkon_ability_id(k, n)] = {"", "a" + std::to_string(k * 10 + n)};
    ASSERT_TRUE(velkor::data::add_valet(kValet, 1).created);
    // Two levels of kind 1 and one of kind 2 are the starting point for the colours and previews
    // below.
    velkor::data::find_valet(kValet)->youkon[1] = 2;
    velkor::data::find_valet(kValet)->youkon[2] = 1;
  }

  static std::vector<uint32_t> Colours(const camp::text_table_t& table) {
    std::vector<uint32_t> colours;
    for (const auto& row : table.rows) colours.push_back(row.colour);
    return colours;
  }
  // The text stands in a row's last cell, and back() requires that the row has at least one.
  static std::vector<std::string> LastTexts(const camp::text_table_t& table) {
    std::vector<std::string> texts;
    for (const auto& row : table.rows) texts.push_back(row.cells.back().text.c_str());
    return texts;
  }
};

TEST_F(CampValetPanelsTest, SkillPanelListsFixedSlotsWithTheirNumbers) {
  camp::text_table_t table(1.0f);
  camp::fill_valet_skills(table, *velkor::data::peek_valet(kValet), 0);
  // The height is read below, so the table is measured first: a heading of 24 x 5 / 4 = 30 and two
  // rows of 24 make 78. The preview further down compares texts and skips this step.
  table.measure();
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_FALSE(table.rows[0].enabled);
  EXPECT_EQ(table.rows[0].value, 30) << "U x 5 / 4";
  EXPECT_EQ(std::string(table.rows[1].cells[0].text.c_str()), "15");
  EXPECT_EQ(std::string(table.rows[2].cells[0].text.c_str()), "25");
  EXPECT_EQ(std::string(table.rows[2].cells[1].text.c_str()), "[a0a0a0]skill2") << "not owned at rank 0";
  EXPECT_EQ(table.height, 30 + 24 + 24);

  camp::text_table_t preview(1.0f);
  camp::fill_valet_skills(preview, *velkor::data::peek_valet(kValet), 1);
  ASSERT_EQ(preview.rows.size(), 3u);
  EXPECT_EQ(std::string(preview.rows[1].cells[1].text.c_str()), "[3f7fff]skill1") << "the gained slot in blue";
  EXPECT_EQ(std::string(preview.rows[2].cells[1].text.c_str()), "[a0a0a0][a0a0a0]skill2")
      << "beyond the previewed rank in grey";
}

TEST_F(CampValetPanelsTest, YoukonOfOneKindMarksTheDirection) {
  struct case_t {
    int32_t kind, direction;
    std::vector<uint32_t> colours;
  };
  const uint32_t head = camp::kDisabledRowColour, black = 0xff000000u, grey = 0xffa0a0a0u;
  // The direction describes a step already taken. With two levels held, 1 paints the second blue
  // as just gained, and -1 paints the first listed row above them red as just lost. That row is
  // a14, since level 3 has none. Nothing of kind 3 is held, so direction 1 has no row to mark.
  const case_t cases[] = {
      {1, 0, {head, black, black, grey}},
      {1, 1, {head, black, 0xff3f7fffu, grey}},
      {1, -1, {head, black, black, 0xffff3f3fu}},
      {3, 1, {head, grey, grey, grey, grey}},
  };
  for (const case_t& c : cases) {
    camp::text_table_t table(1.0f);
    camp::fill_youkon(table, kValet, c.kind, nullptr, c.direction);
    EXPECT_EQ(Colours(table), c.colours) << c.kind << " " << c.direction;
  }
  camp::text_table_t table(1.0f);
  camp::fill_youkon(table, kValet, 1, nullptr, 0);
  EXPECT_EQ(LastTexts(table), (std::vector<std::string>{"Kind k1", "a11", "a12", "a14"})) << "level 3 has no text";
}

TEST_F(CampValetPanelsTest, YoukonOfAllKindsPreviewsTheDeltas) {
  camp::text_table_t table(1.0f);
  // Indexed by kind. Kind 1 goes from 2 to 1, so a12 turns red; kind 2 goes from 1 to 3, so a22
  // and a23 turn blue. Levels neither held nor gained are left out, and kind 3, with neither, has
  // no heading.
  const int32_t deltas[4] = {0, -1, 2, 0};
  camp::fill_youkon(table, kValet, 0, deltas, 0);
  EXPECT_EQ(LastTexts(table), (std::vector<std::string>{"Kind k1", "a11", "a12", "Kind k2", "a21", "a22", "a23"}));
  const uint32_t head = camp::kDisabledRowColour;
  EXPECT_EQ(Colours(table), (std::vector<uint32_t>{head, 0xff000000u, 0xffff3f3fu, head, 0xff000000u, 0xff3f7fffu,
                                                   0xff3f7fffu}));
  // The last row of kind 1 carries the extra space: 24 + 48 / 5 = 33 in whole numbers.
  EXPECT_EQ(table.rows[2].value, 24 + 24 * 2 / 5) << "a kind after another starts lower";
}

TEST_F(CampValetPanelsTest, NoPanelWithoutACompanion) {
  EXPECT_EQ(camp::show_valet_skill_panel(0, 0), nullptr);
  // 0x77 is a race without a companion record, and it is answered like race 0.
  EXPECT_EQ(camp::show_valet_skill_panel(0x77, 0), nullptr);
}

TEST_F(CampValetPanelsTest, FigureAppearsAfterTheRestAndIsReused) {
  MakeSystem();
  int loads = 0;
  // The loader captures a local counter by reference, so it is uninstalled at the end of the test.
  camp::install_figure_loader([&loads](velkor::core::core_t&, velkor::core::has_3d_t*, void*, int32_t race,
                                       const D3DXVECTOR2& point, float) {
    ++loads;
    EXPECT_EQ(race, kValet);
    EXPECT_EQ(point.x, 1184.0f);
    return std::make_shared<int>(race);
  });
  std::shared_ptr<camp::valet_figure_t> figure = camp::find_or_show_figure(*system_, kValet);
  Frames(30, 0.01);
  EXPECT_FALSE(figure->loaded()) << "0.3 s of a 0.6 s wait";
  EXPECT_EQ(camp::find_or_show_figure(*system_, kValet), figure) << "a figure still held is found again";
  // 0.7 s have passed since the first request but 0.4 s since the second, so the figure loads only
  // if the wait was not restarted. The next 30 frames bring it to 0.7 s.
  Frames(40, 0.01);
  EXPECT_FALSE(figure->loaded()) << "returning restarted the wait";
  Frames(30, 0.01);
  EXPECT_TRUE(figure->loaded());
  EXPECT_EQ(loads, 1);
  Frames(100, 0.01);
  EXPECT_EQ(camp::find_or_show_figure(*system_, kValet), figure);
  EXPECT_EQ(loads, 1) << "a loaded figure is reused without reloading";
  Frames(1, 0.0, false);
  // The weak pointer does not keep the figure alive, so it expires with the test's own reference
  // unless something else still owns the figure.
  std::weak_ptr<camp::valet_figure_t> gone = figure;
  figure.reset();
  EXPECT_TRUE(gone.expired()) << "the cache holds figures weakly";
  camp::install_figure_loader(nullptr);
}

}  // namespace
