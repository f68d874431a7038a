// The lower menu over what lies at the player's feet: which commands it lists for an item or an
// object, which interface operation each runs, its sounds, the automatic save and the refusal
// notice, and its answer to a player switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/core/lifecycle.h"
#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/camp_facility.h"
#include "camp/facility/floor_lists.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/lower_menu.h"
#include "camp/menu/notice_opener.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "tests/camp/camp_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// The battle's side of the floor operations, recording what the menu asks.
class FloorIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return true; }
  tile_t get_player_tile() override { return tile; }
  bool can_use_floor_item(const data::item_t&) override { return enabled; }
  bool can_throw_floor_item(const data::item_t&) override { return enabled; }
  bool can_equip_floor_item(const data::item_t&) override { return enabled; }
  // Turned round against the other checks on purpose of the listing: with one flag, a menu always
  // has both open and greyed lines. When enabled is true, picking up is greyed and swapping is
  // open.
  bool can_pick_up_item(const data::item_t&) override { return !enabled; }
  bool can_swap_item(const data::item_t&) override { return enabled; }
  bool has_trap_underfoot(const velkor::info::unitinf_t*) override { return enabled; }
  int32_t use_floor_item(const data::item_t& item, frame_t, data::item_t*, data::item_t*) override {
    return record("use", item.id);
  }
  int32_t throw_floor_item(const data::item_t& item, int32_t, frame_t, int32_t mode) override {
    return record("throw" + std::to_string(mode), item.id);
  }
  int32_t equip_floor_item(const data::item_t& item, int32_t, frame_t) override { return record("equip", item.id); }
  int32_t pick_up_item(const data::item_t& item, bool* out) override {
    // Clearing the flag tells the menu that it should not play its own sound for the pick-up,
    // which the sound test relies on.
    if (out != nullptr) *out = false;
    return record("pick", item.id);
  }
  int32_t activate_trap(const velkor::info::unitinf_t* trap) override { return record("trap", trap->id); }

  // Writes the operation and the id in decimal, so using 0x0A000001 becomes "use:167772161", then
  // returns the preset answer. The answer decides whether the menu saves, closes or explains.
  int32_t record(const std::string& what, int32_t id) {
    calls.push_back(what + ":" + std::to_string(id));
    return answer;
  }

  tile_t tile;
  bool enabled = true;
  int32_t answer = done;
  std::vector<std::string> calls;
};

// All other fields start at zero. The kind decides which lines the menu offers, and use_kind goes
// into value_switch, which tells an item used by itself from one that works on another.
velkor::info::unitinf_t Kind(int32_t id, int32_t kind, uint8_t use_kind = 0) {
  velkor::info::unitinf_t made{};
  made.id = id;
  made.kind = kind;
  made.value_switch = use_kind;
  made.flags1 = velkor::info::unitinf_t::kIdentifiedByDefault;
  return made;
}

class CampLowerMenuTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    // Each command gets a name for its line and an array whose fourth text is the reason shown on
    // refusal, so a notice such as "why88" can be traced back to command 88.
    for (int32_t id : {81, 82, 84, 85, 86, 88, 89, 93}) {
      get_bt_text_group(0)[id] = "command" + std::to_string(id);
      get_bt_text_arrays(0)[id] = {"", "", "", "why" + std::to_string(id)};
    }
    get_bt_text_group(1)[kTrapId] = "a trap";
    camp::install_notice_opener([this](const std::string& text, std::function<void()>, double) {
      notices.push_back(text);
      return std::make_shared<int>(0);
    });
    pending_before_ = velkor::battle::save_pending();
  }
  void TearDown() override {
    // The root menu goes before the hooks and texts are removed, and the shared save flag gets its
    // old value back before the base fixture ends.
    root_.reset();
    velkor::battle::save_pending() = pending_before_;
    camp::install_notice_opener(nullptr);
    reset_bt_text();
    CampTest::TearDown();
  }

  // A lower menu over source, opened from a plain menu of the camp.
  std::shared_ptr<camp::lower_menu_t> Open(const camp::floor_lists_t& source) {
    // The camp is started with io_, so its flags must be set before Open is called: the lines are
    // built here, and a later change would not show in them.
    EXPECT_EQ(camp::start_camp_process(facility(true, false, false), io_), 1);
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), camp::node_t::path_t{}, 2);
    root_->build();
    // Clears the sounds made so far, so that only the one from opening the lower menu is left to
    // check.
    fakes_.shell.effects.clear();
    // A null result means that the menu did not open; callers check for it before they use the
    // pointer.
    if (!camp::open_lower_menu(*root_, Fresh(), source)) return nullptr;
    return std::dynamic_pointer_cast<camp::lower_menu_t>(camp::focus_stack.back().lock());
  }
  // Ends the camp, so that the next case opens its own.
  void Close() {
    // Takes the camp down in the middle of a test, ending with the current system. Callers drop
    // their own menu pointer first. Texts, notices and recorded calls stay as they are, so the
    // loops clear what they compare.
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  camp::floor_lists_t Items(const velkor::info::unitinf_t* kind) {
    camp::floor_lists_t source;
    data::item_t item;
    item.init(kind, 2);
    // This is the id that FloorIo writes into its call strings, so it must be the id of the kind.
    item.id = kind->id;
    source.items.push_back(item);
    return source;
  }
  static std::vector<int64_t> Payloads(camp::lower_menu_t& menu) {
    std::vector<int64_t> payloads;
    menu.menu()->for_each_row([&payloads](const any::CAny& payload, auto&, auto*) {
      // Rows whose payload is not an integer are passed over, and the sign is kept because a
      // negative number marks a greyed line.
      if (payload.type() == any::CAny::int_type) payloads.push_back(payload.int_value());
      return true;
    });
    return payloads;
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  static constexpr int32_t kTrapId = 0x30000001;
  std::shared_ptr<FloorIo> io_ = std::make_shared<FloorIo>();
  std::shared_ptr<camp_test::TestMenu> root_;
  std::vector<std::string> notices;
  bool pending_before_ = false;
};

TEST_F(CampLowerMenuTest, ListsTheCommandsOfWhatLiesUnderfoot) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  const velkor::info::unitinf_t herb = Kind(0x06000001, 6);
  const velkor::info::unitinf_t trap = Kind(kTrapId, 0);
  camp::floor_lists_t object_only;
  object_only.objects.push_back(&trap);
  struct row_t {
    const char* what;
    camp::floor_lists_t source;
    bool enabled;
    std::vector<int64_t> payloads;
  };
  const std::vector<row_t> rows = {
      // The close button is not a row.
      {"potion", Items(&potion), true, {81, 84, 86, 85, -88, 89}},
      {"sword", Items(&sword), true, {82, 84, 86, 85, -88, 89}},
      {"kind 6: no use or equip line", Items(&herb), false, {-84, -86, -85, 88, -89}},
      {"object", object_only, true, {93}},
      {"object, nothing to step on", object_only, false, {-93}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    io_->enabled = row.enabled;
    std::shared_ptr<camp::lower_menu_t> menu = Open(row.source);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Payloads(*menu), row.payloads);
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
    menu.reset();
    Close();
  }
}

TEST_F(CampLowerMenuTest, EachCommandRunsItsOperationSavesAndCloses) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  struct row_t {
    const velkor::info::unitinf_t* kind;
    int32_t command;
    std::string call;
  };
  // The three throwing commands share one operation and differ only in the mode they pass: 84
  // gives 0, 85 gives 1 and 86 gives 2.
  const row_t rows[] = {
      {&potion, 81, "use:167772161"},   {&sword, 82, "equip:117440513"}, {&potion, 84, "throw0:167772161"},
      {&potion, 85, "throw1:167772161"}, {&potion, 86, "throw2:167772161"},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.command);
    io_->calls.clear();
    // Raised again for every row, since the command before has taken it; each command must take
    // the save by itself.
    velkor::battle::save_pending() = true;
    std::shared_ptr<camp::lower_menu_t> menu = Open(Items(row.kind));
    ASSERT_NE(menu, nullptr);
    fakes_.shell.effects.clear();
    menu->decide(nullptr, any::CAny(row.command), Fresh(), false);
    EXPECT_EQ(io_->calls, (std::vector<std::string>{row.call}));
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
    EXPECT_FALSE(velkor::battle::save_pending()) << "the acting command saved";
    EXPECT_EQ(menu->menu(), nullptr) << "done closes the menu";
    EXPECT_TRUE(notices.empty());
    menu.reset();
    Close();
  }
}

// The two cases part at the interface. The greyed -88 never reaches it, while 84 does and is
// refused there. Both then buzz, show the text of their positive command number, keep the save
// pending and leave the menu open.
TEST_F(CampLowerMenuTest, AGreyedOrRefusedCommandBuzzesAndSaysWhy) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  io_->answer = camp::camp_io_t::refused;
  std::shared_ptr<camp::lower_menu_t> menu = Open(Items(&potion));
  ASSERT_NE(menu, nullptr);
  velkor::battle::save_pending() = true;
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{-88}), Fresh(), false);
  menu->decide(nullptr, any::CAny(int32_t{84}), Fresh(), false);
  EXPECT_EQ(io_->calls, (std::vector<std::string>{"throw0:167772161"})) << "a greyed line runs nothing";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003", "se003"}));
  EXPECT_EQ(notices, (std::vector<std::string>{"why88", "why84"}));
  EXPECT_TRUE(velkor::battle::save_pending()) << "nothing acted, nothing saved";
  EXPECT_NE(menu->menu(), nullptr);
}

// The pick-up stays silent because the interface cleared the flag it was given. The trap command
// is silent too, and its scheduled answer closes the menu just as done does.
TEST_F(CampLowerMenuTest, PickingUpAndSteppingOnPlayNoSoundOfTheirOwn) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  const velkor::info::unitinf_t trap = Kind(kTrapId, 0);
  io_->enabled = false;  // picking up enabled
  std::shared_ptr<camp::lower_menu_t> menu = Open(Items(&potion));
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{88}), Fresh(), false);
  EXPECT_EQ(io_->calls, (std::vector<std::string>{"pick:167772161"}));
  EXPECT_TRUE(fakes_.shell.effects.empty()) << "the interface cleared the done flag";
  menu.reset();
  // The second half needs a camp with an object in place of an item, so the first camp is ended
  // before the flags are changed.
  Close();

  camp::floor_lists_t object_only;
  object_only.objects.push_back(&trap);
  io_->enabled = true;
  io_->answer = camp::camp_io_t::scheduled;
  menu = Open(object_only);
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{93}), Fresh(), false);
  EXPECT_EQ(io_->calls.back(), "trap:" + std::to_string(kTrapId));
  EXPECT_TRUE(fakes_.shell.effects.empty());
  EXPECT_EQ(menu->menu(), nullptr) << "a scheduled action closes every menu";
}

// With use kind 1, command 81 does not use the item at once: it opens a further list, so no
// operation is recorded and the newest node in focus is no longer the lower menu.
TEST_F(CampLowerMenuTest, AnItemThatWorksOnAnotherOpensAListOverTheBag) {
  const velkor::info::unitinf_t lens = Kind(0x0A000002, 10, 1);  // use kind 1: appraisal
  std::shared_ptr<camp::lower_menu_t> menu = Open(Items(&lens));
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{81}), Fresh(), false);
  EXPECT_TRUE(io_->calls.empty()) << "the list decides, not the use";
  EXPECT_NE(camp::focus_stack.back().lock(), menu) << "a list opened over the lower menu";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_TRUE(notices.empty());
}

// Rebuilding is seen by comparing the address of the menu object before and after the switch. It
// stays the same for the potion, which is marked not_equipment, and changes for the sword.
TEST_F(CampLowerMenuTest, APlayerSwitchRebuildsOnlyForEquipment) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  for (const auto* kind : {&potion, &sword}) {
    std::shared_ptr<camp::lower_menu_t> menu = Open(Items(kind));
    ASSERT_NE(menu, nullptr);
    const void* before = menu->menu().get();
    menu->on_switch_player(1);
    EXPECT_EQ(menu->menu().get() != before, kind == &sword);
    EXPECT_EQ(menu->not_equipment, kind == &potion);
    menu.reset();
    Close();
  }
}

// Goes through the real command menu instead of Open: the item comes from the tile that
// get_player_tile returns, and decide on the lower menu's row has to find it there.
TEST_F(CampLowerMenuTest, TheBattleCampOpensItForTheTilesFirstItem) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  io_->tile.items = Items(&potion).items;
  ASSERT_EQ(camp::start_camp_process(camp::make_camp(1), io_), 1);
  auto root = velkor::pre_shared::make<camp::command_menu_t>(camp::running_camp_system(), camp::node_t::path_t{});
  root->build();
  fakes_.shell.effects.clear();
  root->decide(nullptr, any::CAny(int32_t{camp::command_menu_t::kLowerMenu}), Fresh(), false);
  auto lower = std::dynamic_pointer_cast<camp::lower_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(lower->item, nullptr);
  EXPECT_EQ(lower->item->id, potion.id);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
}

}  // namespace
