// The shortcut list drawn headless: slots that cannot be used are drawn in the disabled grey,
// the close row in white below them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/menu/shortcuts_menu.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_pixels_fixture.h"
#include "tests/camp/camp_screen_draw.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace camp = velkor::camp;

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kWhite = 0xffffff;

class OwnerIo : public camp::camp_io_t {
 public:
  // The list reads the stored slots only for this race; another race gets empty rows whatever the
  // slots hold.
  int32_t get_player_race() override { return camp::kShortcutOwnerRace; }
};

class CampShortcutsMenuPixelsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    // Set after the base SetUp. Entry 102 is the text an empty slot shows, so the ten rows have
    // ink in their labels beside the digits.
    get_bt_text_group(0)[48] = "MMMM";
    get_bt_text_group(0)[102] = "MMMMMMMM";
    get_bt_text_group(0)[41] = "MMMMMMMM";
    // A slot value of 0 is an empty slot, so this makes all ten rows unusable.
    velkor::data::shortcuts_section().modify().fill(0);
  }
  void TearDown() override {
    // The menu and its plugin were built on the plain pointer system_.get(), so they are dropped
    // before the base class cleans up.
    menu_.reset();
    velkor::data::shortcuts_section().modify().fill(0);
    CampPixelsTest::TearDown();
  }
  // The rows (y) whose pixels are exactly the colour.
  std::vector<int> RowsOf(uint32_t colour) const {
    // Pixels lie row by row, 1280 to a row, so index 2570 is y = 2. The mask drops the alpha byte.
    // A row appears once per matching pixel, in ascending order, so front() is the topmost match
    // and back() the lowest.
    std::vector<int> rows;
    for (size_t i = 0; i < pixels_.size(); ++i)
      if ((pixels_[i] & 0xffffff) == colour) rows.push_back(static_cast<int>(i / 1280));
    return rows;
  }

  std::shared_ptr<camp::itemlike_menu_t> menu_;
};

TEST_F(CampShortcutsMenuPixelsTest, EmptySlotsAreGreyAboveTheWhiteCloseRow) {
  system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                      std::make_shared<OwnerIo>());
  // The menu does not know how its rows act; this callback hands the decision to the row itself.
  auto decide = [](camp::itemlike_menu_t& menu, const camp::menu_node_t::item_t* item, const camp::itemlike_data_t& row,
                   const velkor::inputter::state_t& state, bool flag) { return row.decide(menu, item, state, flag); };
  menu_ = velkor::pre_shared::make<camp::itemlike_menu_t>(
      system_.get(), camp::node_t::path_t{}, std::make_unique<camp::shortcuts_menu_t::plugin_t>(system_.get(), 5),
      decide);
  menu_->build();
  ASSERT_NE(menu_->menu(), nullptr);
  menu_->attach(true);
  pixels_ = camp_test::DrawCampScreen(device_, *system_, 1.0);
  ASSERT_FALSE(pixels_.empty());
  const std::vector<int> grey = RowsOf(kGrey);
  const std::vector<int> white = RowsOf(kWhite);
  ASSERT_FALSE(grey.empty()) << "the ten empty slots in grey";
  ASSERT_FALSE(white.empty()) << "the close row in white";
  // Only the lowest white pixel counts, so white drawn higher up does no harm.
  EXPECT_GT(white.back(), grey.back()) << "the close row follows the slots";
  // The first and last of ten rows are nine steps apart, so the 160 pixels are passed once a step
  // is about 18 pixels high.
  EXPECT_GT(grey.back() - grey.front(), 8 * 20) << "grey runs over the ten slot rows";
}

}  // namespace
