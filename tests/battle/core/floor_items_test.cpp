// The items of a floor: the initial items within their budgets, the bonus items, a boss's
// reward items that leave the generators as they were, the reward candidates and the spirit
// drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "battle/core/placement/reward_candidates.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/game_variables.h"
#include "data/sections/streak_rolls.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/drop_record.h"
#include "tests/battle/test_unit.h"
#include "data/sections/dungeon_values.h"
#include "data/party/youriki.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

namespace {

namespace info = velkor::info;
namespace battle = velkor::battle;
using velkor::battle::system_t;

constexpr std::int32_t kFloorKey = 40;
constexpr std::int32_t kHerb = 0x06000001;   // class 8 (kind 9)
constexpr std::int32_t kBonusA = 0x06300001;

info::unitinf_t ItemRecord(std::int32_t id, std::int32_t kind) {
  auto record = game_tables::Item(id, kind, 0x01);
  return record;
}

// Builds a drop record with a rate in percent; lo and hi stay 0 where a test does not need them.
info::droppedinf_normal_t Drop(std::int32_t id, std::int16_t rate, std::int16_t lo = 0, std::int16_t hi = 0) {
  return battle_test::DropRecord(id, rate, lo, hi);
}

// The item records of the floor and the eight bonus A kinds.
std::vector<info::unitinf_t> WithBonusKinds(std::vector<info::unitinf_t> records) {
  for (std::int32_t i = 0; i < 8; ++i) records.push_back(ItemRecord(kBonusA + i, 9));
  // The bonus kinds are appended, so sorting brings the table into ascending id order whatever the
  // caller passed.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return records;
}

// Which of the eight kinds comes up is left to the draw, so tests count them together.
std::size_t CountBonus(const std::multiset<std::int32_t>& ids) {
  std::size_t count = 0;
  for (std::int32_t i = 0; i < 8; ++i) count += ids.count(kBonusA + i);
  return count;
}

// Writes a float at a byte offset of a record. memcpy works at any alignment; the offset plus four
// bytes has to lie inside the record.
void SetFloat(void* record, std::size_t offset, float value) {
  std::memcpy(static_cast<std::uint8_t*>(record) + offset, &value, sizeof value);
}

// Two rooms of 8 by 4 cells with one column between them.
const std::vector<std::string> kRooms = {
    "11111111.22222222",
    "11111111.22222222",
    "11111111.22222222",
    "11111111.22222222",
};

// Runs a battle on a two-room floor whose record and difficulty each test controls. Unit and drop
// tables are written before Start; changes to difficulty_ come after it.
class FloorItemsTest : public battle_test::BattleSystemTest {
 protected:
  // Starts the battle and gives it a floor with the item budget total_lo to total_hi. Each pair
  // sets the count range of one category. Start clears difficulty_, so a value set before the call
  // would be lost; the battle keeps a pointer to it, so later changes take effect directly.
  void Start(std::int8_t total_lo, std::int8_t total_hi, std::vector<std::pair<std::size_t, std::pair<int, int>>> pairs = {}) {
    difficulty_ = game_tables::Zeroed<info::difficultyinf_t>();
    system_ = &StartBattle();
    LoadFloor(kRooms);
    system_->difficulty = &difficulty_;
    system_->floor_state->floor_level = 5;
    auto floor = game_tables::Zeroed<info::floorinf_t>();
    floor.id = kFloorKey;
    floor.level = 5;
    auto* bytes = reinterpret_cast<std::int8_t*>(&floor);
    bytes[44] = total_lo;
    bytes[45] = total_hi;
    for (const auto& [category, range] : pairs) {
      // Category c has its range at bytes 44 + 2c and 45 + 2c, so category 8 uses 60 and 61.
      // Category 0 would overwrite the total budget.
      bytes[44 + 2 * category] = static_cast<std::int8_t>(range.first);
      bytes[45 + 2 * category] = static_cast<std::int8_t>(range.second);
    }
    bytes[84] = 3;  // youkon of an ordinary kill
    bytes[85] = 7;  // of a boss kill
    Write<info::floorinf_t>("btFloor", {floor});
    system_->floor_state->floor_key = kFloorKey;
    // The pointer is looked up only after the table has been written, and the caches are cleared
    // last, so that nothing derived from an earlier record remains in use.
    system_->floor_state->floor = info::find_floorinf(kFloorKey);
    system_->clear_floor_record_caches();
  }
  // Lets go of the placed items while the battle still exists. A test that ends the battle itself
  // sets system_ to null first.
  void TearDown() override {
    if (system_ != nullptr) system_->lowers.entries.clear();
    BattleSystemTest::TearDown();
  }
  // A multiset keeps duplicates, so tests can check how many items of one id were placed.
  std::multiset<std::int32_t> ItemIds() const {
    std::multiset<std::int32_t> ids;
    for (const auto& entry : system_->lowers.entries) ids.insert(entry.object->base_info->id);
    return ids;
  }

  info::difficultyinf_t difficulty_{};
  system_t* system_ = nullptr;
};

TEST_F(FloorItemsTest, AZeroBudgetPlacesNothingButTheWholeRangeIgnoresIt) {
  Write<info::unitinf_t>("btUnit", WithBonusKinds({ItemRecord(kHerb, 9)}));
  Write<info::droppedinf_normal_t>("btDroppednormal", {Drop(kHerb, 100)});
  // The budget is 0 while category 8 asks for exactly 2. The budget wins, and it also holds back
  // the bonus that has a chance of 1.
  Start(0, 0, {{8, {2, 2}}});
  SetFloat(&difficulty_, 140, 1.0f);  // bonus A always
  EXPECT_FALSE(system_->add_initial_item(false));
  EXPECT_TRUE(ItemIds().empty());
  // With true the category's count only decides whether its candidates take part: its range says
  // 2, but one herb is placed.
  EXPECT_TRUE(system_->add_initial_item(true));
  const std::multiset<std::int32_t> ids = ItemIds();
  EXPECT_EQ(CountBonus(ids), 1u) << "the bonus";
  EXPECT_EQ(ids.count(kHerb), 1u) << "one of every candidate whose class has a count";
}

TEST_F(FloorItemsTest, CountsComeDownToTheBudgetAndAMinimumAboveTheMaximumIsTaken) {
  Write<info::unitinf_t>("btUnit", {ItemRecord(kHerb, 9)});
  Write<info::droppedinf_normal_t>("btDroppednormal", {Drop(kHerb, 100)});
  // The range runs from 3 to 1. The minimum is used when it exceeds the maximum, so 3 herbs are
  // wanted and the budget cuts them to 2.
  Start(2, 2, {{8, {3, 1}}});
  const std::uint64_t item_state = system_->rng_item.state();
  EXPECT_TRUE(system_->add_initial_item(false));
  EXPECT_EQ(ItemIds().count(kHerb), 2u) << "3 herbs trimmed to the budget of 2";
  EXPECT_NE(system_->rng_item.state(), item_state) << "the picks draw";
}

// These two generators live outside the battle, so a needless draw would change later floors as
// well. Start leaves the bonus chance at 0, and then neither generator may move.
TEST_F(FloorItemsTest, ABonusChanceOfZeroNeverTouchesThePersistentGenerators) {
  Write<info::unitinf_t>("btUnit", WithBonusKinds({ItemRecord(kHerb, 9)}));
  Start(1, 1);
  const std::uint64_t first = velkor::data::streak_rolls()[0].generator.state();
  const std::uint64_t second = velkor::data::streak_rolls()[1].generator.state();
  system_->add_initial_item(false);
  EXPECT_EQ(velkor::data::streak_rolls()[0].generator.state(), first);
  EXPECT_EQ(velkor::data::streak_rolls()[1].generator.state(), second);
  EXPECT_EQ(CountBonus(ItemIds()), 0u);
}

TEST_F(FloorItemsTest, RewardsDrawTheSameCandidatesTwiceAndLeaveTheGeneratorsAsTheyWere) {
  Write<info::unitinf_t>("btUnit", WithBonusKinds({ItemRecord(kHerb, 9), ItemRecord(0x06000002, 9),
                                                   ItemRecord(0x06000003, 8)}));
  // Rates below 100 force real draws; with certain drops, equal results would not show that the
  // generators were put back.
  Write<info::droppedinf_normal_t>("btDroppednormal",
                                   {Drop(kHerb, 50), Drop(0x06000002, 50), Drop(0x06000003, 30)});
  Start(1, 1);
  const std::uint64_t item_state = system_->rng_item.state();
  const std::uint64_t acq_state = system_->rng_acq[0].state();
  EXPECT_EQ(system_->add_reward_item(battle::kInvalidPoint, 9, 0.0f, 0, false), 0) << "race 0: no spirit result";
  const std::multiset<std::int32_t> first = ItemIds();
  EXPECT_FALSE(first.empty());
  // The call draws and then restores both generators, which is why the same request repeated below
  // gives the same items.
  EXPECT_EQ(system_->rng_item.state(), item_state);
  EXPECT_EQ(system_->rng_acq[0].state(), acq_state);
  // ItemIds lists what lies on the floor, so the first reward has to go before the second is
  // compared.
  system_->lowers.entries.clear();
  system_->add_reward_item(battle::kInvalidPoint, 9, 0.0f, 0, false);
  EXPECT_EQ(ItemIds(), first);
  // The missing point is the middle cell of the first room.
  const battle::grid_rect_t room = system_->stratum->structure->rooms.front();
  // Half of the width minus one, rounded down: in an 8 by 4 room this is the cell 3 along x and 1
  // along z from the corner.
  const battle::grid_point_t middle{room.x0 + (room.x1 - room.x0 - 1) / 2, room.z0 + (room.z1 - room.z0 - 1) / 2};
  const auto at_middle = std::any_of(system_->lowers.entries.begin(), system_->lowers.entries.end(),
                                     [&](const auto& entry) { return entry.object->point == middle; });
  EXPECT_TRUE(at_middle);
}

TEST_F(FloorItemsTest, TheRewardBonusRateGivesWholeBonusItemsAndAChanceForTheRest) {
  Write<info::unitinf_t>("btUnit", WithBonusKinds({}));
  Start(1, 1);
  // The number of bonus items is this rate times the value passed: 2.0 * 1.0 gives two for
  // certain.
  SetFloat(&difficulty_, 124, 2.0f);
  system_->add_reward_item({6, 6}, 4, 0.0f, 0, false);
  EXPECT_TRUE(ItemIds().empty()) << "a value of 0 skips the bonus";
  system_->add_reward_item({6, 6}, 4, 1.0f, 0, false);
  EXPECT_EQ(CountBonus(ItemIds()), 2u);
  system_->lowers.entries.clear();
  // 2.5 gives two items and a chance of one half for a third, so the test accepts both outcomes.
  SetFloat(&difficulty_, 124, 2.5f);
  system_->add_reward_item({6, 6}, 4, 1.0f, 0, false);
  const std::size_t placed = CountBonus(ItemIds());
  EXPECT_TRUE(placed == 2u || placed == 3u) << placed;
}

TEST_F(FloorItemsTest, BossYoukonAlwaysDropsUntilTheHeldLimit) {
  Start(1, 1);
  // The result is a kind rather than an amount: 2 for a boss and 1 for an ordinary kill.
  // youkon_amount turns it into the floor record's 7 or 3.
  EXPECT_EQ(system_->youkon_drop(true, false), 2);
  EXPECT_EQ(system_->youkon_amount(2), 7);
  EXPECT_EQ(system_->youkon_amount(1), 3);
  EXPECT_EQ(system_->youkon_amount(0), 0);
  system_->boss_youkon = false;
  EXPECT_EQ(system_->youkon_drop(true, false), 0);
  // Switched on again, so that the 0 below can only come from the held amount.
  system_->boss_youkon = true;
  velkor::data::set_ivalue(4, 999);
  EXPECT_EQ(system_->youkon_drop(true, false), 0) << "the held youkon reached config 185's default";
}

// Follows the drop from the race to its group (1234 belongs to 1230), on to the script, whose
// answer n means grade n + 1, and then to the name text. The drop id is returned only if each step
// succeeds; an ordinary kill must also win a draw.
TEST_F(FloorItemsTest, AKotodamaNeedsTheScriptsAnswerAndItsNameAndAnOrdinaryKillItsChance) {
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  // The fake script function stores its argument in the global asked and returns the global
  // answer, so the test can see the question and choose the reply.
  ASSERT_EQ(luaL_dostring(state, "answer = 0 function BTL_GetOpenedKotodama(n) asked = n return answer end"),
            0);
  fakes_.script.state = state;
  // The value is Lua source, so "'1'" is a string and "2 - 1" is the number 1. A failed ASSERT
  // leaves only this lambda, not the whole test.
  const auto set_answer = [state](const char* value) {
    ASSERT_EQ(luaL_dostring(state, (std::string("answer = ") + value).c_str()), 0);
  };
  // Group 1 names the first two grades of group 1230; race 1240's record refuses ordinary kills.
  const std::int32_t first = battle::kotodama_id(1230, 1);
  const std::int32_t second = battle::kotodama_id(1230, 2);
  velkor::tree_object_writer_t texts;
  texts.put_string("1");
  {
    auto names = velkor::tree_object_writer_t::open_nested(texts);
    // Race 1240 gets a name for grade 1 so that its later refusal comes from its record and not
    // from a missing name.
    for (std::int32_t id : {first, second, battle::kotodama_id(1240, 1)}) {
      names.put_string(std::to_string(id).c_str());
      names.put_string("word");
    }
  }
  WriteFile("data/btText.dat", texts.finish());
  auto refusing = battle_test::UnitInfo(1240);
  reinterpret_cast<std::uint8_t*>(&refusing)[74] = 0x40;
  Write<info::unitinf_t>("btUnit", {battle_test::UnitInfo(1230), refusing});
  WriteConfig({{43, 0.999999999}});  // a draw that all but always hits
  Start(1, 1);
  // Builds the generator from the seeds stored in the dungeon state at each call, so two equal
  // readings mean that no draw was kept.
  const auto kotodama_state = [] {
    const velkor::data::dungeon_state_t& dungeon = velkor::data::dungeon_state();
    return velkor::data::seed_pair_generator(dungeon, velkor::data::kKotodamaSeeds).state();
  };

  EXPECT_EQ(system_->kotodama_drop(1234, true), first) << "answer 0 is grade 1";
  lua_getglobal(state, "asked");
  EXPECT_EQ(lua_tointeger(state, -1), 1230) << "the script is asked for the group";
  lua_pop(state, 1);
  set_answer("1");
  EXPECT_EQ(system_->kotodama_drop(1234, true), second);
  // 2 would be grade 3, which has no name; a string is refused even if it reads as a number, and
  // so is nil.
  for (const char* refused : {"2", "'1'", "nil"}) {
    set_answer(refused);
    EXPECT_EQ(system_->kotodama_drop(1234, true), 0) << refused;
  }
  set_answer("2 - 1");
  // Race 4321 leads to group 4320, and the names hold nothing for it.
  EXPECT_EQ(system_->kotodama_drop(4321, true), 0) << "no name for the id";
  system_->boss_kotodama = false;
  EXPECT_EQ(system_->kotodama_drop(1234, true), 0);

  const std::uint64_t before = kotodama_state();
  EXPECT_EQ(system_->kotodama_drop(1234, false), second) << "an ordinary kill takes its chance";
  const std::uint64_t drawn = kotodama_state();
  EXPECT_NE(drawn, before);
  // Grade 1 is the only named grade of 1240; with the answer still at 1 the name check alone would
  // refuse it.
  set_answer("0");
  EXPECT_EQ(system_->kotodama_drop(1240, false), 0);
  EXPECT_EQ(kotodama_state(), drawn) << "a refusing record puts the generator back";
  system_->zako_kotodama = false;
  EXPECT_EQ(system_->kotodama_drop(1234, false), 0);
  EXPECT_EQ(kotodama_state(), drawn) << "a switched-off drop draws nothing";

  // The battle ends and the fake script drops its pointer before the Lua state is closed, so
  // neither can call into a closed state. The null system_ keeps TearDown away from the ended
  // battle.
  EndBattle();
  system_ = nullptr;
  fakes_.script.state = nullptr;
  lua_close(state);
}

// The result is 0 for nothing, 1 for an ordinary kill's youriki and 2 for a special kill's. The
// last argument selects the second variant, which has a rate of its own on the floor.
TEST_F(FloorItemsTest, YourikiComesBelowTheLimitByTheAuxFloorsRatesOrAlwaysForSpecialKills) {
  auto immune = battle_test::UnitInfo(8210);
  reinterpret_cast<std::uint8_t*>(&immune)[73] = 0x04;
  Write<info::unitinf_t>("btUnit", {battle_test::UnitInfo(8200), immune});
  WriteConfig({{196, 1}, {197, 10}});  // one rank step: a limit of 10
  Start(1, 1);
  // The aux floor record (the current one): every first-variant kill, no second-variant one.
  auto floor = *info::find_floorinf(kFloorKey);
  SetFloat(&floor, 76, 100.0f);
  SetFloat(&floor, 80, 0.0f);
  // Rewriting the table calls for the same steps as in Start: look the floor up again, then clear
  // the caches.
  Write<info::floorinf_t>("btFloor", {floor});
  system_->floor_state->floor = info::find_floorinf(kFloorKey);
  system_->clear_floor_record_caches();
  auto enemy = battle_test::MakeUnit(system_, *info::find_unitinf(8200), {1, 1}, *system_->next_serial);
  enemy->type = 0x100;

  EXPECT_EQ(system_->youriki_drop(0, *enemy, false), 0);
  EXPECT_EQ(system_->youriki_drop(8210, *enemy, false), 0) << "a race that never gives youriki";
  // The first variant's rate is 100, so this drop is certain; the second variant's rate of 0 makes
  // the next one impossible.
  EXPECT_EQ(system_->youriki_drop(8200, *enemy, false), 1);
  EXPECT_EQ(system_->youriki_drop(8200, *enemy, true), 0) << "the second variant's rate";
  system_->zako_youriki = false;
  EXPECT_EQ(system_->youriki_drop(8200, *enemy, false), 0);
  // Bit 0x400 is added to the type. The second variant's floor rate is 0 and the ordinary switch
  // is still off, so a result of 2 shows that a special kill depends on neither.
  enemy->type = 0x500;
  EXPECT_EQ(system_->youriki_drop(8200, *enemy, true), 2) << "a special kill takes the boss rates";
  system_->boss_youriki = false;
  EXPECT_EQ(system_->youriki_drop(8200, *enemy, true), 0);
  system_->boss_youriki = true;
  // Ten held equals the limit of 10, so reaching the limit is enough to stop the drop.
  velkor::data::set_valet_youriki(8200, 0, 10);
  EXPECT_EQ(system_->youriki_drop(8200, *enemy, true), 0) << "the companion's youriki is at the limit";
}

// A group is the race id rounded down to a multiple of ten, so 8195 counts as kin of 8190. The
// kill can be claimed once, and only when no ordinary unit of that group is left alive.
TEST_F(FloorItemsTest, AUniqueKillFailsWhileAnOrdinaryUnitOfTheGroupLives) {
  auto boss_info = battle_test::UnitInfo(8190);
  reinterpret_cast<std::uint8_t*>(&boss_info)[71] = 0x20;
  const auto kin_info = battle_test::UnitInfo(8195);
  Start(1, 1);
  auto boss = battle_test::MakeUnit(system_, boss_info, {1, 1}, *system_->next_serial);
  boss->type = 0x200;
  auto kin = battle_test::MakeUnit(system_, kin_info, {2, 1}, *system_->next_serial);
  kin->type = 0;
  system_->units[kin->serial] = kin;
  std::set<std::int32_t> groups;
  EXPECT_FALSE(system_->claim_unique_kill(groups, *boss));
  // A refused claim must leave the set untouched; otherwise the group would count as claimed and a
  // later attempt would fail.
  EXPECT_TRUE(groups.empty());
  // The unit stays in the table with no hit points, so being listed is not what blocks the claim.
  kin->raw_hp = 0.0;
  EXPECT_TRUE(system_->claim_unique_kill(groups, *boss));
  EXPECT_EQ(groups, (std::set<std::int32_t>{8190}));
  EXPECT_FALSE(system_->claim_unique_kill(groups, *boss)) << "once per group";
  // kin was made from a record local to this test, so the unit table is emptied while that record
  // still exists.
  system_->units.clear();
}

// A candidate is turned down by its record or by a rate of 0, or is accepted at 100, without a
// draw. Only a rate in between moves the item generator, so changing the order of these checks
// would shift the draws that follow.
TEST_F(FloorItemsTest, RewardCandidatesDrawOnlyForUncertainChancesAndGoToTheSlotOfTheirKind) {
  auto marked = ItemRecord(0x06000004, 9);
  reinterpret_cast<std::uint8_t*>(&marked)[68] = 0x02;
  auto never = ItemRecord(0x06000005, 9);
  reinterpret_cast<std::uint8_t*>(&never)[71] = 0x80;
  Write<info::unitinf_t>("btUnit", {ItemRecord(0x06000001, 9), ItemRecord(0x03000002, 8), marked, never,
                                    ItemRecord(0x06000006, 11)});
  Start(1, 1);
  battle::reward_request_t request;
  request.exclude_marked = true;
  const struct {
    std::int32_t id;
    std::int16_t rate;
    bool draws;
    // -2 means that the draw decides and the slots are not compared.
    int slot;  // -1: no candidate
  } cases[] = {
      {0x06000001, 100, false, 4}, {0x06000001, 0, false, -1}, {0x01000001, 50, false, -1},
      {0x03000002, 100, false, 3}, {0x06000004, 100, false, -1}, {0x06000005, 100, false, -1},
      {0x06000006, 100, false, -1}, {0x06000001, 50, true, -2},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = system_->rng_item.state();
    std::array<std::size_t, 8> sizes{};
    // The request is shared by the cases and its lists keep growing, so each case compares sizes
    // before and after.
    for (std::size_t i = 0; i < 8; ++i) sizes[i] = request.slots[i].candidates.size();
    battle::offer_reward_candidate(*system_, Drop(c.id, c.rate), 5, request);
    EXPECT_EQ(system_->rng_item.state() != before, c.draws) << std::hex << c.id << " " << c.rate;
    for (std::size_t i = 0; i < 8; ++i) {
      if (c.slot == -2) continue;
      const std::size_t grown = request.slots[i].candidates.size() - sizes[i];
      // Kind 9 goes to slot 4 and kind 8 to slot 3; kind 11 has no slot. Slots other than the
      // expected one must not grow.
      EXPECT_EQ(grown, static_cast<int>(i) == c.slot ? 1u : 0u) << std::hex << c.id << " slot " << i;
    }
  }
  // The same record entered slot 4 in the first case, so only the closed slot can keep it out now.
  request.slots[4].open = false;
  const std::size_t held = request.slots[4].candidates.size();
  battle::offer_reward_candidate(*system_, Drop(0x06000001, 100), 5, request);
  EXPECT_EQ(request.slots[4].candidates.size(), held) << "a closed slot takes nothing";
}

// Both tables offer an item with rate 100, so chance plays no part: the one id that arrives shows
// which table was read.
TEST_F(FloorItemsTest, KaerazuRankFourTakesOnlyTheModeTablesCandidates) {
  Write<info::unitinf_t>("btUnit", {ItemRecord(0x06000001, 9), ItemRecord(0x06000002, 9)});
  auto mode_record = game_tables::Zeroed<info::droppedinf_kaeraz2_t>();
  static_cast<info::droppedinf_t&>(mode_record) = Drop(0x06000002, 100);
  auto difficulty_record = Drop(0x06000001, 100);
  // The low eight mode bits are set, so the record is not left out for lacking one of them.
  difficulty_record.mode_bits = 0xFF;
  Write<info::droppedinf_normal_t>("btDroppednormal", {difficulty_record});
  Write<info::droppedinf_nml_dungeon_t>("btDropped", {[] {
                                          auto r = game_tables::Zeroed<info::droppedinf_nml_dungeon_t>();
                                          // Only the common drop part is filled; the rest of the
                                          // wider record stays zero.
                                          static_cast<info::droppedinf_t&>(r) = Drop(0x06000002, 100);
                                          return r;
                                        }()});
  Start(1, 1);
  battle::set_game_mode_state(battle::kaerazu, 4, 0, false);
  // The rank is set directly, after the mode, so it is 4 whatever the call above stored.
  battle::game_mode_state().maze_rank = 4;
  battle::reward_request_t request;
  battle::collect_reward_candidates(*system_, 0, request);
  ASSERT_EQ(request.slots[4].candidates.size(), 1u);
  EXPECT_EQ(request.slots[4].candidates[0].id, 0x06000002);
}

}  // namespace
