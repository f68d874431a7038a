// The belongings list over the sample's own items, drawn headless at scale 1.0: the first item
// row shows its icon and its name in the row's colour, the page arrows show only when the bag
// holds a second page, and the arrow keys turn its pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/belongings_menu.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/sections/game_data_reset.h"
#include "device/input/input_application.h"
#include "device/text/d3d_font.h"
#include "menu2/widgets.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_pixels_fixture.h"
#include "tests/support/fake_window.h"
#include "tests/support/kept_tables.h"
#include "tests/support/run_program.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;

// Sample items with names in the text table, the potion first so that it is the list's first row.
constexpr int32_t kSampleItems[] = {0x06000001, 0x06000007, 0x07000001, 0x08000001, 0x09000001, 0x06000011,
                                    0x06200008, 0x06200010, 0x0620001f, 0x06200020, 0x09000011};
// The flask's body in the item icon sheet, and the normal page arrows' fill in the marks sheet.
constexpr uint32_t kFlaskBody = 0xffe04050u;
constexpr uint32_t kArrowFill = 0xffe6e6ecu;
constexpr int kIconCell = 20;

class CampSampleBagPagesPixelsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(UseSampleArchive(MARROWEN_SAMPLE_PAK));
  }
  void TearDown() override {
    list_.reset();
    root_.reset();
    camp::focus_stack.clear();
    data::bag().modify().clear();
    if (DIApplication::Instance() != nullptr) {
      DIApplication::Terminate();
      platform::input::SetRawInputRefused(false);
      DIApplication::SetActiveWindowQuery(nullptr);
    }
    menu2::CWidgets::GetInstance().reset_pending = 1;
    menu2::CWidgets::GetInstance().ResetInput();
    CampPixelsTest::TearDown();
  }

  // The bag holds the first `count` sample items; the list opens as the command menu's belongings.
  void OpenBelongings(size_t count) {
    std::vector<data::item_t> items;
    for (size_t i = 0; i < count; ++i) {
      const velkor::info::unitinf_t* kind = velkor::info::find_unitinf(kSampleItems[i]);
      ASSERT_NE(kind, nullptr) << std::hex << kSampleItems[i];
      data::item_t item;
      item.init(kind, 2);
      items.push_back(item);
    }
    data::bag().set_limit(20);
    data::bag().modify() = std::move(items);
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                       std::make_shared<camp::camp_io_t>());
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(system_.get(), camp::node_t::path_t{}, 1);
    root_->build();
    velkor::inputter::state_t fresh;
    fresh.fresh = true;
    ASSERT_TRUE(camp::open_item_list(*root_, camp::make_camp_item_list(*system_, 33), fresh));
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(list_, nullptr);
  }
  // The grid index of the list's first item row.
  int FirstItemRow() {
    menu2::CMenu2& grid = *list_->menu()->grid;
    for (int i = 0; i < grid.GetCurrentLineSize(); ++i) {
      const any::CAny* payload = list_->menu()->row_payload(i);
      if (payload != nullptr && camp::boxed<camp::row_payload_t>(*payload) != nullptr) return i;
    }
    return -1;
  }
  // One frame with the key pressed or let go (none: no key message): the list drawn, the input
  // polled, the widgets' input, then the list's own input node. The list that shows afterwards.
  void KeyFrame(uint32_t key = 0, bool down = false) {
    ASSERT_NO_FATAL_FAILURE(Draw());
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    widgets.AdvanceDrawSerial();
    if (key != 0) DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, key, 0);
    DIApplication::Poll();
    widgets.Update(1.0 / 60);
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(list_, nullptr);
    velkor::inputter::state_t state;
    state.fresh = true;
    list_->menu()->input(state);
    list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(list_, nullptr);
  }
  void Tap(uint32_t key) {
    ASSERT_NO_FATAL_FAILURE(KeyFrame(key, true));
    ASSERT_NO_FATAL_FAILURE(KeyFrame(key, false));
  }
  // The payload of the line under the cursor: 41, 49 or 127, or the bag index of a row plus 1000.
  int64_t CursorLine() {
    const any::CAny* payload = list_->menu()->row_payload(list_->menu()->grid->GetCursor().index);
    if (payload == nullptr) return -1;
    if (const auto* row = camp::boxed<camp::row_payload_t>(*payload)) {
      const auto* held = dynamic_cast<const camp::item_data_t::holding_t*>(row->first.get());
      return held != nullptr ? 1000 + held->index : -2;
    }
    return payload->type() == any::CAny::int_type ? payload->int_value() : -3;
  }

  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)] | 0xff000000u; }
  int CountIn(uint32_t colour, int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += At(x, y) == (colour | 0xff000000u) ? 1 : 0;
    }
    return count;
  }

  const test_support::FreshKeptTables kept_tables_;
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
};

TEST_F(CampSampleBagPagesPixelsTest, TheFirstRowShowsItsIconAndNameAndElevenItemsShowThePageArrows) {
  ASSERT_NO_FATAL_FAILURE(OpenBelongings(11));
  ASSERT_NO_FATAL_FAILURE(Draw());
  ASSERT_NE(list_->menu()->left_button, nullptr);
  ASSERT_NE(list_->menu()->right_button, nullptr);

  const int row = FirstItemRow();
  ASSERT_GE(row, 0);
  menu2::CMenu2Item* item = list_->menu()->grid->GetItem({0, row});
  ASSERT_NE(item, nullptr);
  // Where the row's text falls, as the list lays it out: the pen at the cell's left, the line
  // centred in the cell and lowered by the font's baseline offset and vertical ratio, each icon an
  // em wide and drawn as a square of the smaller of the em and the line height, centred in that em.
  menu2::CMenu2& grid = *list_->menu()->grid;
  const menu2::SRectF cell = grid.GetCellRect({0, row});
  D3DFont& font = *grid.GetFont();
  auto extent = [&font](const std::string& text) {
    TextSize size;
    font.GetTextExtent(&size, text.data(), text.data() + text.size(), (font.flags & ~7u) | 0x10000u, nullptr,
                       font.iconSheet.get());
    return size;
  };
  const std::string text = item->text.c_str();
  const size_t flask_at = text.find("{01}");
  ASSERT_NE(flask_at, std::string::npos) << text;
  const TextSize whole = extent(text), before_flask = extent(text.substr(0, flask_at));
  const TextSize through_flask = extent(text.substr(0, flask_at + 4));
  const int pen_x = static_cast<int>(cell.left + 0.5f);
  const int pen_y = static_cast<int>(cell.top + (cell.bottom - cell.top - static_cast<float>(whole.cy)) * 0.5f + 0.5f);
  const D3DFont::SSharedObject& metrics = *font.shared;
  const int em = metrics.emWidth, side = std::min(em, metrics.cellHeight);
  const int lowered = metrics.baselineOffset + static_cast<int>(static_cast<float>(metrics.description.logFont.lfHeight) *
                                                                 metrics.description.verticalRatio);
  const int icon_left = pen_x + before_flask.cx + (em - side) / 2;
  const int icon_top = pen_y + lowered + (metrics.cellHeight - side) / 2;
  // The flask's body fills (5..15, 9..17) of its 20-pixel cell.
  EXPECT_EQ(At(icon_left + 10 * side / kIconCell, icon_top + 13 * side / kIconCell), kFlaskBody) << "the flask";
  EXPECT_EQ(CountIn(kFlaskBody, static_cast<int>(cell.left), static_cast<int>(cell.top), icon_left,
                    static_cast<int>(cell.bottom)),
            0)
      << "nothing before the flask: the wearer's icon is blank";
  EXPECT_GT(CountIn(item->colour, pen_x + through_flask.cx, pen_y, pen_x + whole.cx, pen_y + whole.cy), 20)
      << "the name in the row's colour";

  EXPECT_GT(CountIn(kArrowFill, 0, 0, 1280, 720), 20) << "the page arrows";
}

TEST_F(CampSampleBagPagesPixelsTest, TenItemsMakeOnePageAndShowNoArrows) {
  ASSERT_NO_FATAL_FAILURE(OpenBelongings(10));
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_EQ(list_->menu()->left_button, nullptr);
  EXPECT_EQ(CountIn(kArrowFill, 0, 0, 1280, 720), 0);
}

TEST_F(CampSampleBagPagesPixelsTest, TheArrowKeysTurnThePagesAndUpDownStillMoveTheCursor) {
  constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
  ASSERT_TRUE(test_support::StartInputOnFakeWindow());
  ASSERT_NO_FATAL_FAILURE(OpenBelongings(11));
  ASSERT_EQ(list_->plugin().current_page(), 0);
  // The widgets learn which keys are up in their first frame.
  ASSERT_NO_FATAL_FAILURE(KeyFrame());
  ASSERT_NO_FATAL_FAILURE(Tap(kDown));
  const int64_t first_page_row = CursorLine();
  EXPECT_GE(first_page_row, 1000) << "Down moves onto an item";

  struct step_t {
    uint32_t key;
    int32_t page;
    const char* what;
  } steps[] = {
      {kRight, 1, "Right turns to the second page"},
      {kRight, 0, "Right on the last page wraps to the first"},
      {kLeft, 1, "Left wraps back to the last page"},
      {kLeft, 0, "Left turns to the first page"},
  };
  for (const step_t& step : steps) {
    ASSERT_NO_FATAL_FAILURE(Tap(step.key));
    EXPECT_EQ(list_->plugin().current_page(), step.page) << step.what;
    const int64_t line = CursorLine();
    EXPECT_NE(line, 41) << step.what << ": the cursor did not jump to the close line";
    EXPECT_NE(line, 49) << step.what << ": the cursor did not jump to the organize line";
  }
  EXPECT_EQ(CursorLine(), first_page_row) << "back on the first page, on the same row";
  ASSERT_NO_FATAL_FAILURE(Tap(kUp));
  EXPECT_EQ(list_->plugin().current_page(), 0);
  EXPECT_NE(CursorLine(), first_page_row) << "Up still moves the cursor";
}

}  // namespace
