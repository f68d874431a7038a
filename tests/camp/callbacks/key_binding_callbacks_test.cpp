// The key-binding menus' callbacks: which commands the list offers per device, how the list
// rows read, the input filter while a key is captured, and the record visitors.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/callbacks/bindable_actions.h"
#include "camp/callbacks/binding_record_visitors.h"
#include "camp/callbacks/key_binding_callbacks.h"
#include "data/keys/key_config.h"
#include "widget/list_menu.h"

namespace {

namespace camp = velkor::camp;
using velkor::data::KEYCFG;

// The order matters as well as the content, since the list shows its rows in this order. A pad
// gets 14 commands and no directions; the other kinds get 32, with the eight directions 50 to 57
// placed between commands 4 and 1.
TEST(BindableActions, ListPerDeviceKind) {
  const std::vector<int32_t> pad = camp::bindable_actions(2);
  EXPECT_EQ(pad, (std::vector<int32_t>{2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  for (int kind : {0, 1, 3}) {
    const std::vector<int32_t> all = camp::bindable_actions(kind);
    ASSERT_EQ(all.size(), 32u) << kind;
    EXPECT_EQ(std::vector<int32_t>(all.begin(), all.begin() + 12),
              (std::vector<int32_t>{2, 3, 4, 51, 50, 53, 52, 54, 57, 56, 55, 1}));
    EXPECT_EQ(all.back(), 109);
  }
}

// Stands in for the menu step behind the callbacks. Tests set the public fields before building a
// list, and answers keeps what was passed to answer_binding, in order.
class FakeTargets : public camp::kc_targets_steps_t {
 public:
  int device_kind() const override { return kind; }
  const KEYCFG& binding_set() const override { return bindings; }
  bool in_battle() const override { return battle; }
  void answer_binding(bool yes) override { answers.push_back(yes); }

  int kind = 1;
  bool battle = false;
  KEYCFG bindings;
  std::vector<bool> answers;
};

// Builds the list from fake targets and made-up texts. The targets are a member, so they outlive
// the lists and callbacks made from them within a test.
class KeyBindingList : public ::testing::Test {
 protected:
  // Each text carries its own id, "t" for the general group and "a" for commands, so a label in a
  // failed check tells which entry it came from. The texts are shared state, which is why TearDown
  // resets them.
  void SetUp() override {
    for (int32_t id : {15, 41, 62, 63, 65}) get_bt_text_group(0)[id] = "t" + std::to_string(id);
    for (int32_t action : camp::bindable_actions(1)) get_bt_text_group(4)[action] = "a" + std::to_string(action);
  }
  void TearDown() override { reset_bt_text(); }

  struct row_t {
    std::string label, value;
    int64_t payload;
  };
  // A row without a value item gives an empty value string. The payload is read as a number with
  // no check of its type, so this helper suits lists whose rows all carry numbers.
  static std::vector<row_t> Rows(velkor::widget::menu::menu_t& list) {
    std::vector<row_t> rows;
    list.for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item* value) {
      rows.push_back({main.text, value != nullptr ? value->text : std::string(), payload.int_value()});
      return true;
    });
    return rows;
  }
  // The setup function fills a bare list, as the menu would have it do. The cursor memory lives
  // just for this call, so nothing of it carries over to the next list.
  std::shared_ptr<velkor::widget::menu::menu_t> Build(bool alternate, int side_option) {
    auto list = std::make_shared<velkor::widget::menu::menu_t>(0, 20, true, D3DXVECTOR2{0, 0}, 300.0f, 10, 0, 0);
    camp::cursor_memory_t cursor;
    camp::make_key_binding_list_setup(alternate, targets, side_option)(*list, cursor);
    return list;
  }

  FakeTargets targets;
};

TEST_F(KeyBindingList, OutsideBattleEndsWithTheExtraAndClosingRows) {
  auto list = Build(false, 7);
  EXPECT_EQ(list->grid->lines[0].header.text, "  t63  ");
  EXPECT_EQ(list->icon_sheet_name, "battle\\bt_icons16");
  const std::vector<row_t> rows = Rows(*list);
  // 32 commands, then the extra row at index 32 and the closing row at index 33. The closing row
  // has payload 0, and with such a row the list has no close button.
  ASSERT_EQ(rows.size(), 34u);
  EXPECT_EQ(rows[0].label, "  a2");
  EXPECT_EQ(rows[0].value, "t15  ") << "a command without a key shows the missing-key text";
  EXPECT_EQ(rows[0].payload, 2);
  EXPECT_EQ(rows[1].payload, 3);
  // Index 3 is the first direction, because device kind 1 uses the long list.
  EXPECT_EQ(rows[3].payload, 51);
  EXPECT_EQ(rows[32].label, "  t65");
  EXPECT_EQ(rows[32].payload, camp::kKeyBindingExtraRow);
  EXPECT_EQ(rows[33].label, "  t41");
  EXPECT_EQ(rows[33].payload, 0);
  EXPECT_EQ(list->close_button, nullptr);
}

TEST_F(KeyBindingList, InBattleThePadListClosesByItsButton) {
  targets.kind = 2;
  targets.battle = true;
  // Button 0 is a real button, so command 3 must count as bound. A test for zero on the button
  // number would show it as missing.
  targets.bindings.set_pad(3, 0);
  auto list = Build(true, 0);
  EXPECT_EQ(list->grid->lines[0].header.text, "  t62  ");
  const std::vector<row_t> rows = Rows(*list);
  // In battle there is no closing row, so the extra row comes last and the close button takes its
  // place.
  ASSERT_EQ(rows.size(), 15u) << "14 commands and the extra row";
  EXPECT_EQ(rows[0].value, "t15  ");
  EXPECT_NE(rows[1].value, "t15  ") << "a bound command shows its button";
  EXPECT_EQ(rows[3].payload, 1);
  EXPECT_EQ(rows.back().payload, camp::kKeyBindingExtraRow);
  EXPECT_NE(list->close_button, nullptr);
}

// The callback hands the answer on unchanged, and both yes and no must arrive.
TEST_F(KeyBindingList, AnswerReachesTheMenuStep) {
  camp::answer_callback_t answer = camp::make_key_binding_answer(targets);
  answer(true);
  answer(false);
  EXPECT_EQ(targets.answers, (std::vector<bool>{true, false}));
}

TEST(KeyCaptureFilter, SwallowsAllButHandledInputAndTheHeldCancel) {
  struct case_t {
    menu2::Input_ID id;
    bool handled, key_down;
    bool swallowed;
    int id_after;
  };
  // Input passes when it was handled, or when it is cancel with the key down; then the id stays as
  // it was. Everything else is swallowed and the id becomes -1, so a caller that looks only at the
  // id sees no input either. Decide with the key down, for example, is still swallowed.
  const case_t cases[] = {
      {menu2::INPUT_DECIDE, false, false, true, -1},
      {menu2::INPUT_DECIDE, false, true, true, -1},
      {menu2::INPUT_CANCEL, false, false, true, -1},
      {menu2::INPUT_CANCEL, false, true, false, menu2::INPUT_CANCEL},
      {menu2::INPUT_UP, true, false, false, menu2::INPUT_UP},
      {menu2::INPUT_CANCEL, true, true, false, menu2::INPUT_CANCEL},
  };
  for (const case_t& c : cases) {
    menu2::Input_ID id = c.id;
    EXPECT_EQ(camp::filter_captured_input(id, c.handled, c.key_down), c.swallowed) << c.id << c.handled << c.key_down;
    EXPECT_EQ(static_cast<int>(id), c.id_after) << c.id << c.handled << c.key_down;
  }
}

// Each entry id the walk knows, and where the record keeps its two bytes.
struct BindingRecordVisitors : ::testing::Test {
  // The 24 entries that have both a key and a pad byte. Directions 50 to 57 are left out because
  // they have a key only, and the tests treat them apart.
  static std::vector<int32_t> RecordIds() {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 14; ++id) ids.push_back(id);
    for (int32_t id = 100; id <= 109; ++id) ids.push_back(id);
    return ids;
  }
  // Ids up to 6 live in the primary records and higher ones in the secondary. The pointer is used
  // unchecked, so pass only ids from RecordIds().
  static const KEYCFG::overlapable_t& Record(const KEYCFG& record, int32_t id) {
    return id <= 6 ? *record.primary(id) : *record.secondary(id);
  }

  KEYCFG record;
};

TEST_F(BindingRecordVisitors, WritesLandInTheRecordAndReadBack) {
  for (int32_t id : RecordIds()) {
    // Keys are id + 1, so no two entries share one and none is 0. Counts run from 0 to 6 and
    // include 0, the count that is easiest to mistake for unset.
    int32_t value = id + 1, count = id % 7;
    // A cursor holds the id, the found mark and the place of the value. Each call gets a fresh
    // one, since a cursor already marked found matches nothing.
    camp::binding_field_cursor_t key{id, false, &value};
    camp::binding_field_cursor_t pad{id, false, &count};
    ASSERT_TRUE(camp::write_binding_value(record, key)) << id;
    ASSERT_TRUE(camp::write_binding_count(record, pad)) << id;
    EXPECT_TRUE(key.found && pad.found);
  }
  // Directions take keys 150 to 157, well apart from those written above.
  for (int32_t id = 50; id <= 57; ++id) {
    int32_t value = id + 100;
    camp::binding_field_cursor_t key{id, false, &value};
    ASSERT_TRUE(camp::write_binding_value(record, key)) << id;
  }
  for (int32_t id : RecordIds()) {
    const KEYCFG::overlapable_t& binding = Record(record, id);
    // Both records answer for command 6, so the second is asked directly to show that the write
    // did not land there too.
    if (id == 6) {
      EXPECT_EQ(binding.key, 7);
      EXPECT_EQ(record.secondary(6)->key, 0) << "command 6 is served by its first record only";
      EXPECT_EQ(record.secondary(6)->pad_button, 0);
      continue;
    }
    EXPECT_EQ(binding.key, id + 1) << id;
    // Entry 8 has count 8 % 7 = 1 and stores 2; entry 7 has count 0 and stores 1. A stored 0 is
    // thus left to mean unset.
    EXPECT_EQ(binding.pad_button, id % 7 + 1) << "the count byte keeps count + 1";
    // No read here can give -5, so a reader that reports success without filling in the value is
    // caught.
    int32_t value = -5, count = -5;
    camp::binding_field_cursor_t key{id, false, &value};
    camp::binding_field_cursor_t pad{id, false, &count};
    EXPECT_TRUE(camp::read_binding_value(record, key));
    EXPECT_TRUE(camp::read_binding_count(record, pad));
    EXPECT_EQ(value, id + 1);
    EXPECT_EQ(count, id % 7);
  }
  for (int32_t id = 50; id <= 57; ++id) EXPECT_EQ(record.direction_key(id), id + 100);
}

TEST_F(BindingRecordVisitors, UnsetEntriesTestFalseAndReadZero) {
  int32_t value = 0x41;
  // One key is written, to entry 8, and the record is otherwise fresh. The loops below then expect
  // exactly that entry to differ.
  camp::binding_field_cursor_t write{8, false, &value};
  ASSERT_TRUE(camp::write_binding_value(record, write));
  for (int32_t id : RecordIds()) {
    // The test visitors look at the record alone, so the cursor needs no place for a value.
    camp::binding_field_cursor_t has_key{id, false, nullptr};
    EXPECT_EQ(camp::test_binding_value(record, has_key), id == 8) << id;
    // For the test visitors, found means that the entry is set. For the readers it means that the
    // id is known, so reading an unset count below still succeeds.
    EXPECT_EQ(has_key.found, id == 8);
    camp::binding_field_cursor_t has_pad{id, false, nullptr};
    EXPECT_FALSE(camp::test_binding_count(record, has_pad)) << id;
    int32_t count = 9;
    camp::binding_field_cursor_t read{id, false, &count};
    EXPECT_TRUE(camp::read_binding_count(record, read));
    // The stored byte is count + 1, so an unset 0 comes back as -1 and stays distinct from button
    // 0.
    EXPECT_EQ(count, -1) << "an unset count reads as -1";
  }
  for (int32_t id : RecordIds()) {
    if (id == 8) continue;
    EXPECT_EQ(Record(record, id).key, 0) << id;
  }
}

TEST_F(BindingRecordVisitors, UnknownIdsAndDirectionCountsAreNotFound) {
  // These are the neighbours of the three known ranges, 1 to 14, 50 to 57 and 100 to 109, and one
  // negative id.
  for (int32_t id : {0, 15, 49, 58, 99, 110, -1}) {
    int32_t value = 33;
    camp::binding_field_cursor_t read{id, false, &value};
    EXPECT_FALSE(camp::read_binding_value(record, read)) << id;
    EXPECT_FALSE(read.found);
    EXPECT_EQ(value, 33) << "the value stays untouched";
    camp::binding_field_cursor_t write{id, false, &value};
    EXPECT_FALSE(camp::write_binding_value(record, write)) << id;
  }
  int32_t count = 4;
  camp::binding_field_cursor_t direction{52, false, &count};
  EXPECT_FALSE(camp::write_binding_count(record, direction)) << "a direction has no count byte";
  EXPECT_FALSE(direction.found);
  // Entry 3 is valid and would take the count, but the cursor starts as found. The byte checked
  // below stays 0, so the write was held back and not merely reported as failed.
  camp::binding_field_cursor_t already{3, true, &count};
  EXPECT_FALSE(camp::write_binding_count(record, already)) << "a found cursor matches nothing more";
  EXPECT_EQ(record.primary(3)->pad_button, 0);
}

}  // namespace
