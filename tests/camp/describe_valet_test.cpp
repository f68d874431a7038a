// The companion sheet: resistance grades, the skill list with its devil-type summary, and the
// sheet's rows for a tiny companion written by the test, through the option bundles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "camp/camp_io.h"
#include "camp/describe/describe_valet.h"
#include "camp/describe/valet_resistance.h"
#include "camp/describe/valet_skills.h"
#include "camp/panel/balloon_viewer.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "lua/script_variables.h"
#include "tests/camp/camp_panels_fixture.h"
#include "widget/font_text.h"

namespace {

namespace camp = velkor::camp;
namespace info = velkor::info;
using ::testing::Contains;
using ::testing::Not;

constexpr int32_t kValet = 0x20;
constexpr int32_t kSlotSkill = 0x13000010;
constexpr int32_t kLateSkill = 0x13000011;
constexpr int32_t kDevilSkill = 0x13000012;
constexpr int32_t kGrantingSkill = 0x13000013;

TEST(RateResistance, EveryThreshold) {
  struct case_t {
    float best, worst;
    int32_t grade;
    uint32_t colour;
  };
  // The edges lie where a percentage rounds: 0.995 already counts as 100 percent and 0.005 as 1,
  // while 0.004 counts as nothing. Grade 2 starts at 80 percent, and the negative side mirrors
  // this down to -2. In the last case both values are set and the best one decides, although the
  // worst is larger in size.
  const case_t cases[] = {
      {1.0f, 0.0f, 3, 0xff000000u},   {0.995f, 0.0f, 3, 0xff000000u}, {0.8f, 0.0f, 2, 0xff0000f0u},
      {0.79f, 0.0f, 1, 0xff0090f0u},  {0.005f, 0.0f, 1, 0xff0090f0u}, {0.004f, 0.0f, 0, 0xffa0a0a0u},
      {0.0f, -0.8f, -2, 0xfff09000u}, {0.0f, -0.79f, -1, 0xfff00000u}, {0.0f, -0.01f, -1, 0xfff00000u},
      {0.0f, -0.004f, 0, 0xffa0a0a0u}, {0.5f, -0.9f, 1, 0xff0090f0u},
  };
  for (const case_t& c : cases) {
    const camp::resistance_grade_t grade = camp::rate_resistance(c.best, c.worst);
    EXPECT_EQ(grade.grade, c.grade) << c.best << " " << c.worst;
    EXPECT_EQ(grade.colour, c.colour) << c.best << " " << c.worst;
  }
}

TEST(CollectResistanceExtremes, KeepsTheBestAndWorstPerConditionAndElement) {
  // After the id come the kind, the condition or element, and last the rate. Kind 3 feeds the
  // conditions and kind 5 the elements; the kind 4 record must leave no entry.
  std::vector<info::passiveinf_t> records = {
      game_tables::Passive(1, 3, 7, 0, 0.5f), game_tables::Passive(1, 3, 7, 0, 0.25f),
      game_tables::Passive(1, 3, 7, 0, -0.25f), game_tables::Passive(1, 5, 2, 0, -0.5f),
      game_tables::Passive(1, 5, 2, 0, -0.75f), game_tables::Passive(1, 4, 9, 0, 1.0f)};
  std::vector<const info::passiveinf_t*> passives;
  // The pointers are taken only once the vector is complete, since growing it could move the
  // records.
  for (const auto& record : records) passives.push_back(&record);
  const camp::resistance_extremes_t extremes = camp::collect_resistance_extremes(passives);
  EXPECT_EQ(extremes.conditions.at(7), (std::pair<float, float>{0.5f, -0.25f}));
  // Both element rates are negative, so the best stays at its starting 0 and the worst is the
  // lower one, -0.75.
  EXPECT_EQ(extremes.elements.at(2), (std::pair<float, float>{0.0f, -0.75f}));
  EXPECT_EQ(extremes.conditions.count(9), 0u) << "other kinds are not resistances";
}

class CampDescribeValetTest : public camp_panels::CampPanelsTest {
 protected:
  void SetUp() override {
    CampPanelsTest::SetUp();
    // Entry 186 is the youkon limit that the sheets show as "/ 40".
    WriteConfig({{7, 99}, {186, 40}, {196, 3}, {197, 10}, {199, 20}, {201, 30}});
    std::vector<info::levelinf_t> levels;
    // The position is the level: level 2 needs 100 experience, level 3 needs 300 and level 4 needs
    // 600. The first record only fills position 0. The expected amounts of needed experience are
    // differences between these numbers.
    for (int32_t threshold : {0, 0, 100, 300, 600, 1000}) {
      auto record = game_tables::Zeroed<info::levelinf_t>();
      record.experience = threshold;
      levels.push_back(record);
    }
    Write<info::levelinf_t>("btLevel", levels);
    info::unitinf_t unit = game_tables::Race(kValet, 2);
    // The companion starts at this level, which gives the level previews their base: 2 steps up
    // reach 4, 1 step down reaches 1.
    unit.minimum_level = 2;
    for (int i = 0; i < 4; ++i) unit.base[i] = 5.0f * (i + 1);
    Write<info::unitinf_t>("btUnit", {unit});
    auto master = game_tables::Zeroed<info::masterinf_t>();
    master.id = kValet;
    // The second value is the level that opens a skill: at level 2 the one needing 1 is open and
    // the one needing 4 is not. The entry with 0x7fff is the fixed slot, which opens with the
    // youriki rank instead.
    master.entries[0] = {kSlotSkill, 0x7fff, 1, 1.0f};
    master.entries[1] = {kLateSkill, 4, 100, 1.0f};
    master.entries[2] = {kDevilSkill, 1, 100, 1.0f};
    Write<info::masterinf_t>("btMaster", {master});
    auto devil = game_tables::Zeroed<info::skillinf_t>();
    devil.id = kDevilSkill;
    // This flag marks the skill whose text carries the summary of the companion's passives in
    // brackets.
    devil.flags_87 = 0x80;
    Write<info::skillinf_t>("btSkill", {devil});
    auto difficulty = game_tables::Zeroed<info::difficultyinf_t>();
    difficulty.id = 2;
    // The flag hides the needed experience, but only while the script variable "Difficulty"
    // selects this record's id, 2.
    difficulty.flags = 0x40;
    Write<info::difficultyinf_t>("btDifficulty", {difficulty});
    // Conditions 5 and 3 are written in falling order so that the summary's "Cond3, Cond5" proves
    // the sorting.
    Write<info::passiveinf_t>("btPassive", {game_tables::Passive(kValet, 2, 5), game_tables::Passive(kValet, 2, 3),
                                            [] {
                                              // The lambda runs on the spot to set two more fields
                                              // on the record. This passive is summarised through
                                              // its required skill: the last text of that skill,
                                              // "@abc", appears as "abc".
                                              auto granted = game_tables::Passive(kValet, 40, 0);
                                              granted.required_id = kGrantingSkill;
                                              granted.flags = 0x04;
                                              return granted;
                                            }(),
                                            game_tables::Passive(kValet, 3, 0x24000001, 0, 1.0f)});
    // Each text names its own number, so an expected string such as "g200" shows which text was
    // used.
    for (int32_t id : {4, 17, 101, 144, 145, 158, 193, 194, 195, 196, 197, 198, 199, 200, 251, 252, 253, 254, 255, 256})
      Text(0, id, ("g" + std::to_string(id)).c_str());
    get_bt_text_arrays(0)[16] = {"", ", "};
    Text(1, kValet, "Valet");
    Text(1, kSlotSkill, "Slot");
    Text(1, kLateSkill, "Late");
    Text(1, kDevilSkill, "Devil");
    Text(1, 3, "Cond3");
    Text(1, 5, "Cond5");
    get_bt_text_arrays(1)[kGrantingSkill] = {"", "", "", "@abc"};
    ASSERT_TRUE(velkor::data::add_valet(kValet, 2).created);
    MakeSystem();
  }
  // The flags and the script variable live outside the fixture. Clearing them here, and not at the
  // end of the tests that set them, also covers a test that stops at a failed assertion.
  void TearDown() override {
    camp::open_buildup_flags().clear();
    EraseScriptVar("Difficulty");
    CampPanelsTest::TearDown();
  }

  // The caller's pointer keeps the sheet open while the frames run. A sheet made in the call
  // itself lasts until the end of that full expression, so it is gone before the next one opens.
  std::vector<std::string> Texts(const std::shared_ptr<void>& sheet) {
    EXPECT_NE(sheet, nullptr);
    Frames(3);
    std::vector<std::string> texts;
    for (const auto& widget : system_->balloon_viewer()->widgets())
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(widget.get()))
        if (!text->text().empty()) texts.push_back(text->text().c_str());
    return texts;
  }
  camp::balloon_viewer_t& Viewer() { return *system_->balloon_viewer(); }
};

TEST_F(CampDescribeValetTest, DevilSkillCarriesTheSortedSummaryOfItsPassives) {
  const velkor::data::valet_record_t& record = *velkor::data::peek_valet(kValet);
  // The last number is the youriki rank to describe. At rank 0 the fixed slot is closed and shows
  // text 101 in place of its skill.
  const std::vector<camp::valet_skill_entry_t> entries =
      camp::describe_valet_skills(record, record.level.level, 0, "[3f7fff]");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].available) << "the fixed slot opens with youriki rank 1";
  EXPECT_EQ(std::string(entries[0].text.c_str()), "g101");
  EXPECT_EQ(entries[0].fixed_slot(), 1);
  EXPECT_FALSE(entries[1].available);
  EXPECT_TRUE(entries[2].available);
  EXPECT_EQ(std::string(entries[2].text.c_str()), "Devil(Cond3, Cond5, abc)");

  // Looks ahead to level 4 and rank 1, where all three are open. The two that the record has not
  // reached yet get the given colour tag; the devil skill was open already and stays plain.
  const std::vector<camp::valet_skill_entry_t> ahead = camp::describe_valet_skills(record, 4, 1, "[3f7fff]");
  EXPECT_EQ(std::string(ahead[0].text.c_str()), "[3f7fff]Slot") << "not mastered at the record's own rank";
  EXPECT_EQ(std::string(ahead[1].text.c_str()), "[3f7fff]Late");
  EXPECT_EQ(std::string(ahead[2].text.c_str()), "Devil(Cond3, Cond5, abc)");
}

TEST_F(CampDescribeValetTest, PlainSheetListsNameYoukonLevelsStatsAndSkills) {
  const std::vector<std::string> texts = Texts(camp::describe_valet_bare(Viewer(), *system_->io(), kValet));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Valet");
  EXPECT_THAT(texts, Contains("[3f7f3f]g200"));
  EXPECT_THAT(texts, Contains("0[] / 40")) << "youkon total against configuration 186";
  EXPECT_THAT(texts, Contains("[3f7f3f]g193"));
  EXPECT_THAT(texts, Contains("200")) << "experience still needed from 100 to level 3's 300";
  EXPECT_THAT(texts, Contains("[3f7f3f]g196"));
  EXPECT_THAT(texts, Contains("10")) << "the youriki points of rank 1";
  EXPECT_THAT(texts, Contains("Devil(Cond3, Cond5, abc)"));
  EXPECT_THAT(texts, Not(Contains("[3f7f3f]g4")));
  EXPECT_EQ(camp::describe_valet_bare(Viewer(), *system_->io(), 0x99), nullptr) << "no companion record";
}

TEST_F(CampDescribeValetTest, NeededExperienceIsHiddenByTheDifficultyFlag) {
  SetScriptVar("Difficulty", 2);
  const std::vector<std::string> texts = Texts(camp::describe_valet_bare(Viewer(), *system_->io(), kValet));
  EXPECT_THAT(texts, Not(Contains("200")));
  // The matcher compares whole widget texts, so the youkon line "0[] / 40" cannot satisfy it.
  EXPECT_THAT(texts, Contains("0"));
}

TEST_F(CampDescribeValetTest, PreviewsColourTheirChanges) {
  struct case_t {
    const char* name;
    // Opened by the loop in its turn, so each sheet is released before the next case opens its
    // own.
    std::function<std::shared_ptr<void>()> open;
    const char* expected;
  };
  camp::balloon_viewer_t& viewer = Viewer();
  velkor::data::io_t& io = *system_->io();
  // The youkon step's deltas 1 and -1 add up to 0, so the total stays at 0 of 40 and its red tag
  // cannot come from the total having changed. The last case shows its total of 3 without a tag.
  const case_t cases[] = {
      {"level step up", [&] { return camp::describe_valet_level_step(viewer, io, nullptr, kValet, 2, 1); }, "[3f7fff]4"},
      {"level step down", [&] { return camp::describe_valet_level_step(viewer, io, nullptr, kValet, -1, 1); },
       "[ff3f3f]1"},
      {"youkon step whose deltas cancel",
       [&] { return camp::describe_valet_youkon_step(viewer, io, nullptr, kValet, {0, 1, -1, 0}, 2, -1); },
       "[ff3f3f]0[] / 40"},
      {"youkon total", [&] { return camp::describe_valet_youkon_total(viewer, io, nullptr, kValet, {0, 3, 0, 0}, 2); },
       "3[] / 40"},
  };
  for (const case_t& c : cases) {
    std::shared_ptr<void> sheet = c.open();
    EXPECT_THAT(Texts(sheet), Contains(c.expected)) << c.name;
  }
  EXPECT_THAT(Texts(camp::describe_valet_level_step(viewer, io, nullptr, kValet, 0, 1)),
              Not(Contains("[3f7fff]g4")))
      << "a level delta that changes nothing shows no arrow";
}

TEST_F(CampDescribeValetTest, OpenBuildUpFlagShowsTheStoredExperience) {
  velkor::data::valet_record_t& record = *velkor::data::find_valet(kValet);
  velkor::info::level_result_t ignored;
  record.level.set_experience(ignored, 300, 99);
  // Must come between the two changes: it stores 300 as the best experience, which stays behind
  // when the current value drops to 0 and the level to 1.
  record.raise_best_exp();
  record.level.set_experience(ignored, 0, 99);
  ASSERT_EQ(record.level.level, 1);
  auto flag = std::make_shared<bool>(true);
  camp::open_buildup_flags().push_back(flag);
  // While the flag is true the sheet works from the stored 300, which is level 3, and level 4 at
  // 600 leaves 300 to go.
  const std::vector<std::string> open = Texts(camp::describe_valet_plain(Viewer(), *system_->io(), nullptr, kValet, 0));
  EXPECT_THAT(open, Contains("300")) << "level 3 from the stored 300 still needs 300";
  EXPECT_THAT(open, Contains("1")) << "the level read before shows";
  // Checked after the sheet is gone, since the stored experience must not remain in the record
  // once the sheet has been described.
  EXPECT_EQ(velkor::data::peek_valet(kValet)->level.experience, 0) << "the record is restored";
  *flag = false;
  // With the flag down the record's own 0 experience counts again, so level 2 is 100 away.
  const std::vector<std::string> shut = Texts(camp::describe_valet_plain(Viewer(), *system_->io(), nullptr, kValet, 0));
  EXPECT_THAT(shut, Contains("100"));
  EXPECT_THAT(shut, Not(Contains("300")));
}

}  // namespace
