// The skill, deviltry and companion-skill lists opened from the command menu: their rows, cost
// and percentage columns, keys, which rows can be chosen, what deciding a row uses, the cached
// skill lists per race and the preview copy of companion skills of effect kind 55.
#include "camp/menu/skill_menus.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/command_menu.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_sections.h"
#include "lua/script_variables.h"
#include "tests/camp/camp_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;

constexpr int32_t kPlayer = 0x100;
constexpr int32_t kOtherRace = 0x101;
constexpr int32_t kHeal = 0x10000100;
// Its cost of 127 is shown as text 164 instead of a number.
constexpr int32_t kAllMpSkill = 0x10000101;
constexpr int32_t kAttack = 0x10000102;
// The player holds this skill but no record is written for it, so its row must be listed, yet stay
// grey.
constexpr int32_t kNoRecord = 0x10000999;
constexpr int32_t kSummoning = 0x1000002c;
constexpr int32_t kLateCompanionSkill = 0x10000200;
constexpr int32_t kEarlyCompanionSkill = 0x10000150;
constexpr int32_t kDevilNamed = 0x12000001;
constexpr int32_t kDevilPercent = 0x12000002;
constexpr int32_t kDevilZero = 0x12000003;
constexpr int32_t kFreeDifficulty = 3;

// The game data's answers for the skill lists, recording what the lists ask and use.
class SkillIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return battle; }
  int32_t get_player_race() override { return race; }
  // Counts the requests per race, which is how the cache test tells a stored list from a new
  // request.
  skill_list_t get_player_skills() override {
    ++asked[race];
    return List(skills[race], true);
  }
  skill_list_t get_player_devil_skills() override { return devil; }
  bool can_use_skill(const info::skillinf_t*) override { return usable; }
  bool find_usable_skill(const info::skillinf_t*) override { return usable; }
  // The fields are copied at once, because the record passed in may be a temporary copy and the
  // pointer must not be kept. The holder returned is not null, and its content does not matter
  // here.
  skill_preview_t prepare_skill_use(const info::skillinf_t* skill) override {
    previews.push_back({skill->id, skill->attack_id, skill->area_id});
    return {std::make_shared<int>(0), false};
  }
  // The two ways of using a skill differ only in the word recorded, so a test can tell which one a
  // list chose.
  int32_t use_skill(const info::skillinf_t* skill, frame_t) override { return Use("devil", skill); }
  int32_t use_skill_or_attack(const info::skillinf_t* skill, frame_t) override { return Use("skill", skill); }

  // The list points into entries, so a list made here may be kept and edited for as long as this
  // object lives.
  skill_list_t List(const std::vector<int32_t>& ids, bool active) {
    skill_list_t list;
    for (int32_t id : ids) {
      entries.push_back({id, 0, 0, 0.0f});
      list.push_back({&entries.back(), 0, active});
    }
    return list;
  }
  // Answers scheduled, which the deciding row is expected to pass back unchanged.
  int32_t Use(const char* how, const info::skillinf_t* skill) {
    uses.push_back(std::string(how) + ":" + std::to_string(skill->id));
    return scheduled;
  }

  bool battle = true;
  bool usable = true;
  int32_t race = kPlayer;
  std::map<int32_t, std::vector<int32_t>> skills;
  std::map<int32_t, int> asked;
  skill_list_t devil;
  // A deque keeps the addresses of earlier entries when more are appended, which the pointers in
  // the lists rely on.
  std::deque<info::masterinf_t::entry_t> entries;
  std::vector<std::vector<int32_t>> previews;  // {id, use parameter, use id}
  std::vector<std::string> uses;
};

struct row_t {
  std::string label;
  std::string value;
  bool enabled;
  int32_t key;
  bool operator==(const row_t&) const = default;
};

// The key is printed in hex to match the constants, and the stream is then set back to decimal.
void PrintTo(const row_t& row, std::ostream* out) {
  *out << "{" << row.label << ", '" << row.value << "', " << row.enabled << ", " << std::hex << row.key << std::dec
       << "}";
}

// Fields not set here are zero. The cost is a signed byte, so 127 is the largest it can hold.
info::skillinf_t Skill(int32_t id, int8_t mp_cost = 0) {
  auto record = game_tables::Zeroed<info::skillinf_t>();
  record.id = id;
  record.mp_cost = mp_cost;
  return record;
}

class CampSkillMenusTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    load_bt_text();
    auto attack = Skill(kAttack);
    // This bit marks the standard attack: its row carries kStandardAttackKey as its key instead of
    // the record's id.
    attack.flags_84 = 0x80;
    auto named = Skill(kDevilNamed);
    // This bit makes the deviltry row show text 133 in place of a percentage.
    named.flags_80 = 0x20;
    auto percent = Skill(kDevilPercent);
    // Shown as "    40%". A cost of 0 leaves the column blank, as the row of kDevilZero shows.
    percent.dp_cost = 40;
    auto late = Skill(kLateCompanionSkill);
    // This bit puts a record on the companion-skill list, which is gathered from the table and not
    // from the player's skills.
    late.flags_82 = 0x20;
    // With kind 55 the preview gets a changed copy: params[0], here 0x7777, takes the place of
    // attack_id 1, and area_id 2 gives way to 0x220000f0.
    late.effect_kind = 55;
    late.attack_id = 1;
    late.area_id = 2;
    late.params[0] = 0x7777;
    auto early = Skill(kEarlyCompanionSkill);
    early.flags_82 = 0x20;
    early.attack_id = 5;
    // The records are in ascending id order, so the early companion skill, 0x10000150, comes
    // before the late one, 0x10000200.
    Write<info::skillinf_t>("btSkill", {Skill(kSummoning), Skill(kHeal, 5), Skill(kAllMpSkill, 127), attack, early,
                                        late, named, percent, Skill(kDevilZero)});
    auto costly = game_tables::Zeroed<info::difficultyinf_t>();
    costly.id = 1;
    costly.flags = 0x01;
    auto free = game_tables::Zeroed<info::difficultyinf_t>();
    free.id = kFreeDifficulty;
    // Only this bit makes skills free; the record above with 0x01 must leave the costs as they
    // are.
    free.flags = 0x02;
    Write<info::difficultyinf_t>("btDifficulty", {costly, free});
    // Each text names its own id, so "t36" in a result shows which entry was read.
    for (int32_t id : {36, 37, 58, 124, 133, 164}) get_bt_text_group(0)[id] = "t" + std::to_string(id);
    // The name is "n" and the low 12 bits of the id in decimal: 0x10000100 gives n256 and
    // 0x10000999 gives n2457.
    for (int32_t id : {kHeal, kAllMpSkill, kAttack, kNoRecord, kSummoning, kLateCompanionSkill, kEarlyCompanionSkill,
                       kDevilNamed, kDevilPercent, kDevilZero})
      get_bt_text_group(1)[id] = "n" + std::to_string(id & 0xfff);
    io_->skills[kPlayer] = {kHeal, kAllMpSkill, kAttack, kNoRecord};
  }
  void TearDown() override {
    // The menus go first, while the process and the tables they were built on still exist.
    Close();
    EraseScriptVar("Difficulty");
    data::active_valets_section().modify().clear();
    reset_bt_text();
    GameTablesTest::TearDown();
  }

  camp::system_t* Start() {
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    // An EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(camp::start_camp_process(facility, io_), 1);
    return camp::running_camp_system();
  }
  // The list of the command, opened from the command menu as the player opens it.
  std::shared_ptr<camp::itemlike_menu_t> Open(int32_t command) {
    // The root menu is kept in the fixture so that it lives as long as the list opened from it.
    root_ = velkor::pre_shared::make<camp::command_menu_t>(Start(), camp::node_t::path_t{});
    root_->build();
    // Deciding the command pushes its list onto the focus stack, where the next line picks it up.
    // If something else is on top the cast gives null, which the tests check before going on.
    root_->decide(nullptr, any::CAny(command), Fresh(), false);
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    return list_;
  }
  // The fixture's own references are dropped before the process is released and the globals are
  // cleared. Calling it again with nothing open is expected: TearDown does so after tests that
  // close their lists themselves.
  void Close() {
    list_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  // Collects the rows that carry a payload of the list and passes over the framework's own lines,
  // such as the close row. The pointers lead into the open menu, so they must not be used after
  // Close.
  std::vector<const camp::row_payload_t*> Payloads() {
    std::vector<const camp::row_payload_t*> rows;
    list_->menu()->for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      if (const auto* row = camp::boxed<camp::row_payload_t>(payload)) rows.push_back(row);
      // True carries the walk on to the next row.
      return true;
    });
    return rows;
  }
  // In a payload, first is the row object and second tells whether it can be chosen. All texts are
  // copied, so the result may outlive the list.
  std::vector<row_t> Rows() {
    std::vector<row_t> rows;
    for (const camp::row_payload_t* row : Payloads())
      rows.push_back({std::string(row->first->label().view()), std::string(row->first->count_text().view()),
                      row->second, row->first->key().first});
    return rows;
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  scene_test::ScopedFakes fakes_;
  camp_test::FacilityLog log_;
  std::shared_ptr<SkillIo> io_ = std::make_shared<SkillIo>();
  std::shared_ptr<camp::command_menu_t> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
};

TEST_F(CampSkillMenusTest, SkillRowsShowTheCostKeyAndUsability) {
  struct case_t {
    const char* what;
    int32_t difficulty;
    bool usable;
    std::vector<row_t> rows;
  };
  // Difficulty 0 has no record, so costs apply as usual. The skill without a record reads 0 and
  // stays grey in each case, even when the game data allows the use.
  const std::vector<case_t> cases = {
      {"costs; the standard attack's key; no record greys",
       0,
       true,
       {{"n256", "   5", true, kHeal},
        {"n257", "t164", true, kAllMpSkill},
        {"n258", "   0", true, camp::kStandardAttackKey},
        {"n2457", "   0", false, kNoRecord}}},
      {"a difficulty without the free flag bit still costs", 1, false,
       {{"n256", "   5", false, kHeal},
        {"n257", "t164", false, kAllMpSkill},
        {"n258", "   0", false, camp::kStandardAttackKey},
        {"n2457", "   0", false, kNoRecord}}},
      {"free difficulty: every cost reads 0", kFreeDifficulty, true,
       {{"n256", "   0", true, kHeal},
        {"n257", "   0", true, kAllMpSkill},
        {"n258", "   0", true, camp::kStandardAttackKey},
        {"n2457", "   0", false, kNoRecord}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Both settings are made before Open, because the rows are built with the cost and state of
    // that moment.
    SetScriptVar("Difficulty", c.difficulty);
    io_->usable = c.usable;
    ASSERT_NE(Open(36), nullptr);
    EXPECT_EQ(std::string(list_->plugin().title().view()), "t36");
    EXPECT_EQ(std::string(list_->plugin().title_right().view()), "t124");
    EXPECT_EQ(Rows(), c.rows);
    Close();
  }
}

TEST_F(CampSkillMenusTest, VisibleRowsCountTheCloseRowOnlyInTheCamp) {
  struct case_t {
    int skills;
    bool battle;
    int rows;
  };
  // In the camp the close row adds one: 3 skills give 4 rows, in battle 3. The count stops at 15,
  // so 14 skills with the close row just fit and 20 are cut off.
  const case_t cases[] = {{3, false, 4}, {3, true, 3}, {20, false, 15}, {20, true, 15}, {14, false, 15}};
  camp::system_t* system = Start();
  for (const case_t& c : cases) {
    io_->skills[kPlayer] = std::vector<int32_t>(c.skills, kHeal);
    io_->battle = c.battle;
    // A new plugin for each case, since one plugin keeps the first list it gets for a race and
    // would go on counting the first 3 skills.
    camp::skill_menu_t::plugin_t plugin(system);
    EXPECT_EQ(plugin.visible_rows(), c.rows) << c.skills << " skills, battle " << c.battle;
  }
}

TEST_F(CampSkillMenusTest, SkillListsAreAskedOncePerRaceAndFollowThePlayer) {
  io_->skills[kOtherRace] = {kAttack};
  camp::skill_menu_t::plugin_t plugin(Start());
  auto labels = [&plugin] {
    std::vector<std::string> made;
    for (const auto& row : plugin.rows()) made.emplace_back(row->label().view());
    return made;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"n256", "n257", "n258", "n2457"}));
  io_->race = kOtherRace;
  // The race is looked up again each time the rows are made, so the same plugin switches lists
  // with the player.
  EXPECT_EQ(labels(), (std::vector<std::string>{"n258"}));
  io_->race = kPlayer;
  // The game data now offers one skill, but the plugin must still show the four it got first.
  io_->skills[kPlayer] = {kHeal};
  EXPECT_EQ(labels().size(), 4u) << "the first list of the race stays cached";
  // Three calls for rows led to two requests, one for each race.
  EXPECT_EQ(io_->asked, (std::map<int32_t, int>{{kPlayer, 1}, {kOtherRace, 1}}));
}

TEST_F(CampSkillMenusTest, DeviltryRowsShowTheirTextOrPercentAndNeedTheEntryAndTheBattle) {
  io_->devil = io_->List({kDevilNamed, kDevilPercent, kDevilZero}, true);
  // An inactive entry must grey its row even though the game data would allow the use.
  io_->devil[2].active = false;
  ASSERT_NE(Open(37), nullptr);
  EXPECT_EQ(std::string(list_->plugin().title().view()), "t37");
  EXPECT_EQ(Rows(), (std::vector<row_t>{{"n1", "t133", true, kDevilNamed},
                                        {"n2", "    40%", true, kDevilPercent},
                                        {"n3", "", false, kDevilZero}}));
  Close();

  // Now the entries do not matter: the game data refuses, so the active rows turn grey as well.
  io_->usable = false;
  ASSERT_NE(Open(37), nullptr);
  for (const row_t& row : Rows()) EXPECT_FALSE(row.enabled) << row.label;
  Close();

  io_->devil.clear();
  ASSERT_NE(Open(37), nullptr);
  EXPECT_TRUE(Payloads().empty()) << "an empty deviltry list has only the framework's lines";
}

TEST_F(CampSkillMenusTest, CompanionSkillsListFlaggedRecordsAndNeedAnActiveCompanion) {
  ASSERT_NE(Open(58), nullptr);
  EXPECT_EQ(std::string(list_->plugin().title().view()), "t58");
  // Only the two flagged records appear, in table order, and neither belongs to the player's own
  // skills.
  EXPECT_EQ(Rows(), (std::vector<row_t>{{"n336", "", false, kEarlyCompanionSkill},
                                        {"n512", "", false, kLateCompanionSkill}}))
      << "no companion is out: grey although the game data allows the use";
  camp::held_handles_t held;
  Payloads()[1]->first->describe_for_cursor(held);
  EXPECT_TRUE(io_->previews.empty()) << "a grey companion skill is not previewed";
  Close();

  // One companion being out is enough to enable both rows.
  data::active_valets_section().modify().insert(0x20);
  ASSERT_NE(Open(58), nullptr);
  const auto rows = Payloads();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0]->second);
  EXPECT_TRUE(rows[1]->second);
  // Cleared so that only the two calls below count, whatever opening the list may have recorded.
  io_->previews.clear();
  for (const auto* row : rows) row->first->describe_for_cursor(held);
  // The early skill goes through as it stands, with attack_id 5 and area_id 0. The late one keeps
  // its id but arrives with both other fields replaced.
  EXPECT_EQ(io_->previews, (std::vector<std::vector<int32_t>>{{kEarlyCompanionSkill, 5, 0},
                                                              {kLateCompanionSkill, 0x7777, 0x220000f0}}))
      << "effect kind 55 is previewed through a copy";
  // Writing the replacements into the shared record instead of a copy would change the skill for
  // each later lookup.
  EXPECT_EQ(info::find_skillinf(kLateCompanionSkill)->attack_id, 1) << "the table itself is unchanged";
}

TEST_F(CampSkillMenusTest, DecidingUsesTheSkillTheWayItsListSays) {
  io_->devil = io_->List({kDevilPercent}, true);
  data::active_valets_section().modify().insert(0x20);
  struct case_t {
    int32_t command;
    std::string use;
  };
  // The first row of each list is decided: kHeal, the only deviltry entry, and the companion skill
  // with the lower id.
  const case_t cases[] = {{36, "skill:" + std::to_string(kHeal)},
                          {37, "devil:" + std::to_string(kDevilPercent)},
                          {58, "skill:" + std::to_string(kEarlyCompanionSkill)}};
  for (const case_t& c : cases) {
    io_->uses.clear();
    ASSERT_NE(Open(c.command), nullptr);
    // The result has to be the one the game data gave, not a value of the row's own.
    EXPECT_EQ(Payloads().front()->first->decide(*list_, nullptr, Fresh(), false), camp::camp_io_t::scheduled);
    EXPECT_EQ(io_->uses, std::vector<std::string>{c.use});
    Close();
  }
}

TEST_F(CampSkillMenusTest, TheSummoningSkillOpensTheSummonList) {
  io_->skills[kPlayer] = {kSummoning};
  // The game data refuses skills here, which would grey an ordinary row; the summoning row must
  // ignore it.
  io_->usable = false;
  ASSERT_NE(Open(36), nullptr);
  const auto rows = Payloads();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]->second) << "the summoning row is always white";
  // Drops the sounds made while opening, so that only the decision's own is compared below.
  fakes_.shell.effects.clear();
  // The result is 0 and not scheduled, because opening the summon list uses no skill; uses stays
  // empty for the same reason.
  EXPECT_EQ(rows[0]->first->decide(*list_, nullptr, Fresh(), false), 0);
  EXPECT_NE(camp::focus_stack.back().lock(), list_) << "the summon list is on top";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_TRUE(io_->uses.empty());
}

}  // namespace
