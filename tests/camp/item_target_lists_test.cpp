// The lists a tool opens over the bag: finding the tool again, which rows each list enables, the
// enhancement preview, and what deciding a row asks of the game data, with its sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/summon_list.h"
#include "camp/menu/item_target_lists.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "menu2/widgets.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;
using camp_test::PieceOf;

constexpr int32_t kTool = 0x06000010;
constexpr int32_t kHerb = 0x06000011;
constexpr int32_t kSword = 0x07000001;
constexpr int32_t kShield = 0x08000001;

// The game data's answers, recording what the lists ask of it.
class TargetIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return battle; }
  void identify_item(data::item_t* item) override { item->make_identified(); }
  bool config_item_op_a(data::item_list_t*, int32_t, int32_t) override { return raisable; }
  // A refusal leaves the list alone and reports a raise of 0. An accepted raise is applied in full
  // with no cap, so a test that decides a row must pick a level that leaves room for it.
  count_result_t config_item_op_b(data::item_list_t* list, int32_t index, int32_t delta) override {
    if (!raise_accepted) return {refused, 0};
    list->modify()[static_cast<size_t>(index)].level += delta;
    return {done, delta};
  }
  int32_t consume_item(int32_t index, frame_t, data::item_t* before, data::item_t* after) override {
    // The level -1000 stands for a call without a before record, which no level used in these
    // tests can be confused with. The after record is copied, so later changes to the bag do not
    // alter what was recorded.
    uses.push_back({index, before != nullptr ? before->level : -1000, after != nullptr ? *after : data::item_t()});
    return use_answer;
  }
  int32_t use_floor_item(const data::item_t& item, frame_t, data::item_t*, data::item_t* after) override {
    // A floor item has no bag index, so its id is stored as -1 - id. That is negative for the ids
    // used here and cannot be taken for a bag position.
    uses.push_back({-1 - item.id, -1000, after != nullptr ? *after : data::item_t()});
    return use_answer;
  }
  // Refuses position 1 only, which lets the exchange test see one enabled and one disabled row in
  // the same bag.
  bool has_usable_item(int32_t index) override { return index != 1; }
  int32_t swap_item(const data::item_t& held, bool* keep, int32_t index) override {
    uses.push_back({index, -1000, held});
    // Clearing keep tells the row that the sound has been dealt with, so it must add none of its
    // own.
    if (swap_sounds_itself) *keep = false;
    return use_answer;
  }
  int32_t use_bag_item(const velkor::info::skillinf_t*, int32_t index, frame_t) override {
    uses.push_back({index, -1000, data::item_t()});
    return use_answer;
  }
  void post_message(const velkor::string_t& text, int32_t) override { posted.push_back(text.c_str()); }
  void show_log_lines(const velkor::string_t& text) override { logged.push_back(text.c_str()); }

  struct use_t {
    int32_t index;
    int32_t level_before;
    data::item_t after;
  };
  bool battle = true;
  bool raisable = true;
  bool raise_accepted = true;
  bool swap_sounds_itself = false;
  int32_t use_answer = done;
  std::vector<use_t> uses;
  std::vector<std::string> posted;
  std::vector<std::string> logged;
};

class CampItemTargetListsTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    // Bag and storage are shared by the whole test program, so their records and the storage limit
    // are saved here and put back in TearDown.
    saved_bag_ = data::bag().records();
    saved_storage_ = data::storage().records();
    saved_storage_limit_ = data::storage().limit();
    data::storage().modify().clear();
    data::storage().set_limit(10);
    // Each message text names its own id, so a posted string shows which message was chosen.
    for (int32_t id : {171, 172}) get_bt_text_group(0)[id] = "text" + std::to_string(id);
    tool_.value_switch = 6;
    // This flag is the only difference between no_transfer_ and herb_, which share id and kind, so
    // the transfer case tests the flag alone.
    no_transfer_.flags1 |= 0x02;
    skill_.effect_kind = 14;
    // The first parameter is the kind the skill works on, matching the 7 that sword_ is made with;
    // the second is the raise, so a sword at level 2 goes to 7.
    skill_.params[0] = 7;
    skill_.params[1] = 5;
  }
  void TearDown() override {
    // The menus are released before the camp process they ran in, and the focus stack and current
    // system are cleared after it. The bag and storage come back once nothing of the camp is left
    // to read them.
    list_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    reset_bt_text();
    data::bag().modify() = saved_bag_;
    data::storage().modify() = saved_storage_;
    data::storage().set_limit(saved_storage_limit_);
    CampTest::TearDown();
  }

  // A running camp with a list open, for the rows' decides.
  camp::system_t* Open() {
    // The process has to be running before its system can be fetched, and the menus below are
    // built on that system.
    EXPECT_EQ(camp::start_camp_process(facility(true, false, false), io_), 1);
    camp::system_t* system = camp::running_camp_system();
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(system, camp::node_t::path_t{}, 1);
    root_->build();
    // The appraisal list serves merely as an open menu to hand to decide; the tests fill the bag
    // afterwards and build their own rows.
    camp::open_item_list(*root_, std::make_unique<camp::appraise_menu_t::plugin_t>(system, User(0)), Fresh());
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    EXPECT_NE(list_, nullptr);
    // Opening the camp and the list may play sounds; dropping them lets a test compare the whole
    // list of effects after its decide.
    fakes_.shell.effects.clear();
    return system;
  }
  template <class Row, class... Extra>
  int32_t Decide(int32_t index, camp::item_user_t user, Extra... extra) {
    const Row row(camp::running_camp_system(), data::bag().records()[static_cast<size_t>(index)], index,
                  std::move(user), extra...);
    return row.decide(*list_, nullptr, Fresh(), false);
  }
  // A bag of the tool and a sword; a second sword held outside the bag.
  std::shared_ptr<data::item_t> ToolAndSwordBag() {
    data::bag().modify() = {PieceOf(tool_, 1), PieceOf(sword_, 0)};
    return std::make_shared<data::item_t>(PieceOf(sword_, 3));
  }
  // With a null record the tool is looked for in the bag by id, starting at the hint. A test that
  // passes a record instead means a tool held outside the bag.
  static camp::item_user_t User(int32_t hint) { return {kTool, hint, nullptr}; }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }
  static data::item_t Unidentified(const velkor::info::unitinf_t& kind) {
    data::item_t item = PieceOf(kind, 1);
    item.make_unidentified();
    return item;
  }
  std::vector<std::string> Sounds() const { return fakes_.shell.effects; }

  velkor::info::unitinf_t tool_ = camp_test::ItemKind(kTool, 6, 9);
  velkor::info::unitinf_t herb_ = camp_test::ItemKind(kHerb, 6, 9);
  velkor::info::unitinf_t no_transfer_ = camp_test::ItemKind(kHerb, 6, 9);
  velkor::info::unitinf_t sword_ = camp_test::ItemKind(kSword, 7);
  velkor::info::unitinf_t shield_ = camp_test::ItemKind(kShield, 8);
  velkor::info::skillinf_t skill_{};
  // Shared with the running camp, so a flag changed after Open takes effect on the next question a
  // row asks.
  std::shared_ptr<TargetIo> io_ = std::make_shared<TargetIo>();
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
  std::vector<data::item_t> saved_bag_;
  std::vector<data::item_t> saved_storage_;
  int32_t saved_storage_limit_ = 0;
};

TEST_F(CampItemTargetListsTest, TheToolIsFoundFromItsHintThenFromTheStart) {
  struct case_t {
    const char* what;
    std::vector<int32_t> bag;
    camp::item_user_t user;
    std::pair<bool, int32_t> found;
  };
  // With tools at 0 and 3, hint 2 finds 3, as the search runs forward first; with a tool at 0
  // only, the same hint wraps round to 0. A held record counts as found but has no bag position,
  // hence true with -1.
  const std::vector<case_t> cases = {
      {"hint 0, tool now at 5", {kHerb, kHerb, kHerb, kHerb, kHerb, kTool}, User(0), {true, 5}},
      {"from the hint before the start", {kTool, kHerb, kHerb, kTool}, User(2), {true, 3}},
      {"wraps to the start", {kTool, kHerb, kHerb}, User(2), {true, 0}},
      {"hint past the end", {kHerb, kTool}, User(9), {true, 1}},
      {"tool gone", {kHerb}, User(0), {false, -1}},
      {"held record", {}, {0, 0, std::make_shared<data::item_t>()}, {true, -1}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<data::item_t> bag;
    for (int32_t id : c.bag) bag.push_back(PieceOf(id == kTool ? tool_ : herb_, 1));
    data::bag().modify() = bag;
    EXPECT_EQ(camp::find_user_item(c.user), c.found);
  }
}

// Every hex digit of a tag is halved and rounded up: f becomes 8, a becomes 5, 4 becomes 2 and 1
// stays 1, so ff8040 turns into 884020. Brackets that are not closed, are empty or hold other
// letters stay as they are.
TEST(ItemTargetColourTags, DisabledNamesHaveTheirColourTagsDimmed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[ff8040]Sword[ffffff]", "[884020]Sword[888888]"},
      {"{07}[FFaa01]x", "{07}[885501]x"},
      {"[ff", "[ff"},
      {"[]ff]", "[]ff]"},
      {"[zz]", "[zz]"},
      // A double-byte character whose second byte is '[' starts no tag.
      {"\x83[ff]", "\x83[ff]"},
  };
  for (const auto& [given, dimmed] : cases) {
    EXPECT_EQ(std::string(camp::dim_colour_tags(velkor::string_t(given)).c_str()), dimmed) << given;
  }
}

TEST_F(CampItemTargetListsTest, AppraisalIdentifiesTheRowAndUsesTheToolUp) {
  Open();
  // The bag is replaced after Open, so the rows are built from these records and not from those
  // the open list was filled with.
  data::bag().modify() = {PieceOf(tool_, 1), Unidentified(sword_), PieceOf(shield_, 0)};
  camp::appraise_menu_t::data_t unknown(camp::running_camp_system(), data::bag().records()[1], 1, User(0));
  camp::appraise_menu_t::data_t known(camp::running_camp_system(), data::bag().records()[2], 2, User(0));
  EXPECT_TRUE(unknown.is_enabled());
  EXPECT_FALSE(known.is_enabled());

  EXPECT_EQ(Decide<camp::appraise_menu_t::data_t>(1, User(0)), camp::camp_io_t::done);
  EXPECT_TRUE(data::bag().records()[1].is_identified());
  ASSERT_EQ(io_->uses.size(), 1u);
  // The use names the tool's position 0, not the appraised row's 1, because the tool is what gets
  // used up.
  EXPECT_EQ(io_->uses[0].index, 0);
  EXPECT_EQ(io_->uses[0].after.id, kSword);
  EXPECT_TRUE(io_->uses[0].after.is_identified()) << "the tool is told the identified record";
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));

  fakes_.shell.effects.clear();
  // Without the tool the decide must stop before it identifies anything: the sword stays
  // unidentified, no use is added and the refusal sound plays.
  data::bag().modify() = {Unidentified(sword_)};
  EXPECT_EQ(Decide<camp::appraise_menu_t::data_t>(0, User(0)), -1) << "the tool left the bag";
  EXPECT_FALSE(data::bag().records()[0].is_identified());
  EXPECT_EQ(io_->uses.size(), 1u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
}

TEST_F(CampItemTargetListsTest, EnhancementEnablesRowsOfTheSkillsKind) {
  Open();
  struct case_t {
    const char* what;
    data::item_t item;
    int32_t effect_kind;
    bool raisable;
    bool enabled;
  };
  // A row needs an identified item of the skill's kind, a known effect and the game data's
  // consent. The first case meets them all, and the others each show one reason for a disabled
  // row.
  const std::vector<case_t> cases = {
      {"weapon of the target kind", PieceOf(sword_, 0), 14, true, true},
      {"the game data refuses the raise", PieceOf(sword_, 0), 14, false, false},
      {"another kind", PieceOf(shield_, 0), 14, true, false},
      {"unidentified", Unidentified(sword_), 14, true, false},
      {"ability on a shield", PieceOf(shield_, 0), 15, true, false},
      {"unknown effect", PieceOf(sword_, 0), 3, true, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    data::bag().modify() = {c.item};
    // The rows hold a pointer to this one skill, so its effect is changed before the row is built
    // and asked.
    skill_.effect_kind = c.effect_kind;
    io_->raisable = c.raisable;
    const camp::extra_menu_t::data_t row(camp::running_camp_system(), c.item, 0, User(0), &skill_);
    EXPECT_EQ(row.is_enabled(), c.enabled);
  }
  // A row without a skill must answer disabled and not read through the null pointer.
  const camp::extra_menu_t::data_t without_skill(camp::running_camp_system(), PieceOf(sword_, 0), 0, User(0), nullptr);
  EXPECT_FALSE(without_skill.is_enabled());
}

TEST_F(CampItemTargetListsTest, EnhancementPreviewShowsTheRaiseWithinTheCap) {
  Open();
  struct case_t {
    int32_t level;
    bool raisable;
    int32_t mode;
  };
  // A negative mode carries the raise, cut off at level 99: from 97 only 2 of the 5 levels fit,
  // giving -2, while from 0 all 5 fit, giving -5. At 99, or when the raise is refused, the mode is
  // 1.
  for (const case_t& c : {case_t{97, true, -2}, case_t{0, true, -5}, case_t{99, true, 1}, case_t{0, false, 1}}) {
    data::item_t sword = PieceOf(sword_, c.level);
    data::bag().modify() = {sword};
    io_->raisable = c.raisable;
    const camp::extra_menu_t::data_t row(camp::running_camp_system(), sword, 0, User(0), &skill_);
    // Starting from 3, which no equipment case expects, shows whether the row wrote the mode at
    // all; the herb must leave it at 3.
    int32_t mode = 3;
    row.adjust_preview_mode(mode);
    EXPECT_EQ(mode, c.mode) << c.level << " " << c.raisable;
  }
  data::bag().modify() = {PieceOf(herb_, 1)};
  const camp::extra_menu_t::data_t herb(camp::running_camp_system(), PieceOf(herb_, 1), 0, User(0), &skill_);
  int32_t mode = 3;
  herb.adjust_preview_mode(mode);
  EXPECT_EQ(mode, 3) << "not equipment: no preview";
}

TEST_F(CampItemTargetListsTest, EnhancementRaisesThenUsesTheToolAndARefusalChangesNothing) {
  Open();
  data::bag().modify() = {PieceOf(sword_, 2), PieceOf(tool_, 1)};
  // The counter is compared before and after, so the test asks only that the passives were marked
  // as changed, not how many times.
  const int32_t passives = data::player_passives_change_count();
  EXPECT_EQ(Decide<camp::extra_menu_t::data_t>(0, User(1), &skill_), camp::camp_io_t::done);
  EXPECT_EQ(data::bag().records()[0].level, 7);
  EXPECT_NE(data::player_passives_change_count(), passives);
  ASSERT_EQ(io_->uses.size(), 1u);
  EXPECT_EQ(io_->uses[0].index, 1);
  // The tool is told the level from before the raise as well as the raised record, so the row has
  // to keep a copy of the sword before raising it: 2 before, 7 after.
  EXPECT_EQ(io_->uses[0].level_before, 2);
  EXPECT_EQ(io_->uses[0].after.level, 7);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));

  fakes_.shell.effects.clear();
  // The bag is not refilled here, so the sword is still at 7 and the tool still at 1. The refusal
  // must leave that level, the passives counter and the tool untouched.
  io_->raise_accepted = false;
  const int32_t before_refusal = data::player_passives_change_count();
  EXPECT_EQ(Decide<camp::extra_menu_t::data_t>(0, User(1), &skill_), -1);
  EXPECT_EQ(data::bag().records()[0].level, 7);
  EXPECT_EQ(data::player_passives_change_count(), before_refusal);
  EXPECT_EQ(io_->uses.size(), 1u) << "the tool is kept";
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
}

TEST_F(CampItemTargetListsTest, TransferEnablesRowsOnlyInBattle) {
  Open();
  data::item_t tool_stack = PieceOf(tool_, 3);
  struct case_t {
    const char* what;
    data::item_t item;
    int32_t index;
    bool battle;
    bool enabled;
  };
  // At index 0 the row is the tool itself. A single tool cannot send itself away, but a stack of
  // three still has one to use after sending one.
  const std::vector<case_t> cases = {
      {"a herb in battle", PieceOf(herb_, 1), 1, true, true},
      {"in the camp no row", PieceOf(herb_, 1), 1, false, false},
      {"the single tool itself", PieceOf(tool_, 1), 0, true, false},
      {"a stack of three tools", tool_stack, 0, true, true},
      {"no transfer", PieceOf(no_transfer_, 1), 1, true, false},
      {"unidentified", Unidentified(herb_), 1, true, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    io_->battle = c.battle;
    data::bag().modify() = {PieceOf(tool_, 1), PieceOf(herb_, 1)};
    // The row's record is also put into the bag at its index, so the answer is the same whether
    // the row reads its own copy or the bag.
    data::bag().modify()[static_cast<size_t>(c.index)] = c.item;
    const camp::transfer_menu_t::data_t row(camp::running_camp_system(), c.item, c.index, User(0));
    EXPECT_EQ(row.is_enabled(), c.enabled);
  }
}

TEST_F(CampItemTargetListsTest, TransferSendsOnePieceAndLowersTheToolIndex) {
  Open();
  // The herb lies before the tool, so once its only piece has gone the bag closes up and the tool
  // moves from 1 to 0. Using the old index would miss it.
  data::bag().modify() = {PieceOf(herb_, 1), PieceOf(tool_, 1)};
  EXPECT_EQ(Decide<camp::transfer_menu_t::data_t>(0, User(1)), camp::camp_io_t::done);
  ASSERT_EQ(data::storage().records().size(), 1u);
  EXPECT_EQ(data::storage().records()[0].id, kHerb);
  ASSERT_EQ(io_->uses.size(), 1u);
  EXPECT_EQ(io_->uses[0].index, 0) << "the herb left from before the tool";
  EXPECT_EQ(io_->uses[0].after.id, kHerb);
  EXPECT_EQ(io_->logged.size(), 1u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));

  io_->uses.clear();
  // From a stack of three one piece goes and two stay in place, so no record is removed and the
  // tool keeps index 1.
  data::bag().modify() = {PieceOf(herb_, 3), PieceOf(tool_, 1)};
  EXPECT_EQ(Decide<camp::transfer_menu_t::data_t>(0, User(1)), camp::camp_io_t::done);
  EXPECT_EQ(data::bag().records()[0].stack_count, 2);
  ASSERT_EQ(io_->uses.size(), 1u);
  EXPECT_EQ(io_->uses[0].index, 1) << "the stack stayed: the tool did not move";
}

TEST_F(CampItemTargetListsTest, TransferRefusalsFollowTheStoragesAnswer) {
  Open();
  // The sword has to be both cursed and worn to be refused here, so both are set on the record.
  data::item_t worn_cursed = PieceOf(sword_, 0);
  worn_cursed.flags |= data::item_t::kCursed;
  worn_cursed.wearer = 1;
  struct case_t {
    const char* what;
    data::item_t item;
    int32_t storage_limit;
    int32_t answer;
    std::vector<std::string> posted;
    const char* sound;
  };
  // The two refusals are answered differently. A full storage posts its message and answers
  // scheduled with the accepting sound, while a worn cursed item answers -1 with the refusing one.
  // In both, the tool is not used and the bag keeps its two records.
  const std::vector<case_t> cases = {
      {"storage full", PieceOf(sword_, 0), 0, camp::camp_io_t::scheduled, {"text171"}, "se001"},
      {"worn and cursed", worn_cursed, 10, -1, {"text172"}, "se003"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    io_->posted.clear();
    io_->uses.clear();
    fakes_.shell.effects.clear();
    // A limit of 0 makes the storage full while it is still empty, so the check for no stored
    // records holds in both cases.
    data::storage().set_limit(c.storage_limit);
    data::bag().modify() = {c.item, PieceOf(tool_, 1)};
    EXPECT_EQ(Decide<camp::transfer_menu_t::data_t>(0, User(1)), c.answer);
    EXPECT_EQ(io_->posted, c.posted);
    EXPECT_TRUE(io_->uses.empty());
    EXPECT_TRUE(data::storage().records().empty());
    EXPECT_EQ(data::bag().records().size(), 2u);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{c.sound}));
  }
}

TEST_F(CampItemTargetListsTest, CookingTakesFoodAndExchangeAsksTheGameData) {
  Open();
  velkor::info::unitinf_t food = camp_test::ItemKind(0x06000020, 6, 9);
  // The family is what makes this item food; the herb has the same kind but not this family, and
  // its row is disabled.
  food.family_id = 0x21000060;
  data::bag().modify() = {PieceOf(food, 1), PieceOf(herb_, 1)};
  const camp::food2sweets_menu_t::data_t cake(camp::running_camp_system(), data::bag().records()[0], 0, &skill_);
  const camp::food2sweets_menu_t::data_t herb(camp::running_camp_system(), data::bag().records()[1], 1, &skill_);
  EXPECT_TRUE(cake.is_enabled());
  EXPECT_FALSE(herb.is_enabled());
  // The row is enabled, yet the game data can still refuse when asked, and the row must pass that
  // -1 on with the refusal sound.
  io_->use_answer = -1;
  EXPECT_EQ(cake.decide(*list_, nullptr, Fresh(), false), -1) << "the camp refuses the skill";
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));

  struct case_t {
    bool sounds_itself;
    int32_t answer;
    std::vector<std::string> sounds;
  };
  auto held = std::make_shared<data::item_t>(PieceOf(sword_, 3));
  // The row picks its sound from the answer, unless the game data has played one itself; then the
  // swap still succeeds but adds no sound.
  for (const case_t& c : {case_t{false, camp::camp_io_t::swapped, {"se001"}}, case_t{false, -1, {"se003"}},
                          case_t{true, camp::camp_io_t::swapped, {}}}) {
    io_->uses.clear();
    fakes_.shell.effects.clear();
    io_->swap_sounds_itself = c.sounds_itself;
    io_->use_answer = c.answer;
    const camp::swap_menu_t::data_t row(camp::running_camp_system(), data::bag().records()[0], 0, held);
    EXPECT_TRUE(row.is_enabled());
    EXPECT_EQ(row.decide(*list_, nullptr, Fresh(), false), c.answer);
    ASSERT_EQ(io_->uses.size(), 1u);
    // The record handed to the exchange is the held sword, not the bag row it is swapped for.
    EXPECT_EQ(io_->uses[0].after.id, kSword);
    EXPECT_EQ(Sounds(), c.sounds) << c.sounds_itself << " " << c.answer;
  }
  // The fake refuses position 1, so this row is disabled although the held item is the same as
  // before.
  EXPECT_FALSE(camp::swap_menu_t::data_t(camp::running_camp_system(), data::bag().records()[1], 1, held).is_enabled());
}

TEST_F(CampItemTargetListsTest, ListsOfferSortingAndPlaceTheirNextMenuByKind) {
  camp::system_t* system = Open();
  auto held = ToolAndSwordBag();
  struct case_t {
    const char* what;
    std::function<std::unique_ptr<camp::itemlike_plugin_t>()> make;
    bool sorting_offered;
    float next_menu_x;  // for a list at 100, 337 wide, child gap 8
  };
  // A list opened by a held tool, or for an exchange, puts the next menu beside it at 100 + 337 +
  // 8 = 445. The others let it overlap the list at 168, which is 68 to the right of the list's
  // edge.
  const std::vector<case_t> cases = {
      {"appraisal by a bag tool", [&] { return std::make_unique<camp::appraise_menu_t::plugin_t>(system, User(0)); },
       false, 168.0f},
      {"transfer by a held tool",
       [&] { return std::make_unique<camp::transfer_menu_t::plugin_t>(system, camp::item_user_t{0, 0, held}); },
       false, 445.0f},
      {"cooking", [&] { return std::make_unique<camp::food2sweets_menu_t::plugin_t>(system, 0x10050008, &skill_); },
       false, 168.0f},
      {"exchange", [&] { return std::make_unique<camp::swap_menu_t::plugin_t>(system, held); }, true, 445.0f},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<camp::itemlike_plugin_t> plugin = c.make();
    // The offset has to be read before the next call, which moves the plugin into the list.
    EXPECT_EQ(plugin->offset_x(100.0f, 337.0f, 8.0f), c.next_menu_x);
    camp::open_item_list(*root_, std::move(plugin), Fresh());
    auto opened = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(opened, nullptr);
    bool sorting = false;
    opened->menu()->for_each_row([&sorting](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      // Command rows carry a plain number and item rows do not, so the type is checked before the
      // value is read. The flag stays set once the sorting command, 49, has been seen.
      sorting = sorting || (payload.type() == any::CAny::int_type && payload.int_value() == 49);
      return true;
    });
    EXPECT_EQ(sorting, c.sorting_offered);
    opened->close();
  }
}

TEST_F(CampItemTargetListsTest, ToolListsAndTheSummonListStopALongCancelBeingTimed) {
  camp::system_t* system = Open();
  auto held = ToolAndSwordBag();
  struct case_t {
    const char* what;
    // The plugins are made by functions called inside the loop, so each is built just before its
    // own list opens. The lambdas refer to system and held, which outlive the loop.
    std::function<std::unique_ptr<camp::itemlike_plugin_t>()> make;
    bool disarms;
  };
  const std::vector<case_t> cases = {
      {"appraisal", [&] { return std::make_unique<camp::appraise_menu_t::plugin_t>(system, User(0)); }, true},
      {"enhancement", [&] { return std::make_unique<camp::extra_menu_t::plugin_t>(system, User(0)); }, true},
      {"transfer by a held tool",
       [&] { return std::make_unique<camp::transfer_menu_t::plugin_t>(system, camp::item_user_t{0, 0, held}); }, true},
      {"summon", [&] { return std::make_unique<camp::summon2_menu_t::plugin_t>(system, 0x1000002c, &skill_); }, true},
      {"cooking", [&] { return std::make_unique<camp::food2sweets_menu_t::plugin_t>(system, 0x10050008, &skill_); },
       false},
      {"exchange", [&] { return std::make_unique<camp::swap_menu_t::plugin_t>(system, held); }, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // The cancel key went down 0.2 s ago in the menu that opens the list.
    std::shared_ptr<menu2::CWidget::CLongCancel> shared = menu2::CWidget::LockLongCancel();
    ASSERT_NE(shared, nullptr) << "the open lists share it";
    // State and deadline are set again for each case, since an earlier list may have left the
    // shared deadline at infinity.
    shared->state = 1;
    shared->deadline = 0.3;
    camp::open_item_list(*root_, c.make(), Fresh());
    auto opened = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(shared->state, 1);
    // Disarming moves the deadline to infinity, so it can no longer pass, but keeps the state at
    // 1: the key still counts as down. The cooking and exchange lists leave the deadline finite.
    EXPECT_EQ(std::isinf(shared->deadline), c.disarms) << shared->deadline;
    // Closing each list keeps it from staying on top of the focus stack when the next case opens
    // its own.
    opened->close();
  }
}

}  // namespace
