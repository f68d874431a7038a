// Item slots of the shortcut list whose item lies in the bag: the use state the game data's
// answers lead to, what deciding each state runs and answers, the lists tools open, the cursor
// previews, the label with the wearer's icon, and icon codes taken out of code page 932 names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/item_target_lists.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/menu/shortcuts_menu.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/sections/game_sections.h"
#include "scene/node/frame_state.h"
#include "tests/camp/camp_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;
using S = camp::shortcuts_menu_t;

// The same value answers get_player_race below, so an item whose wearer is kOwner counts as worn
// by the player, while the wearer 11 in the state table stands for somebody else.
constexpr int32_t kOwner = camp::kShortcutOwnerRace;
// SetUp gives this id, like kSword's, to a unit record and to a skill record, which is why an
// expected preview can be spelled with the item's own id.
constexpr int32_t kPotion = 0x0a000001;
constexpr int32_t kStone = 0x0a000002;   // used from a list as a throw (bit 2 of byte 71)
constexpr int32_t kLens = 0x0a000003;    // kind 6, use kind 1: the appraisal list
constexpr int32_t kOil = 0x0a000004;     // kind 10, use kind 2
constexpr int32_t kPowder = 0x0a000005;  // kind 11, use kind 3: the extra list
constexpr int32_t kQuill = 0x0a000006;   // kind 6, use kind 6: the transfer list
constexpr int32_t kSword = 0x02000001;
constexpr int32_t kThrowFar = 0x10000029;

// The game data's answers about bag item 0, recording the operations the rows run.
class ItemSlotIo : public camp::camp_io_t {
 public:
  int32_t get_player_race() override { return kOwner; }
  bool in_battle() override { return true; }
  bool equip_check(int32_t, bool) override { return can_equip; }
  bool can_unequip(int32_t, bool) override { return can_take_off; }
  int32_t get_item_use_state(int32_t) override { return use_state; }
  bool drop_item(int32_t, bool) override { return can_drop; }
  // The mode indexes a three-element array directly, so only modes 0 to 2 may be asked about.
  bool throw_avoids_player_side(int32_t, int32_t mode) override { return avoids[mode]; }
  // Reaching the far side is a matter of mode 2 alone: with reaches_far set, modes 0 and 1 still
  // answer false.
  bool throw_reaches_target_side(int32_t, int32_t mode) override { return mode == 2 && reaches_far; }
  std::shared_ptr<void> mark_player_cell() override { return record_handle("mark"); }
  skill_preview_t prepare_skill_use(const info::skillinf_t* skill) override {
    return {record_handle("preview " + std::to_string(skill->id)), false};
  }
  // The item's own skill may be null and is then logged as 0, whereas the skill itself is read
  // unconditionally and must exist. That 0 is how the preview test sees that a thrown potion
  // passes no skill of its own.
  skill_preview_t prepare_skill_use_ex(const info::skillinf_t* skill, const info::skillinf_t* own) override {
    return {record_handle("preview " + std::to_string(skill->id) + " with " +
                          std::to_string(own != nullptr ? own->id : 0)),
            false};
  }
  int32_t consume_item(int32_t index, frame_t, data::item_t*, data::item_t*) override { return act("use", index); }
  int32_t equip_item(int32_t index, frame_t) override { return act("equip", index); }
  int32_t unequip_item(int32_t index) override { return act("take off", index); }
  // The mode is joined to the name before act appends the index, so a mode 1 throw of bag item 0
  // is logged as "throw1:0".
  int32_t throw_item(int32_t index, frame_t, int32_t mode) override {
    return act("throw" + std::to_string(mode), index);
  }

  // Every operation goes through here: it leaves one "name:index" entry and returns the one
  // configured answer, so a test picks success or refusal without caring which operation the row
  // will choose.
  int32_t act(const std::string& what, int32_t index) {
    calls.push_back(what + ":" + std::to_string(index));
    return answer;
  }
  // The handle must be non-null so that it can be held like a real preview; the int inside carries
  // no meaning.
  std::shared_ptr<void> record_handle(const std::string& what) {
    calls.push_back(what);
    return std::make_shared<int>(0);
  }

  // The defaults refuse everything, so a test sets only the answers it needs. They are fresh for
  // each test but not for each case of a loop, where earlier values stay until they are
  // overwritten.
  bool can_equip = false;
  bool can_take_off = false;
  // As the state table shows, -1 refuses the use and rules out a throw as well, 0 leaves the
  // decision to the throw checks, and 1 lets the item's use kind choose the state.
  int32_t use_state = 0;
  bool can_drop = false;
  bool avoids[3] = {false, false, false};
  bool reaches_far = false;
  int32_t answer = scheduled;
  std::vector<std::string> calls;
};

// The use kind lands in value_switch, the field that tells the tools apart. A caller may override
// the flags: the stone's 0x04000001 adds bit 26, which is bit 2 of the value's top byte, to the
// default 0x01.
info::unitinf_t Kind(int32_t id, int32_t kind, uint8_t use_kind, uint32_t flags1 = 0x01) {
  info::unitinf_t made = game_tables::Item(id, kind, flags1);
  made.value_switch = use_kind;
  return made;
}

// Fixture that rules the bag, the slots, the item tables and the game's answers. A test puts an
// item in slot 0 with SlotWith, sets the fields of io_, then either inspects the bare row through
// SlotRow or opens the real list and decides it through DecideSlot0. Both leave a camp process
// running, which has to be released before the next case starts one.
class CampShortcutItemRowsTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    Write<info::unitinf_t>("btUnit", {Kind(kSword, 7, 0, 0x01), Kind(kPotion, 6, 0), Kind(kStone, 6, 0, 0x04000001),
                                      Kind(kLens, 6, 1), Kind(kOil, 10, 2), Kind(kPowder, 11, 3), Kind(kQuill, 6, 6)});
    auto potion_skill = game_tables::Zeroed<info::skillinf_t>();
    potion_skill.id = kPotion;
    auto far = game_tables::Zeroed<info::skillinf_t>();
    far.id = kThrowFar;
    auto sword_skill = game_tables::Zeroed<info::skillinf_t>();
    sword_skill.id = kSword;
    Write<info::skillinf_t>("btSkill", {sword_skill, potion_skill, far});
    load_bt_text();
    // The names go in after the last table is written, because writing a table reads the texts
    // again and drops names set earlier; the label test has to repeat this for the same reason.
    for (auto [id, name] : {std::pair{kPotion, "Potion"}, {kSword, "Sword"}, {kLens, "Lens"}})
      get_bt_text_group(1)[id] = name;
    // The bag is shared by the whole program, so its contents are copied here and put back in
    // TearDown.
    saved_bag_ = data::bag().records();
    data::shortcuts_section().modify().fill(0);
  }
  void TearDown() override {
    // The process, the focus stack and the current system are globals that outlive the test. They
    // are cleared while io_ and log_ still exist and before the base fixture takes its tables
    // down.
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    data::shortcuts_section().modify().fill(0);
    data::bag().modify() = saved_bag_;
    reset_bt_text();
    GameTablesTest::TearDown();
  }

  // Puts one item of the id into an empty bag (worn by wearer when equipment) and into slot 0.
  static void SlotWith(int32_t id, int32_t wearer = 0) {
    data::item_t item;
    // The looked-up record goes straight into init, so the id must be one of those SetUp wrote to
    // btUnit.
    item.init(info::find_unitinf(id), 2);
    if (item.is_equipment()) item.wearer = wearer;
    // Replacing the whole bag puts the item at index 0, the number at the end of every expected
    // call such as "use:0".
    data::bag().modify() = {item};
    data::shortcuts_section().modify()[0] = camp::slot_value({id, 0});
  }
  // The row the list makes for slot 0.
  std::unique_ptr<camp::itemlike_data_t> SlotRow() {
    // The facility is handed a pointer to log_, which is a fixture member because the process goes
    // on running after this function returns.
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    EXPECT_EQ(camp::start_camp_process(facility, io_), 1);
    camp::shortcuts_menu_t::plugin_t plugin(camp::running_camp_system(), 0);
    auto rows = plugin.rows();
    // The row for slot 0 is moved out and outlives the local plugin. The caller must release the
    // process once it has finished with the row.
    return std::move(rows.front());
  }
  int32_t StateOf(const std::unique_ptr<camp::itemlike_data_t>& row) {
    // A row of another type, or no row, gives -1 instead of a crash, so the comparison with the
    // expected state fails cleanly.
    const auto* have = dynamic_cast<const S::have_data_t*>(row.get());
    return have != nullptr ? have->use_state() : -1;
  }
  // Opens the list as the battle's shortcut facility does and decides slot 0's row.
  std::shared_ptr<camp::itemlike_menu_t> DecideSlot0() {
    EXPECT_FALSE(camp::open_from_battle(io_, 10, 0).expired());
    auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    if (list == nullptr || list->menu() == nullptr) return nullptr;
    const camp::menu_node_t::item_t* chosen = nullptr;
    any::CAny payload;
    // The callback returns true to go on and false to stop. Lines whose payload is not a boxed
    // item row are passed over, so the walk ends on the first item row, which is slot 0's.
    list->menu()->for_each_row([&](const any::CAny& row, camp::menu_node_t::item_t& main, camp::menu_node_t::item_t*) {
      if (camp::boxed<camp::row_payload_t>(row) == nullptr) return true;
      chosen = &main;
      payload = row;
      return false;
    });
    velkor::inputter::state_t state;
    state.fresh = true;
    // Opening the list may already have left sounds and calls behind. Both records are emptied
    // just before the decision, so that the tests can compare them exactly.
    fakes_.shell.effects.clear();
    io_->calls.clear();
    list->decide(chosen, payload, state, false);
    // The list is returned even when the decision closed its menu; menu() is then null, and that
    // is what callers check.
    return list;
  }

  scene_test::ScopedFakes fakes_;
  camp_test::FacilityLog log_;
  std::shared_ptr<ItemSlotIo> io_ = std::make_shared<ItemSlotIo>();
  std::vector<data::item_t> saved_bag_;
};

TEST_F(CampShortcutItemRowsTest, UseStateFollowsTheGameDataAnswers) {
  struct case_t {
    const char* what;
    int32_t id;
    int32_t wearer;
    bool equip, take_off;
    int32_t use;
    bool drop, avoid0, avoid1, avoid2, far;
    int32_t expected;
  };
  // The throw rows fix an order of checks once dropping is allowed: mode 0 if it avoids the
  // player's side, then mode 2 if it reaches far, then mode 1 if it avoids the player's side, then
  // mode 2 on the same ground. With avoid1 and avoid2 both true the result is mode 1, but adding
  // far turns it into mode 2.
  const case_t cases[] = {
      {"equipment to put on", kSword, 0, true, false, 0, false, false, false, false, false, S::kEquip},
      {"equipment another wears", kSword, 11, true, false, 0, false, false, false, false, false, S::kEquip},
      {"equipment worn to take off", kSword, kOwner, true, true, 0, false, false, false, false, false, S::kUnequip},
      {"worn, held fast, not throwable", kSword, kOwner, true, false, 0, false, false, false, false, false,
       S::kUnusable},
      {"worn, held fast, throwable", kSword, kOwner, false, false, 0, true, true, false, false, false, S::kThrowMode0},
      {"refused use", kPotion, 0, false, false, -1, true, true, false, false, false, S::kUnusable},
      {"consumable", kPotion, 0, false, false, 1, true, true, false, false, false, S::kConsume},
      {"appraisal tool", kLens, 0, false, false, 1, false, false, false, false, false, S::kAppraisalList},
      {"use kind 2", kOil, 0, false, false, 1, false, false, false, false, false, S::kRefusedUse},
      {"extra tool", kPowder, 0, false, false, 1, false, false, false, false, false, S::kExtraList},
      {"transfer tool", kQuill, 0, false, false, 1, false, false, false, false, false, S::kTransferList},
      {"thrown when used", kStone, 0, false, false, 1, true, false, true, false, false, S::kThrowMode1},
      {"nothing to do", kPotion, 0, false, false, 0, false, true, true, true, true, S::kUnusable},
      {"throw mode 0", kPotion, 0, false, false, 0, true, true, false, false, false, S::kThrowMode0},
      {"throw reaching far", kPotion, 0, false, false, 0, true, false, true, false, true, S::kThrowMode2},
      {"mode 1 refused, mode 2 fits", kPotion, 0, false, false, 0, true, false, false, true, false, S::kThrowMode2},
      {"throw mode 1", kPotion, 0, false, false, 0, true, false, true, true, false, S::kThrowMode1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    SlotWith(c.id, c.wearer);
    io_->can_equip = c.equip;
    io_->can_take_off = c.take_off;
    io_->use_state = c.use;
    io_->can_drop = c.drop;
    io_->avoids[0] = c.avoid0;
    io_->avoids[1] = c.avoid1;
    io_->avoids[2] = c.avoid2;
    io_->reaches_far = c.far;
    const auto row = SlotRow();
    EXPECT_EQ(StateOf(row), c.expected);
    // Only kUnusable greys a row out. A kRefusedUse row stays enabled and is turned down when it
    // is decided, as the oil shows in the tool test.
    EXPECT_EQ(row->is_enabled(), c.expected != S::kUnusable);
    camp::camp_process().release_body();
    camp::current_system.reset();
  }
}

TEST_F(CampShortcutItemRowsTest, DecidingRunsTheStatesOperationAndClosesTheMenus) {
  struct case_t {
    int32_t id;
    int32_t wearer;
    bool equip, take_off;
    int32_t use;
    bool drop, avoid0;
    int32_t answer;
    std::string call;
  };
  // The second potion throw leaves all three avoids answers false and still expects "throw1:0":
  // mode 1 is also the fallback when no mode fits.
  const case_t cases[] = {
      {kPotion, 0, false, false, 1, false, false, io_->scheduled, "use:0"},
      {kSword, 0, true, false, 0, false, false, io_->done, "equip:0"},
      {kSword, kOwner, false, true, 0, false, false, io_->done, "take off:0"},
      {kPotion, 0, false, false, 0, true, true, io_->scheduled, "throw0:0"},
      {kPotion, 0, false, false, 0, true, false, io_->scheduled, "throw1:0"},
      {kPotion, 0, false, false, 1, false, false, io_->refused, "use:0"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.call + " answering " + std::to_string(c.answer));
    SlotWith(c.id, c.wearer);
    io_->can_equip = c.equip;
    io_->can_take_off = c.take_off;
    io_->use_state = c.use;
    io_->can_drop = c.drop;
    io_->avoids[0] = c.avoid0;
    io_->answer = c.answer;
    auto list = DecideSlot0();
    ASSERT_NE(list, nullptr);
    // Comparing the whole list also proves that nothing else ran, neither a second operation nor a
    // preview.
    EXPECT_EQ(io_->calls, (std::vector<std::string>{c.call}));
    // Scheduled and done both count as acting; only a refusal plays the other sound and leaves the
    // menu open for another choice.
    const bool acted = c.answer != io_->refused;
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{acted ? "se001" : "se003"}));
    EXPECT_EQ(list->menu() != nullptr, !acted) << "an acting use closes the whole menu tree";
    list.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
}

TEST_F(CampShortcutItemRowsTest, AToolOpensItsListOverTheBagAndUseKindTwoIsRefused) {
  SlotWith(kLens);
  io_->use_state = 1;
  auto list = DecideSlot0();
  ASSERT_NE(list, nullptr);
  auto opened = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, list);
  EXPECT_NE(dynamic_cast<camp::appraise_menu_t::plugin_t*>(&opened->plugin()), nullptr);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  // Both lists are let go and the globals cleared before the second half, so that the oil's list
  // is opened in a new process and not on top of the lens's.
  list.reset();
  opened.reset();
  camp::camp_process().release_body();
  camp::focus_stack.clear();
  camp::current_system.reset();

  // use_state is still 1 here, so the game data allows the use and the refusal comes from use kind
  // 2 itself. The list stays on top of the focus stack and no operation reaches io_.
  SlotWith(kOil);
  list = DecideSlot0();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(camp::focus_stack.back().lock(), list);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
  EXPECT_TRUE(io_->calls.empty());
  list.reset();
}

TEST_F(CampShortcutItemRowsTest, CursorPreviewsFollowTheUseState) {
  struct case_t {
    int32_t id;
    int32_t wearer;
    int32_t use;
    bool drop, avoid0, avoid1;
    std::vector<std::string> calls;
  };
  // The oil is marked like the lens although deciding it is refused, and the unworn sword, which
  // would be put on, previews nothing.
  const case_t cases[] = {
      {kPotion, 0, 1, false, false, false, {"preview " + std::to_string(kPotion)}},
      {kLens, 0, 1, false, false, false, {"mark"}},
      {kOil, 0, 1, false, false, false, {"mark"}},
      // A throw previews the throw action, with the item's own skill only for equipment.
      {kSword, kOwner, 0, true, false, true, {"preview " + std::to_string(kThrowFar) + " with " + std::to_string(kSword)}},
      {kPotion, 0, 0, true, false, true, {"preview " + std::to_string(kThrowFar) + " with 0"}},
      {kSword, 0, 0, false, false, false, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " use " + std::to_string(c.use));
    SlotWith(c.id, c.wearer);
    // Only the unworn sword may be equipped. The worn one can be neither put on nor taken off, so
    // with drop set it ends up as a throw.
    io_->can_equip = c.wearer == 0 && c.id == kSword;
    io_->use_state = c.use;
    io_->can_drop = c.drop;
    io_->avoids[0] = c.avoid0;
    io_->avoids[1] = c.avoid1;
    const auto row = SlotRow();
    // Building the row can ask for handles too; from here on only what the cursor's description
    // requests is counted.
    io_->calls.clear();
    camp::held_handles_t held;
    row->describe_for_cursor(held);
    EXPECT_EQ(io_->calls, c.calls);
    // Each recorded call must have left exactly one handle in held, since a preview whose handle
    // was dropped would end at once.
    EXPECT_EQ(held.size(), c.calls.size());
    camp::camp_process().release_body();
    camp::current_system.reset();
  }
}

TEST_F(CampShortcutItemRowsTest, LabelShowsTheDigitWearerIconAndNameWithoutIconCodes) {
  auto image = game_tables::Zeroed<velkor::imageinf_t>();
  image.id = 0x21100000 | kOwner;
  // The icon number is written into the label as two hex digits in braces, so 0x2c becomes "{2c}"
  // in front of the name.
  image.icon_number = 0x2c;
  Write<velkor::imageinf_t>("btImage", {image});
  get_bt_text_group(1)[kSword] = "Sword";  // the tables were read again
  SlotWith(kSword, kOwner);
  // Slot index 9 is the tenth slot and is labelled with the digit 0. SlotWith always fills slot 0,
  // so the entry is set again here and slot 0 is emptied.
  data::shortcuts_section().modify()[9] = camp::slot_value({kSword, 0});
  data::shortcuts_section().modify()[0] = 0;
  io_->can_take_off = true;
  auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
  facility->opens_node = false;
  ASSERT_EQ(camp::start_camp_process(facility, io_), 1);
  camp::shortcuts_menu_t::plugin_t plugin(camp::running_camp_system(), 0);
  const auto rows = plugin.rows();
  // The view is copied into a string within the same expression, so the text stays valid even if
  // label() returns a temporary.
  const std::string label(rows[9]->label().view());
  EXPECT_EQ(label, "0 {2c}Sword") << "the item's own icon code is taken out of its name";
}

TEST(ShortcutIconCodes, AreTakenOutOfCodePage932Text) {
  struct case_t {
    const char* in;
    const char* out;
  };
  // A code is an opening brace, any number of hex digits of either case, even none, and a closing
  // brace. "{zz}" and the unclosed "{12" break that form and stay. In the double-byte case a
  // bytewise scan would cut "{12}" and leave a lone 0x83. That literal is split in two because the
  // hex escape would otherwise swallow the digits 12.
  const case_t cases[] = {
      {"{1f}Sword", "Sword"},
      {"a{}b", "ab"},
      {"{2A}x{zz}", "x{zz}"},
      {"open{12", "open{12"},
      // 0x83 0x7b is one character whose trail byte is '{'.
      {"\x83\x7b" "12}x", "\x83\x7b" "12}x"},
      {"\x83\x7b{0a}", "\x83\x7b"},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(std::string(camp::strip_icon_codes(velkor::string_t(c.in)).view()), c.out) << c.in;
}

}  // namespace
