// The camp's bag list over the sample's own items, weapons and armour among them, in a running
// camp on the headless device: once every row has been described, moving the cursor row by row
// (the camp's update and draw each step) allocates nothing.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/describe/ability_list.h"
#include "camp/facility/money_facilitators.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/belongings_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_process.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/items/item_passives.h"
#include "scene/process/process.h"
#include "tests/camp/camp_pixels_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/run_program.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;

constexpr int32_t kSampleItems[] = {0x06000001, 0x06000007, 0x07000001, 0x08000001, 0x09000001, 0x06000011,
                                    0x06200008, 0x06200010, 0x0620001f, 0x06200020, 0x09000011};

class BagCommand : public camp::static_money_facilitator_t {
 public:
  void list_commands(data::io_t&, bool, const camp::command_adder_t& add) override {
    add(33, true, camp::kWhite);
    add(41, true, camp::kWhite);
  }
};

class CampSampleBagCursorAllocationsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(UseSampleArchive(MARROWEN_SAMPLE_PAK));
  }
  void TearDown() override {
    list_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    data::bag().modify().clear();
    CampPixelsTest::TearDown();
  }

  // 100 of the sample's items in the bag, as they come.
  void FillBag() {
    std::vector<data::item_t> records;
    for (int i = 0; i < 100; ++i) {
      const velkor::info::unitinf_t* kind = velkor::info::find_unitinf(kSampleItems[i % std::size(kSampleItems)]);
      ASSERT_NE(kind, nullptr) << std::hex << kSampleItems[i % std::size(kSampleItems)];
      data::item_t item;
      item.init(kind, 2);
      if (!item.is_equipment()) item.stack_count = 1 + i % 3;
      records.push_back(item);
    }
    data::bag().set_limit(100);
    data::bag().modify() = std::move(records);
  }
  // The bag list opened from the camp's command menu.
  void OpenBagList() {
    ASSERT_EQ(camp::start_camp_process(std::make_shared<BagCommand>(), std::make_shared<camp::camp_io_t>()), 1);
    ASSERT_FALSE(camp::focus_stack.empty());
    auto root = std::dynamic_pointer_cast<camp::menu_node_t>(camp::focus_stack.back().lock());
    std::shared_ptr<camp::system_t> system = camp::current_system.lock();
    ASSERT_TRUE(root && system);
    velkor::inputter::state_t input;
    input.fresh = true;
    ASSERT_TRUE(camp::open_item_list(*root, camp::make_camp_item_list(*system, 33), input));
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(list_, nullptr);
  }
  // The cursor on the next of the page's ten item rows, then one camp frame drawn and presented.
  void Step() {
    ++step_;
    CProcess* body = camp::camp_process().body;
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(list_->menu());
    list_->menu()->grid->SetCursor(0, static_cast<int>(1 + step_ % 10), false);
    body->update(1.0 / 60.0);
    device_->BeginScene();
    body->draw();
    device_->EndScene();
    device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  }

  std::shared_ptr<camp::itemlike_menu_t> list_;
  long step_ = 0;
};

TEST_F(CampSampleBagCursorAllocationsTest, ACursorStepOverDescribedRowsAllocatesNothing) {
  ASSERT_NO_FATAL_FAILURE(FillBag());
  ASSERT_NO_FATAL_FAILURE(OpenBagList());
  int equipment = 0;
  for (const data::item_t& item : data::bag().records()) equipment += item.is_equipment() ? 1 : 0;
  ASSERT_GT(equipment, 0);

  for (int i = 0; i < 60; ++i) ASSERT_NO_FATAL_FAILURE(Step());
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(Step());
  EXPECT_EQ(allocations.count(), 0);
}

// The list read straight from the item's sources is the one built from its passive table, for
// every sample equipment item and every added ability, and stays so when built again and again.
TEST_F(CampSampleBagCursorAllocationsTest, AbilitiesReadFromTheItemMatchThoseOfItsTable) {
  int compared = 0;
  for (int32_t id : kSampleItems) {
    const velkor::info::unitinf_t* kind = velkor::info::find_unitinf(id);
    ASSERT_NE(kind, nullptr);
    for (int ability = 0; ability <= 9; ++ability) {
      data::item_t item;
      item.init(kind, 2);
      if (!item.is_equipment()) continue;
      for (int slot = 0; slot < item.slot_count(); ++slot) item.abilities[slot] = ability;
      const camp::ability_list_t from_table = camp::build_ability_list(item, data::build_passives(item, 0, true));
      for (int again = 0; again < 2; ++again) {
        const camp::ability_list_t& direct = camp::build_ability_list(item, 0);
        EXPECT_EQ(camp::join_ability_list(direct).to_std_string(), camp::join_ability_list(from_table).to_std_string())
            << std::hex << id << " ability " << ability;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
