/*
 * Builds a small battle in which item, money and vital actions can run against real tables, a real
 * bag and repeatable random streams. SetUp writes the records, starts the system, then replaces
 * the battle texts, seeds the streams and adds the player. A test fills the bag or the money
 * variable, makes an action with Make, applies it and reads the outcome from the same sections and
 * from the log suborders gathered in act_. The bag, its limit, the money and the stream words lie
 * in shared game sections, while the action, its context and the touched items belong to the
 * fixture object.
 */
#pragma once
// The belongings actions' harness: item kinds of known theft categories, the player, enemies,
// the bag, the money variable, the battle texts these actions write and their seeded streams.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/text/basic_string.h"
#include "vlib/records/info_lookups.h"

namespace belongings_test {

constexpr std::int32_t kPlayerRace = 0x21000010;
constexpr std::int32_t kFoe = 0x21000011;
constexpr std::int32_t kRestrictedFoe = 0x21000012;
constexpr std::int32_t kHerb = 0x21100001;    // category 0x21000040, weight 10, known from the start
constexpr std::int32_t kScroll = 0x21100002;  // category 0x21000060, weight 20, not known
constexpr std::int32_t kSword = 0x21100003;   // equipment of category 0x21000020, weight 3
constexpr std::int32_t kRock = 0x21100004;    // an unlisted category: never stolen
constexpr std::int32_t kPotion = 0x21100005;  // category 0x21000062, weight 1, not known

// The category is stored in family_id, and being known from the start is bit 0x01 of the flags.
// The type decides in Item whether a piece is equipment or a stack.
inline velkor::info::unitinf_t Kind(std::int32_t id, std::int32_t type, std::int32_t category, bool known) {
  velkor::info::unitinf_t record = game_tables::Item(id, type, known ? 0x01u : 0u, 9);
  record.family_id = category;
  return record;
}

class BelongingsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The configuration goes in first, as the tables and units made further down may depend on it.
    // An empty map writes nothing.
    if (const auto config = Config(); !config.empty()) WriteConfig(config);
    velkor::info::unitinf_t restricted = battle_test::UnitInfo(kRestrictedFoe);
    restricted.flags2 |= 0x02;  // byte 72 bit 1
    // All records have to be written before Start, and Item can look up an id only after that.
    Write<velkor::info::unitinf_t>(
        "btUnit", {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kFoe), restricted,
                   Kind(kHerb, 6, 0x21000040, true), Kind(kScroll, 10, 0x21000060, false),
                   Kind(kSword, 7, 0x21000020, true), Kind(kRock, 6, 0x21000070, true),
                   Kind(kPotion, 6, 0x21000062, false)});
    system_ = &Start();
    load_bt_text();
    // Each text begins with its own id, so a test can recognise a line by its prefix whatever name
    // is filled in behind it. They are assigned after load_bt_text so that they replace the loaded
    // wording.
    const std::vector<std::pair<std::int32_t, const char*>> texts = {{87, "87 took <item>"},
                                                                     {98, "98 <item>"},
                                                                     {147, "147"},
                                                                     {148, "148"},
                                                                     {149, "149 got <item>"},
                                                                     {174, "174 <unit>"},
                                                                     {216, "216 <num>"},
                                                                     {217, "217 <num>"},
                                                                     {218, "218 <unit>"},
                                                                     {252, "252 <unit> <num>"},
                                                                     {253, "253 <unit> <num>"},
                                                                     {254, "254 <unit> <num>"},
                                                                     {255, "255 <unit> <num>"}};
    for (const auto& [id, text] : texts) get_bt_text_group(2)[id] = velkor::make_basic_string(text);
    Seed(0x1234567u);
    // The limit is shared state that some tests lower to 0 or 1, so it is set anew for each test.
    velkor::data::bag_section().set_limit(20);
    player_ = AddPlayer(kPlayerRace, {0, 0}, 10.0);
  }
  // The battle configuration of the fixture, written before the tables and units are made.
  virtual std::map<std::int32_t, game_tables::ConfigValue> Config() const { return {}; }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early, when there may be no system yet. Units
    // and texts are dropped before the base class takes down the rest.
    if (velkor::battle::current_system() != nullptr) velkor::battle::current_system()->units.clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Every rule stream, the appraisal pick and the theft stream among them, from one seed.
  static void Seed(std::uint32_t seed) {
    SeedStreams(seed);
    auto& state = velkor::data::dungeon_state_for_write();
    velkor::data::rule_stream_word(state, velkor::data::rule_stream_t::appraisal_pick) = seed + 100;
    velkor::data::rule_stream_word(state, velkor::data::rule_stream_t::theft) = seed + 200;
  }
  std::shared_ptr<velkor::battle::unit::enemy_unit_t> Enemy(velkor::battle::grid_point_t cell,
                                                            std::int32_t type = 0x100,
                                                            std::int32_t race = kFoe) {
    auto enemy = rules_test::AddEnemy(*system_, race, cell);
    enemy->type = type;
    return enemy;
  }
  // Kinds 7 to 9 are equipment, which gets a flag instead of a stack, so count has no effect on
  // the sword. An id without a record is treated as a stack.
  static velkor::data::item_t Item(std::int32_t id, std::int32_t count = 1) {
    velkor::data::item_t item;
    item.id = id;
    item.info = velkor::info::find_unitinf(id);
    if (item.info != nullptr && item.info->kind >= 7 && item.info->kind <= 9)
      item.flags = velkor::data::item_t::kEquipment;
    else
      item.stack_count = count;
    return item;
  }
  // The wearer is the player's race id, and a wearer of 0 means that nobody wears the piece. The
  // curse is a flag added beside the equipment flag.
  static velkor::data::item_t Worn(std::int32_t id, bool cursed) {
    velkor::data::item_t item = Item(id);
    item.wearer = kPlayerRace;
    if (cursed) item.flags |= velkor::data::item_t::kCursed;
    return item;
  }
  static void Bag(const std::vector<velkor::data::item_t>& items) {
    velkor::data::bag_section().modify() = items;
  }
  static const std::vector<velkor::data::item_t>& BagNow() { return velkor::data::bag_section().records(); }
  // Money is variable 3. A list too short to hold it reads as 0 instead of being indexed past its
  // end.
  static std::int32_t Money() { return velkor::data::ivalues().size() > 3 ? velkor::data::ivalues()[3] : 0; }
  static void SetMoney(std::int32_t amount) { velkor::data::set_ivalue(3, amount); }

  // The log lines written so far, at timing 4.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_.log_suborders)
      if (const auto* line = dynamic_cast<const velkor::battle::act::show_log_t<4>*>(suborder.get()))
        lines.push_back(*line->text);
    return lines;
  }
  // The action receives addresses, not copies: record and user must live as long as it does.
  // Actions made in the same test share act_ and touched_, so their effects add up there.
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record,
                               velkor::battle::logic::target_entry_t& user) {
    return std::make_unique<Action>(&act_, &user, &touched_, &context_, &record, nullptr);
  }
  static velkor::battle::act::subject_t Hit() {
    velkor::battle::act::subject_t subject;
    subject.hit_level = 2;
    return subject;
  }

  velkor::battle::system_t* system_ = nullptr;
  velkor::info::skillinf_t skill_ = rules_test::Effect(0x10000080, 1);
  // Holds a pointer to skill_, which is declared first and is therefore built before the context
  // and destroyed after it.
  velkor::battle::logic::use_context_t context_{&skill_, 0, {}, 0};
  velkor::battle::act::action_t act_;
  velkor::battle::logic::touched_items_t touched_;
  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
};

}  // namespace belongings_test
