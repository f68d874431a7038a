// The entrust, withdraw and delivery lists: one piece or, with Ctrl, the whole stack moves; a
// refused move buzzes; the delivery box's receive-all row greys when nothing can move and asks
// before moving what fits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/menu/storage_menus.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// The tests fill the global bag, storage and delivery box, open a list from the command menu,
// decide a row found by its payload and check the records, sounds, notices and questions. The
// fixture replaces the notice opener and the query dialog with recorders, and keeps the callback
// of a question so that the test itself gives the answer. Since the lists and the camp are global,
// the fixture restores the lists at the end, and a camp has to be ended before the next one opens.
velkor::info::unitinf_t Kind(int32_t id, int32_t stack_limit) { return camp_test::ItemKind(id, 10, stack_limit); }

data::item_t Piece(const velkor::info::unitinf_t& kind, int32_t count) { return camp_test::PieceOf(kind, count); }

class CampStorageMenusTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    // Copies records and limits in the order bag, storage, delivery box; TearDown walks the same
    // order by index, so both loops must change together.
    for (data::item_list_t* list : {&data::bag(), &data::storage(), &data::delivery_box()})
      saved_.push_back({list->records(), list->limit()});
    // Each text spells its own id, so an expected "text180" tells directly which message was
    // chosen.
    for (int32_t id : {50, 175, 176, 177, 178, 179, 180}) get_bt_text_group(0)[id] = "text" + std::to_string(id);
    // Records the text and drops the callback and the duration. The caller still gets a non-null
    // handle, as if a notice had opened.
    camp::install_notice_opener([this](const std::string& text, std::function<void()>, double) {
      notices.push_back(text);
      return std::make_shared<int>(0);
    });
    links_before_ = camp::menu_dialog_links();
    // Starts from a copy of the present links, so the other dialogs keep their behaviour and only
    // the query is replaced.
    camp::menu_dialog_links_t links = links_before_;
    // Returns true as for an opened dialog but does not answer. The callback waits in answer,
    // which lets a test look at the lists between question and reply.
    links.query = [this](const char* text, const char*, std::function<void(bool)> answered) {
      questions.push_back(text);
      answer = std::move(answered);
      return true;
    };
    camp::set_menu_dialog_links(links);
  }
  void TearDown() override {
    // The entrusting test ends with Ctrl down; without this the next test would move whole stacks.
    platform::win::ClearKeyStates();
    // The callback is dropped before the camp ends, so whatever it captured is released first.
    answer = nullptr;
    EndCamp();
    camp::set_menu_dialog_links(links_before_);
    camp::install_notice_opener(nullptr);
    reset_bt_text();
    size_t at = 0;
    for (data::item_list_t* list : {&data::bag(), &data::storage(), &data::delivery_box()}) {
      list->modify() = saved_[at].first;
      list->set_limit(saved_[at].second);
      ++at;
    }
    CampTest::TearDown();
  }

  // Ends the camp, so that the next case opens its own.
  void EndCamp() {
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  // The limit counts records, not pieces: with limit 1 a single potion record fills the list,
  // though its stack can still grow.
  static void Fill(data::item_list_t& list, int32_t limit, const std::vector<data::item_t>& records) {
    list.set_limit(limit);
    list.modify() = records;
  }
  // The list of the command, opened from the command menu.
  std::shared_ptr<camp::itemlike_menu_t> Open(int32_t command) {
    // Command 45 lists the bag for entrusting, 46 the storage for withdrawing and 47 the delivery
    // box. The menu goes into root_ to stay alive, because the focus stack is read through weak
    // pointers. The result is null when the list did not open or the focus is on another kind of
    // menu, so callers assert it.
    EXPECT_EQ(camp::start_camp_process(facility(true, false, false), io_), 1);
    root_ = velkor::pre_shared::make<camp::command_menu_t>(camp::running_camp_system(), camp::node_t::path_t{});
    root_->build();
    root_->decide(nullptr, any::CAny(command), Fresh(), false);
    return std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  }
  // Decides the first row whose payload passes the test.
  template <class Test>
  bool DecideRow(camp::itemlike_menu_t& list, Test test) {
    const camp_test::FoundRow row = camp_test::FindRow(list, test);
    if (row.item == nullptr) return false;
    // Cleared after the row is found and before it is decided, so the effects afterwards belong to
    // this decision and not to opening the list.
    fakes_.shell.effects.clear();
    list.decide(row.item, row.payload, Fresh(), false);
    return true;
  }
  // Rows are told apart by the type in the payload: boxed gives null for another type. Item rows
  // hold a row_payload_t, the receive-all row a command_payload_t whose second member says whether
  // it is enabled.
  static bool IsItem(const any::CAny& row) { return camp::boxed<camp::row_payload_t>(row) != nullptr; }
  static bool IsReceiveAll(const any::CAny& row) { return camp::boxed<camp::command_payload_t>(row) != nullptr; }
  static bool ReceiveAllEnabled(camp::itemlike_menu_t& list) {
    // Also the result when the list has no such row, so the callers go on to assert that DecideRow
    // finds it.
    bool enabled = false;
    list.menu()->for_each_row([&](const any::CAny& row, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      if (const auto* command = camp::boxed<camp::command_payload_t>(row)) enabled = command->second;
      return true;
    });
    return enabled;
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  std::shared_ptr<camp::camp_io_t> io_ = std::make_shared<camp::camp_io_t>();
  std::shared_ptr<camp::command_menu_t> root_;
  // Records and limit of each global list, in the order in which SetUp visits them.
  std::vector<std::pair<std::vector<data::item_t>, int32_t>> saved_;
  std::vector<std::string> notices;
  std::vector<std::string> questions;
  // Empty until a question is asked; calling it is the player's reply.
  std::function<void(bool)> answer;
  camp::menu_dialog_links_t links_before_;
};

// A stack of 5 splits into 4 and 1 for a plain decision and moves as one record of 5 with Ctrl.
// Both sides are counted, so a lost or doubled piece would show.
TEST_F(CampStorageMenusTest, EntrustingMovesOnePieceOrWithCtrlTheStack) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 5);
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl);
    Fill(data::bag(), 10, {Piece(potion, 5)});
    Fill(data::storage(), 10, {});
    platform::win::SetMessageKeyDown(platform::win::VK_LCONTROL, ctrl);
    std::shared_ptr<camp::itemlike_menu_t> list = Open(45);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(DecideRow(*list, IsItem));
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
    if (ctrl) {
      EXPECT_TRUE(data::bag().records().empty());
      ASSERT_EQ(data::storage().records().size(), 1u);
      EXPECT_EQ(data::storage().records()[0].stack_count, 5);
    } else {
      ASSERT_EQ(data::bag().records().size(), 1u);
      EXPECT_EQ(data::bag().records()[0].stack_count, 4);
      ASSERT_EQ(data::storage().records().size(), 1u);
      EXPECT_EQ(data::storage().records()[0].stack_count, 1);
    }
    // The local pointer would keep the list alive beyond its camp, so it goes first.
    list.reset();
    EndCamp();
  }
}

// The bag has room for one record and holds ether, so the potion finds neither a free place nor a
// stack to join. The buzz sounds and both lists keep their counts.
TEST_F(CampStorageMenusTest, AFullDestinationRefusesTheMove) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 5);
  const velkor::info::unitinf_t ether = Kind(0x0A000002, 5);
  Fill(data::storage(), 1, {Piece(potion, 1)});
  Fill(data::bag(), 1, {Piece(ether, 2)});
  std::shared_ptr<camp::itemlike_menu_t> list = Open(46);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(DecideRow(*list, IsItem));
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
  EXPECT_EQ(data::storage().records().size(), 1u);
  EXPECT_EQ(data::bag().records()[0].stack_count, 2);
}

TEST_F(CampStorageMenusTest, ReceiveAllIsGreyedWhenNothingCanMove) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 5);
  const velkor::info::unitinf_t ether = Kind(0x0A000002, 5);
  struct case_t {
    const char* what;
    std::vector<data::item_t> box;
    std::vector<data::item_t> storage;
    bool enabled;
    std::vector<std::string> notices;
  };
  // Storage has one place and a stack holds 5. Ether cannot join potions, so the row is grey; one
  // potion joins three for a stack of 4, so the row is enabled although no place is free.
  const std::vector<case_t> cases = {
      {"empty box", {}, {}, false, {"text179"}},
      {"full storage, nothing merges", {Piece(ether, 1)}, {Piece(potion, 5)}, false, {"text180"}},
      {"full storage, a stack merges", {Piece(potion, 1)}, {Piece(potion, 3)}, true, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    questions.clear();
    Fill(data::delivery_box(), 10, c.box);
    Fill(data::storage(), 1, c.storage);
    Fill(data::bag(), 10, {});
    std::shared_ptr<camp::itemlike_menu_t> list = Open(47);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ReceiveAllEnabled(*list), c.enabled);
    // Deciding works on a grey row too: it buzzes and gives the reason as a notice, while an
    // enabled row asks a question.
    ASSERT_TRUE(DecideRow(*list, IsReceiveAll));
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{c.enabled ? "se001" : "se003"}));
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(questions.size(), c.enabled ? 1u : 0u);
    answer = nullptr;
    list.reset();
    EndCamp();
  }
}

// Storage has two places and one potion. The two potions join it for a stack of 3, ether takes the
// second place, and the herb finds none and stays in the box.
TEST_F(CampStorageMenusTest, ReceiveAllMovesWhatFitsAfterTheQuestion) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 5);
  const velkor::info::unitinf_t ether = Kind(0x0A000002, 5);
  const velkor::info::unitinf_t herb = Kind(0x0A000003, 5);
  Fill(data::delivery_box(), 10, {Piece(potion, 2), Piece(ether, 1), Piece(herb, 4)});
  Fill(data::storage(), 2, {Piece(potion, 1)});
  Fill(data::bag(), 10, {});
  std::shared_ptr<camp::itemlike_menu_t> list = Open(47);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(DecideRow(*list, IsReceiveAll));
  EXPECT_EQ(questions, (std::vector<std::string>{"text177"})) << "not everything fits";
  EXPECT_EQ(data::delivery_box().records().size(), 3u) << "nothing moves before the answer";
  // Guards the next line: calling an empty std::function would throw.
  ASSERT_TRUE(answer);
  answer(true);
  ASSERT_EQ(data::storage().records().size(), 2u);
  EXPECT_EQ(data::storage().records()[0].stack_count, 3);
  EXPECT_EQ(data::storage().records()[1].id, ether.id);
  ASSERT_EQ(data::delivery_box().records().size(), 1u);
  EXPECT_EQ(data::delivery_box().records()[0].id, herb.id) << "the refused record stays";
  EXPECT_EQ(notices, (std::vector<std::string>{"text178"}));
  // Counts item rows in the same open menu, which shows that the list was rebuilt after the move
  // without being reopened.
  int rows = 0;
  list->menu()->for_each_row([&rows](const any::CAny& row, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    rows += IsItem(row) ? 1 : 0;
    return true;
  });
  EXPECT_EQ(rows, 1) << "the list shows the box as it now is";
}

}  // namespace
