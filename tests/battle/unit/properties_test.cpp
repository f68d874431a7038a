/*
 * Exercises the way units and floor objects become packed key-value properties and are rebuilt
 * from them, together with the making of their arguments and the names shown in messages. In a
 * round trip an object fills a tree writer, the finished bytes are read as a node, and that node
 * goes with the battle and a serial counter to make_unit_from_properties or
 * make_lower_from_properties. For units the type bits in the properties pick the class, while for
 * floor objects the kind in the unit record does. Missing keys fall back to defaults, which is why
 * some keys are written only when they differ.
 */
#include "battle/unit/properties.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>

#include "battle/unit/creation.h"
#include "data/items/item_list.h"
#include "data/party/player_status_record.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::battle::make_object_args;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kCompanion = 0x21000002;
constexpr std::int32_t kEnemy = 0x21000003;
constexpr std::int32_t kTrap = 0x21000004;
constexpr std::int32_t kMarker = 0x21000005;
constexpr std::int32_t kItem = 0x23000001;

// Overrides the kind after UnitInfo has filled the record. In these tests kind 12 gives a trap,
// while kind 2 gives a floor object that is not a trap.
velkor::info::unitinf_t Kind(std::int32_t id, std::int32_t kind) {
  auto record = battle_test::UnitInfo(id);
  record.kind = kind;
  return record;
}

packed_node_t Properties(const unit::object_t& object) {
  velkor::tree_object_writer_t writer;
  object.write_properties(writer);
  // The bytes stay alive for the whole run, so a node may go on referring to them after the
  // function returns. When the outer vector grows it moves the inner ones, and their buffers stay
  // at the same addresses.
  static std::vector<std::vector<std::uint8_t>> kept;
  kept.push_back(writer.finish());
  const std::uint8_t* position = kept.back().data();
  return packed_node_t::read(position, kept.back().data() + kept.back().size(), false);
}

// Lists the keys in the order in which the node holds them, so comparing the result pins the order
// of the keys as well as their presence. The node must be an object, since the pointer is followed
// without a check.
std::vector<std::string> Keys(const packed_node_t& node) {
  std::vector<std::string> keys;
  for (const auto& member : *node.object()) keys.emplace_back(member.first.c_str());
  return keys;
}

// Does for a writer filled by hand what Properties does for an object, with the same lasting
// storage. Tests use it to build records with missing or short keys.
packed_node_t Read(velkor::tree_object_writer_t& writer) {
  static std::vector<std::vector<std::uint8_t>> kept;
  kept.push_back(writer.finish());
  const std::uint8_t* position = kept.back().data();
  return packed_node_t::read(position, kept.back().data() + kept.back().size(), false);
}

class PropertiesTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {Kind(kPlayerRace, 1), Kind(kCompanion, 1), Kind(kEnemy, 1),
                                              Kind(kTrap, 12), Kind(kMarker, 2), game_tables::Item(kItem, 6, 0, 9)});
    system_ = &StartBattle();
  }
  // The context stores the address of the node, so the node must outlive it. It also points at
  // counter_, from which a rebuilt unit takes a new serial instead of its saved one.
  unit::property_context_t Context(const packed_node_t& properties) { return {&properties, system_, &counter_}; }

  velkor::battle::system_t* system_ = nullptr;
  std::int32_t counter_ = 1;
};

TEST(MakeObjectArgsTest, SerialsAndSeedsFollowTheSeedTable) {
  std::int32_t counter = 7;
  // The values are chosen to tell a rotation from a shift: 0x80000001 rotated left by 5 is 0x30,
  // because the top bit comes round to bit 4, while a shift would give 0x20.
  const std::array<std::uint32_t, 4> table{0x11111111, 0x80000001, 0x33333333, 0x00000003};
  const unit::object_args_t args = make_object_args(nullptr, counter, nullptr, {2, 3}, 6, table, 0x100, nullptr);
  EXPECT_EQ(args.serial, 0x20000007);
  EXPECT_EQ(counter, 8);
  EXPECT_EQ(args.seed1, std::rotl(table[1], 5));
  EXPECT_EQ(args.seed0, std::rotl(table[3], 23));
  EXPECT_EQ(args.dir, 6);
  EXPECT_EQ(args.type, 0x100);
  // With an empty table both seeds take fixed values, and the three starting counters show that
  // they don't depend on the serial.
  for (std::int32_t start : {0, 5, 0x00FFFFFF}) {
    counter = start;
    const unit::object_args_t zero = make_object_args(nullptr, counter, nullptr, {0, 0}, 4, {}, 0, nullptr);
    EXPECT_EQ(zero.seed0, 0xCBBF7A44u);
    EXPECT_EQ(zero.seed1, 0x0139408Du);
  }
}

TEST_F(PropertiesTest, AReplacedUnitHandsOnItsControllersAttachmentGeneralAndHug) {
  auto old = battle_test::MakeUnit(system_, *velkor::info::find_unitinf(kEnemy), {1, 1}, counter_);
  old->ai = std::make_shared<velkor::battle::logic::ai_t>();
  old->attachment = std::make_shared<int>(3);
  old->general = 9;
  old->hug = std::make_shared<unit::hug_t>();
  // The last argument is the unit being replaced. The new arguments share its controller,
  // attachment and hug objects rather than copies, since the checks compare the pointers; only the
  // serial is new.
  const auto args = make_object_args(system_, counter_, old->info, {1, 1}, 4, system_->seeds, 0, old.get());
  EXPECT_EQ(args.ai, old->ai);
  EXPECT_EQ(args.attachment, old->attachment);
  EXPECT_EQ(args.general, 9);
  EXPECT_EQ(args.hug, old->hug);
  EXPECT_NE(args.serial, old->serial);
}

TEST_F(PropertiesTest, AnEnemyRoundTripsWithANewSerial) {
  unit::enemy_args_t args;
  // Assigns just the base part of args, so the fields that belong to enemies keep their own
  // defaults. The level is set afterwards.
  static_cast<unit::object_args_t&>(args) =
      make_object_args(system_, counter_, velkor::info::find_unitinf(kEnemy), {-3, 7}, 2, system_->seeds, 0x100, nullptr);
  args.level = 3;
  auto enemy = velkor::battle::make_enemy_unit(args);
  enemy->get_ai()->roam_count = 45;
  enemy->general = 11;
  enemy->hug = std::make_shared<unit::hug_t>();
  enemy->hug->partner_serial = 0x20000042;
  enemy->hug->dir = 3;
  enemy->hug->holder_cell_2 = {8, 9};
  enemy->add_money(25);
  enemy->status_for_write().hp = 12.5;

  const packed_node_t properties = Properties(*enemy);
  // A unit with type 0x100 carries "ai" and "npc" but no "pc". HP, money and level have no keys of
  // their own here.
  EXPECT_EQ(Keys(properties), (std::vector<std::string>{"unit", "race", "x", "z", "dir", "seeds", "type", "ai", "general",
                                                        "hug2", "npc"}));
  // The cast gives null if another class was built, so the check after it tests the choice of
  // class before the fields are read.
  auto restored = std::dynamic_pointer_cast<unit::enemy_unit_t>(
      unit::make_unit_from_properties(Context(properties), velkor::info::find_unitinf(kEnemy)));
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(restored->serial, enemy->serial);
  EXPECT_EQ(restored->area.x0, -3);
  EXPECT_EQ(restored->area.z0, 7);
  EXPECT_EQ(restored->dir, 2);
  EXPECT_EQ(restored->seed0, enemy->seed0);
  EXPECT_EQ(restored->seed1, enemy->seed1);
  EXPECT_EQ(restored->type, 0x100);
  ASSERT_NE(restored->ai, nullptr);
  EXPECT_EQ(restored->ai->roam_count, 45);
  EXPECT_EQ(restored->general, 11);
  ASSERT_NE(restored->hug, nullptr);
  EXPECT_EQ(restored->hug->partner_serial, 0x20000042);
  EXPECT_EQ(restored->hug->dir, 3);
  EXPECT_EQ(restored->hug->holder_cell_2.x, 8);
  EXPECT_EQ(restored->get_raw_hp(), 12.5);
  // Money that has been set is returned even without an effect; an unset amount would read as 0
  // here.
  EXPECT_EQ(restored->get_money(nullptr), 25);
  EXPECT_EQ(restored->get_level(), 3);
}

TEST_F(PropertiesTest, MissingAndShortKeysTakeTheirDefaults) {
  velkor::tree_object_writer_t writer;
  writer.put_string("type");
  writer.write_uint(0x100);
  writer.put_string("x");
  // 1 << 30 lies far outside the accepted range and comes back as the limit, 1 << 24 = 16777216.
  writer.write_int(1 << 30);
  writer.put_string("hug2");
  {
    // The braces end the nested writer's life before the outer one is finished. Only two of its
    // elements are written, so the direction and the cells must come from defaults.
    auto hug = velkor::tree_array_writer_t::open_nested(writer);
    hug.write_int(5);
    hug.write_int(6);
  }
  const packed_node_t properties = Read(writer);
  const auto args = unit::read_object_args(system_, counter_, nullptr, properties, 0);
  EXPECT_EQ(args.seed0, 0u);
  // Without "seeds" the two values differ: the first reads as 0, while the second gets the same
  // fixed value that an empty seed table gives.
  EXPECT_EQ(args.seed1, 0x0139408Du);
  EXPECT_EQ(args.dir, 4);
  EXPECT_EQ(args.cell.x, 1 << 24) << "clamped";
  EXPECT_EQ(args.cell.z, 0);
  EXPECT_EQ(args.general, 0);
  EXPECT_EQ(args.pc, nullptr);
  ASSERT_NE(args.hug, nullptr);
  EXPECT_EQ(args.hug->partner_serial, 5);
  EXPECT_EQ(args.hug->holder_serial, 6);
  EXPECT_EQ(args.hug->dir, -1);
  EXPECT_EQ(args.hug->holder_cell.x, -1);
  // This cell defaults to -2, while the other two default to -1, so the three can't share one
  // default.
  EXPECT_EQ(args.hug->holder_cell_2.z, -2);
  EXPECT_EQ(args.hug->partner_cell.z, -1);

  // Without "npc" an enemy starts from the default record.
  auto enemy = unit::make_unit_from_properties(Context(properties), velkor::info::find_unitinf(kEnemy));
  // Type 0x100 alone is enough to get an enemy. Its HP is then DBL_MAX, the value the default
  // record holds, and not the HP of the unit table.
  ASSERT_NE(std::dynamic_pointer_cast<unit::enemy_unit_t>(enemy), nullptr);
  EXPECT_EQ(enemy->get_raw_hp(), DBL_MAX);
}

TEST_F(PropertiesTest, TheTypeBitsPickThePlayerOrACompanion) {
  auto player = velkor::battle::make_player_unit(
      make_object_args(system_, counter_, velkor::info::find_unitinf(kPlayerRace), {2, 2}, 4, system_->seeds, 1, nullptr));
  const packed_node_t player_properties = Properties(*player);
  // The player writes "pc" where an enemy has "npc", and in this case there is no "ai" key.
  EXPECT_EQ(Keys(player_properties),
            (std::vector<std::string>{"unit", "race", "x", "z", "dir", "seeds", "type", "pc", "general"}));
  auto restored_player = unit::make_unit_from_properties(Context(player_properties), player->info);
  ASSERT_NE(std::dynamic_pointer_cast<unit::player_unit_t>(restored_player), nullptr);
  ASSERT_NE(restored_player->pc, nullptr);

  unit::valet_args_t valet_args;
  // Type 0x102 differs from the plain enemy's 0x100 by the bit 0x02, and that is what makes the
  // restored unit a companion.
  static_cast<unit::object_args_t&>(valet_args) =
      make_object_args(system_, counter_, velkor::info::find_unitinf(kCompanion), {3, 2}, 4, system_->seeds, 0x102, nullptr);
  valet_args.order = 7;
  valet_args.late = true;
  valet_args.stored_value = -4;
  auto valet = velkor::battle::make_valet_unit(valet_args);
  const packed_node_t valet_properties = Properties(*valet);
  auto restored = std::dynamic_pointer_cast<unit::valet_unit_t>(
      unit::make_unit_from_properties(Context(valet_properties), valet->info));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->order_key.order, 7u);
  EXPECT_TRUE(restored->order_key.late);
  EXPECT_EQ(restored->stored_value, -4);

  velkor::tree_object_writer_t writer;
  writer.put_string("type");
  // Only the type is given, so the rest shows the companion's defaults. The order becomes
  // 0xFFFFFFFE and not 0, which keeps a missing order distinct from a first place.
  writer.write_uint(0x102);
  const packed_node_t bare = Read(writer);
  auto defaulted = std::dynamic_pointer_cast<unit::valet_unit_t>(unit::make_unit_from_properties(Context(bare), valet->info));
  ASSERT_NE(defaulted, nullptr);
  EXPECT_EQ(defaulted->order_key.order, 0xFFFFFFFEu);
  EXPECT_FALSE(defaulted->order_key.late);
  EXPECT_EQ(defaulted->stored_value, 0);
}

TEST_F(PropertiesTest, FloorObjectsWriteOptionalKeysOnlyOffTheirDefaults) {
  unit::trap_args_t plain;
  plain.owner = system_;
  plain.serial = unit::take_serial(counter_);
  plain.info = velkor::info::find_unitinf(kTrap);
  plain.cell = {4, 5};
  auto trap = velkor::battle::make_ltrap(plain);
  const packed_node_t properties = Properties(*trap);
  // The trap's number, mark and remaining count are still at their defaults, so no keys are
  // written for them, and reading has to supply the same defaults for the round trip to hold.
  EXPECT_EQ(Keys(properties), (std::vector<std::string>{"unit", "race", "x", "z"}));
  auto restored = std::dynamic_pointer_cast<unit::ltrap_t>(unit::make_lower_from_properties(Context(properties), trap->info));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->point.x, 4);
  EXPECT_EQ(restored->point.z, 5);
  EXPECT_EQ(restored->no, 0);
  EXPECT_FALSE(restored->ext);
  EXPECT_EQ(restored->rem, unit::kNoRemainingCount);

  // Copies the plain trap and moves all three optional values off their defaults, so each has to
  // be written and read back.
  unit::trap_args_t marked = plain;
  marked.no = 2;
  marked.ext = true;
  marked.rem = 3;
  const packed_node_t marked_properties = Properties(*velkor::battle::make_ltrap(marked));
  auto back = std::dynamic_pointer_cast<unit::ltrap_t>(unit::make_lower_from_properties(Context(marked_properties), trap->info));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->no, 2);
  EXPECT_TRUE(back->ext);
  EXPECT_EQ(back->rem, 3);

  unit::litem_args_t empty_item;
  empty_item.owner = system_;
  empty_item.info = velkor::info::find_unitinf(kItem);
  // An item object without an item writes the same four keys as a plain trap. The herb below adds
  // its item, whose id and count of 4 must survive.
  EXPECT_EQ(Keys(Properties(*velkor::battle::make_litem(empty_item))), (std::vector<std::string>{"unit", "race", "x", "z"}));
  unit::litem_args_t herb = empty_item;
  herb.item.init(velkor::info::find_unitinf(kItem), 2);
  herb.item.stack_count = 4;
  const packed_node_t item_properties = Properties(*velkor::battle::make_litem(herb));
  auto item = std::dynamic_pointer_cast<unit::litem_t>(unit::make_lower_from_properties(Context(item_properties), herb.info));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->item.id, kItem);
  EXPECT_EQ(item->item.stack_count, 4);

  // Uses the trap's properties with a record of kind 2. No trap comes out, so the class follows
  // the record passed in and not the saved data.
  auto marker = unit::make_lower_from_properties(Context(properties), velkor::info::find_unitinf(kMarker));
  EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(marker), nullptr);
  EXPECT_NE(marker, nullptr);
}

TEST_F(PropertiesTest, TrapNamesShowTheRemainingCount) {
  unit::trap_args_t args;
  args.info = velkor::info::find_unitinf(kTrap);
  args.rem = 3;
  auto trap = velkor::battle::make_ltrap(args);
  // No name text in the tables: the count alone, never "(null)".
  EXPECT_STREQ(trap->get_display_name().c_str(), "(3)");
  // kNoRemainingCount means that there is no count to show, so the brackets disappear too and the
  // name is empty.
  args.rem = unit::kNoRemainingCount;
  EXPECT_STREQ(velkor::battle::make_ltrap(args)->get_display_name().c_str(), "");
}

TEST_F(PropertiesTest, NamesInMessagesAreColouredBySideAndKind) {
  auto unit = battle_test::MakeUnit(system_, *velkor::info::find_unitinf(kEnemy), {1, 1}, counter_);
  struct {
    std::int32_t type;
    const wchar_t* colour;
  } const units[] = {{0, L"[]"}, {0x102, L"[80ffff]"}, {0x100, L"[ff8000]"}};
  for (const auto& c : units) {
    unit->type = c.type;
    // A new message is made for each row, because filling in the name replaces the placeholder.
    bt_message_t message{L"<unit>", 0};
    unit::fill_unit_name(message, *unit);
    EXPECT_NE(message.text.find(c.colour), std::wstring::npos) << c.type;
  }
  unit::object_args_t args;
  args.info = velkor::info::find_unitinf(kTrap);
  auto trap_kind = velkor::battle::make_lower(args);
  bt_message_t trap_message{L"<trap>", 0};
  unit::fill_lower_name(trap_message, *trap_kind);
  EXPECT_NE(trap_message.text.find(L"[40ff40]"), std::wstring::npos);
  // A floor object of kind 13 fills the <unit> placeholder instead of <trap>. The missing bracket
  // shows that its name gets no colour code at all, unlike type 0 above, which writes an empty
  // one.
  auto kind13 = Kind(0x21000009, 13);
  args.info = &kind13;
  bt_message_t unit_message{L"<unit>", 0};
  unit::fill_lower_name(unit_message, *velkor::battle::make_lower(args));
  EXPECT_EQ(unit_message.text.find(L"<unit>"), std::wstring::npos);
  EXPECT_EQ(unit_message.text.find(L"["), std::wstring::npos);
}

}  // namespace
