// An item list drawn headless: a row that cannot be chosen in grey, and the decided row in the
// highlight green while its step menu is open.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/refine_menu.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "tests/camp/camp_pixels_fixture.h"
#include "tests/camp/camp_screen_draw.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;

constexpr uint32_t kGrey = 0xff808080u;
constexpr uint32_t kHighlight = 0xff40ff80u;

// Bag and camp state are global, so each test opens its list through OpenRefineList and TearDown
// empties what is left behind.
class CampItemListPixelsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    // The texts are runs of wide letters, so each line that shows one puts plenty of coloured
    // pixels on the frame to count.
    get_bt_text_group(0)[42] = "MMMM";
    get_bt_text_group(0)[110] = "MMMMMMMM";
    get_bt_text_group(1)[sword_.id] = "MMMMMMMM";
    get_bt_text_group(1)[potion_.id] = "MMMMMMMM";
  }
  void TearDown() override {
    // The menu handles go before the focus stack is cleared and before the base class takes its
    // own state down, since the menus were built on that state.
    list_.reset();
    root_.reset();
    camp::focus_stack.clear();
    data::bag().modify().clear();
    CampPixelsTest::TearDown();
  }

  // The refinery's list over a bag of these records.
  void OpenRefineList(std::vector<data::item_t> bag) {
    data::bag().set_limit(20);
    data::bag().modify() = std::move(bag);
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                       std::make_shared<camp::camp_io_t>());
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(system_.get(), camp::node_t::path_t{}, 1);
    root_->build();
    // The list opens on top of root_, which has to be built first, and its plugin gets the system
    // as a raw pointer, so system_ must outlive the list.
    camp::open_item_list(*root_, std::make_unique<camp::refine_menu_t::plugin_t>(system_.get()), Fresh());
    // The list just opened is the last focus entry. The entry is locked and cast, so anything
    // other than an item list gives null. The assertion then leaves only this helper, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(list_, nullptr);
  }
  int CountAfterDraw(uint32_t colour) {
    Draw();
    return Count(colour);
  }
  // Releases the menus before the system whose raw pointer they were given, so that a second list
  // can be opened within one test.
  void CloseAll() {
    list_.reset();
    root_.reset();
    camp::focus_stack.clear();
    system_.reset();
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  velkor::info::unitinf_t sword_ = camp_test::ItemKind(0x07000001, 7);
  velkor::info::unitinf_t potion_ = camp_test::ItemKind(0x06000001, 6, 9);
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
};

TEST_F(CampItemListPixelsTest, ARowThatCannotRiseIsGreyAndTheDecidedRowGreen) {
  ASSERT_NO_FATAL_FAILURE(OpenRefineList({camp_test::PieceOf(sword_, 0)}));
  // Other parts of the frame may be grey too, so the sword-only list gives a baseline and the
  // potion's row is judged by the increase over it.
  const int grey_without_potion = CountAfterDraw(kGrey);
  CloseAll();

  ASSERT_NO_FATAL_FAILURE(OpenRefineList({camp_test::PieceOf(sword_, 0), camp_test::PieceOf(potion_, 2)}));
  EXPECT_GT(CountAfterDraw(kGrey), grey_without_potion) << "the potion's row";
  // With no highlight pixel before the decision, those counted at the end can come only from the
  // decided row.
  EXPECT_EQ(CountAfterDraw(kHighlight), 0);

  const camp::row_payload_t* sword_row = nullptr;
  const menu2::CMenu2Item* sword_item = nullptr;
  list_->menu()->for_each_row([&](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
    // Rows without a row payload give null and are skipped. The sword comes first in the bag, and
    // the null check on sword_row keeps the first match.
    if (const auto* row = camp::boxed<camp::row_payload_t>(payload); row != nullptr && sword_row == nullptr) {
      sword_row = row;
      sword_item = &main;
    }
    return true;
  });
  ASSERT_NE(sword_row, nullptr);
  EXPECT_EQ(sword_row->first->decide(*list_, sword_item, Fresh(), false), 0) << "the step menu opened";
  EXPECT_GT(CountAfterDraw(kHighlight), 0) << "the decided row";
}

}  // namespace
