// Shortcut registration: which keys may go into a slot, the pad buttons that pick a slot, and the
// registration menu's rows, caption digit and register, remove and refusal.
#include "camp/menu/register_shortcut_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/facilitator.h"
#include "camp/menu/shortcut_panel.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_sections.h"
#include "tests/camp/camp_fixture.h"
#include "tests/data/game_tables_fixture.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;

// Checks the slot rules at two levels. The pad look-up, slot packing, registration flags and panel
// lines are called directly, the last two on slot arrays local to the test. The menu tests start a
// camp, open the registration menu over a plain one and hand row payloads straight to its decide
// method, then read the sounds played, the saved slots and whether the widget is gone. The fixture
// writes the unit, mastery and text tables these rules read, and clears the saved slots around
// each test.
constexpr int32_t kHeal = 0x10000100;
constexpr int32_t kUnmastered = 0x10000101;
constexpr int32_t kWearable = 0x02000001;
constexpr int32_t kNotWearable = 0x02000002;

using key_t = camp::shortcut_key_t;

TEST(PadShortcutSlot, OneTriggerPicksTheFirstOrSecondHalf) {
  struct case_t {
    int triggers;
    uint32_t button;
    int32_t slot;
  };
  // Trigger value 1 covers slots 0 to 4 and value 2 covers slots 5 to 9, with buttons 4 and 5
  // sharing the last slot of each half: {2, 5} gives 5 + 4 = 9. No trigger, both values together
  // (3) or button 6 gives -1.
  const case_t cases[] = {{1, 0, 0}, {1, 3, 3}, {1, 4, 4}, {1, 5, 4}, {2, 0, 5}, {2, 3, 8}, {2, 4, 9},
                          {2, 5, 9}, {3, 0, -1}, {0, 0, -1}, {1, 6, -1}};
  for (const case_t& c : cases)
    EXPECT_EQ(camp::pad_shortcut_slot(c.triggers, c.button), c.slot) << c.triggers << " " << c.button;
}

TEST(SlotValue, KeepsIdAndExtraApart) {
  // Both halves are negative as int32_t, the case in which a sign-extended half would spill into
  // the other when the two are joined in one slot value.
  const key_t key{static_cast<int32_t>(0x90000001u), -3};
  EXPECT_EQ(camp::slot_key(camp::slot_value(key)), key);
  EXPECT_EQ(camp::slot_digit(9), 0);
  EXPECT_EQ(camp::slot_digit(0), 1);
}

class CampShortcutRegistrationTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // The last value of the wearable item, 0x1, matches the one given to the owner's race; the
    // other item has 0x2, which shares no bit with it and so is refused.
    Write<info::unitinf_t>("btUnit", {game_tables::Race(camp::kShortcutOwnerRace, 0x1),
                                      game_tables::Item(kWearable, 7, 0x01, 0x1),
                                      game_tables::Item(kNotWearable, 7, 0x01, 0x2)});
    WriteMastery(true);
    data::shortcuts_section().modify().fill(0);
  }
  void TearDown() override {
    Close();
    data::shortcuts_section().modify().fill(0);
    reset_bt_text();
    GameTablesTest::TearDown();
  }
  // Can be called again within a test to swap the mastery table. The strings are set after
  // load_bt_text on every call, so a reload cannot leave the menu without them. Their numbers 76,
  // 77 and 41 are also what the rows carry as payload.
  void WriteMastery(bool with_record) {
    std::vector<info::masterinf_t> records;
    if (with_record) {
      auto mastery = game_tables::Zeroed<info::masterinf_t>();
      mastery.id = camp::kShortcutOwnerRace;
      // Entry 9 rather than 0, so a look-up that stops at the first, zeroed entry would miss the
      // command.
      mastery.entries[9] = {kHeal, 1, 100, 1.0f};
      records.push_back(mastery);
    }
    Write<info::masterinf_t>("btMaster", records);
    load_bt_text();
    get_bt_text_group(0)[76] = "set for %s";
    get_bt_text_group(0)[77] = "clear for %s";
    get_bt_text_group(0)[41] = "close";
    get_bt_text_group(1)[camp::kShortcutOwnerRace] = "Owner";
    get_bt_text_group(1)[kHeal] = "Heal";
  }

  // A facility whose camp shows balloon help.
  class BalloonFacility : public camp_test::TestFacility {
   public:
    using TestFacility::TestFacility;
    // Names the facilitator_t version outright, so the camp gets a real viewer whatever the test
    // facility would supply.
    std::shared_ptr<camp::balloon_viewer_t> make_balloon_viewer(camp::system_t& system) override {
      return camp::facilitator_t::make_balloon_viewer(system);
    }
  };

  // The registration menu for the slot, opened over a plain command menu.
  std::shared_ptr<camp::register_shortcut_menu_t> Open(int32_t slot, key_t key, bool balloon = false) {
    auto facility = balloon ? std::make_shared<BalloonFacility>(true, false, &log_)
                            : std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
    // function that returns a value.
    EXPECT_EQ(camp::start_camp_process(facility, std::make_shared<camp::camp_io_t>()), 1);
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), camp::node_t::path_t{}, 1);
    root_->build();
    velkor::inputter::state_t state;
    state.fresh = true;
    if (!camp::open_register_shortcut(*root_, slot, key, state)) return nullptr;
    menu_ = std::dynamic_pointer_cast<camp::register_shortcut_menu_t>(camp::focus_stack.back().lock());
    return menu_;
  }
  // Drops the fixture's pointers before the camp itself. TearDown also calls this after tests that
  // opened no camp, so each step must cope with nothing to release.
  void Close() {
    menu_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  struct line_t {
    std::string text;
    uint32_t colour;
    bool operator==(const line_t&) const = default;
    // GoogleTest finds this friend by argument-dependent look-up, so a failed comparison prints
    // the colour in hex, as the expectations write it.
    friend void PrintTo(const line_t& line, std::ostream* out) {
      *out << "{" << line.text << ", " << std::hex << line.colour << std::dec << "}";
    }
  };
  std::vector<line_t> Lines() {
    std::vector<line_t> lines;
    menu_->menu()->for_each_row([&lines](const any::CAny&, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
      const size_t first = main.text.find_first_not_of(' ');
      const size_t last = main.text.find_last_not_of(' ');
      // Strips the padding: "  close  " has first = 2 and last = 6, so 5 characters are kept. A
      // blank row has to be caught first, since substr would throw on npos.
      lines.push_back({first == std::string::npos ? "" : main.text.substr(first, last - first + 1), main.colour});
      return true;
    });
    return lines;
  }
  // Decides the row with the payload of this request.
  void Decide(const any::CAny& payload) {
    velkor::inputter::state_t state;
    state.fresh = true;
    fakes_.shell.effects.clear();
    menu_->decide(nullptr, payload, state, false);
  }
  // The register and remove rows carry a boxed pair led by their text number, while the close row
  // carries the plain integer 41.
  static any::CAny Row(int32_t text) { return any::CAny::box(std::pair<int32_t, int32_t>{text, 10}); }

  scene_test::ScopedFakes fakes_;
  camp_test::FacilityLog log_;
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::register_shortcut_menu_t> menu_;
};

TEST_F(CampShortcutRegistrationTest, FlagsFollowTheSlotTheOwnersEquipmentAndMastery) {
  data::shortcut_slots_t slots{};
  slots[2] = camp::slot_value({kHeal, 0});
  struct case_t {
    const char* what;
    int32_t slot;
    key_t key;
    camp::registration_flags_t flags;
  };
  // The first flag allows registering, the second removing. Only the target slot counts: Heal sits
  // in slot 2, so slot 2 gives {false, true} and slot 3 gives {true, false}. The first case puts
  // no key on an empty slot, which must not pass for a key already there.
  const case_t cases[] = {
      {"no key", 0, {0, 0}, {false, false}},
      {"already in the slot", 2, {kHeal, 0}, {false, true}},
      {"in another slot only", 3, {kHeal, 0}, {true, false}},
      {"mastered command", 0, {kHeal, 0}, {true, false}},
      {"unmastered command", 0, {kUnmastered, 0}, {false, false}},
      {"standard attack", 0, {0x10000001, 0}, {true, false}},
      {"always allowed command", 0, {0x10000052, 0}, {true, false}},
      {"wearable equipment", 0, {kWearable, 3}, {true, false}},
      {"equipment the owner cannot wear", 0, {kNotWearable, 0}, {false, false}},
      {"unknown equipment", 0, {0x02000099, 0}, {true, false}},
      {"deviltry", 0, {0x12000001, 0}, {true, false}},
      {"slot out of range", 10, {kHeal, 0}, {false, false}},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(camp::registration_flags(slots, c.slot, c.key), c.flags) << c.what;

  WriteMastery(false);
  // The same key and slot were refused above; only the mastery table has changed.
  EXPECT_EQ(camp::registration_flags(slots, 0, {kUnmastered, 0}), (camp::registration_flags_t{true, false}))
      << "without a mastery record every command may be registered";
}

TEST_F(CampShortcutRegistrationTest, MenuShowsTheSlotDigitAndGreysWhatCannotBeDone) {
  ASSERT_NE(Open(9, {kHeal, 0}), nullptr);
  const menu2::CMenu2Item& caption = menu_->menu()->grid->lines[0].header;
  EXPECT_EQ(caption.text, "  0 Heal  ") << "slot 9 shows the digit 0";
  EXPECT_EQ(caption.colour, 0xff00ffffu);
  EXPECT_EQ(Lines(), (std::vector<line_t>{{"set for Owner", 0xffffffffu},
                                          {"clear for Owner", 0xff808080u},
                                          {"close", 0xffffffffu}}));
  // The refused row must leave the menu open, or the register row decided next would have nothing
  // to act on.
  Decide(Row(77));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"})) << "the grey remove row does nothing";
  EXPECT_EQ(data::shortcuts()[9], 0);
  Decide(Row(76));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_EQ(camp::slot_key(data::shortcuts()[9]), (key_t{kHeal, 0}));
  EXPECT_EQ(menu_->menu(), nullptr) << "the menu closed";
}

TEST_F(CampShortcutRegistrationTest, AKeyAlreadyInTheSlotCanOnlyBeRemoved) {
  data::shortcuts_section().modify()[4] = camp::slot_value({kHeal, 0});
  // A second copy in slot 5 shows that removal goes by slot and not by key.
  data::shortcuts_section().modify()[5] = camp::slot_value({kHeal, 0});
  ASSERT_NE(Open(4, {kHeal, 0}), nullptr);
  EXPECT_EQ(Lines()[0].colour, 0xff808080u);
  EXPECT_EQ(Lines()[1].colour, 0xffffffffu);
  EXPECT_EQ(menu_->menu()->pending_cursor, 1) << "the cursor starts on the white remove row";
  Decide(Row(76));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
  Decide(Row(77));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_EQ(data::shortcuts()[4], 0);
  EXPECT_EQ(camp::slot_key(data::shortcuts()[5]), (key_t{kHeal, 0})) << "only the target slot changes";
}

TEST_F(CampShortcutRegistrationTest, CloseRowClosesWithoutWriting) {
  ASSERT_NE(Open(0, {kHeal, 0}), nullptr);
  Decide(any::CAny(int32_t{41}));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se002"}));
  EXPECT_EQ(menu_->menu(), nullptr);
  EXPECT_EQ(data::shortcuts()[0], 0);
}

TEST_F(CampShortcutRegistrationTest, CloseRowAddsItsBalloonHelpToThePanel) {
  ASSERT_NE(Open(0, {kHeal, 0}, true), nullptr);
  ASSERT_TRUE(camp::running_camp_system()->balloon_viewer());
  const camp::menu_node_t::item_t* register_row = nullptr;
  const camp::menu_node_t::item_t* close_row = nullptr;
  menu_->menu()->for_each_row([&](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    if (payload.type() == any::CAny::int_type && payload.int_value() == 41) close_row = &main;
    // Register and remove rows are both boxed, so the null check keeps the first one met, which is
    // the register row.
    if (register_row == nullptr && payload.type() == any::CAny::box_type) register_row = &main;
    return true;
  });
  ASSERT_NE(close_row, nullptr);
  ASSERT_NE(register_row, nullptr);
  camp::menu_node_t::held_list_t over_register;
  menu_->describe(register_row, over_register);
  camp::menu_node_t::held_list_t over_close;
  menu_->describe(close_row, over_close);
  EXPECT_EQ(over_close.size(), over_register.size() + 1) << "the close row's help comes with the slot panel";
}

TEST_F(CampShortcutRegistrationTest, PanelListsTheSlotsAndPreviewsTheTargetSlot) {
  get_bt_text_group(0)[189] = "Slots";
  get_bt_text_group(0)[102] = "-";
  data::shortcut_slots_t slots{};
  slots[0] = camp::slot_value({kHeal, 0});
  slots[9] = camp::slot_value({kHeal, 0});
  using line_t = camp::shortcut_line_t;
  constexpr uint32_t kBlack = 0xff000000u;
  constexpr uint32_t kOrange = camp::kShortcutPreviewColour;
  const std::vector<line_t> as_is = camp::shortcut_panel_lines(slots, 9, {kHeal, 0}, 0);
  // One title line and ten slots, so slot n stands at index n + 1.
  ASSERT_EQ(as_is.size(), 11u);
  EXPECT_EQ(as_is[0], (line_t{0, "Slots", 0xff3f7f3fu}));
  EXPECT_EQ(as_is[1], (line_t{1, "1 Heal", kBlack}));
  EXPECT_EQ(as_is[2], (line_t{2, "2 -", kBlack}));
  EXPECT_EQ(as_is[10], (line_t{10, "0 Heal", kBlack})) << "slot 9 is the digit 0";

  // The preview overrides what the slot holds: removing shows slot 9 as empty though it has Heal,
  // and registering shows Heal on the empty slot 1.
  EXPECT_EQ(camp::shortcut_panel_lines(slots, 9, {kHeal, 0}, camp::kRemoveRow)[10], (line_t{10, "0 -", kOrange}));
  EXPECT_EQ(camp::shortcut_panel_lines(slots, 1, {kHeal, 0}, camp::kRegisterRow)[2], (line_t{2, "2 Heal", kOrange}));
  EXPECT_EQ(camp::shortcut_panel_lines(slots, 1, {kHeal, 0}, camp::kRegisterRow)[10], (line_t{10, "0 Heal", kBlack}))
      << "the other slots show what they hold";
}

}  // namespace
