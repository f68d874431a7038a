// The youriki list drawn headless: a companion at its rank limit shows its row in yellow.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/youriki_menu.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/sections/game_data_reset.h"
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

// The same list is drawn twice, first with no companion and then with one, and the exactly yellow
// pixels of the finished screen are counted. YellowPixels makes a new system and list for each
// drawing and drops both afterwards, so the second count sees the record added in between.
constexpr int32_t kValet = 0x31;
constexpr uint32_t kYellow = 0xffffff00u;

class CampValetListPixelsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp ends this one too, before anything else is prepared.
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    // Just exact colour matches are counted, so the name needs strokes broad enough to leave fully
    // covered pixels.
    get_bt_text_group(1)[kValet] = "MMMMMMMM";
  }
  void TearDown() override {
    // The list is released before the base fixture takes down what it was drawn with.
    list_.reset();
    CampPixelsTest::TearDown();
  }

  int YellowPixels() {
    system_ = velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(),
                                                       std::make_shared<camp::camp_io_t>());
    // The list needs a decide function to be built, though this test chooses no row.
    auto decide = [](camp::itemlike_menu_t& menu, const camp::menu_node_t::item_t* item,
                     const camp::itemlike_data_t& row, const velkor::inputter::state_t& state,
                     bool flag) { return row.decide(menu, item, state, flag); };
    list_ = velkor::pre_shared::make<camp::itemlike_menu_t>(
        system_.get(), camp::node_t::path_t{}, std::make_unique<camp::youriki_menu_t::plugin_t>(system_.get()), decide);
    list_->build();
    EXPECT_NE(list_->menu(), nullptr);
    list_->attach(true);
    const std::vector<uint32_t> pixels = camp_test::DrawCampScreen(device_, *system_, 1.0);
    EXPECT_FALSE(pixels.empty());
    int count = 0;
    // The mask drops the top byte, so alpha plays no part in the match.
    for (uint32_t pixel : pixels) count += (pixel & 0xffffff) == (kYellow & 0xffffff) ? 1 : 0;
    list_.reset();
    system_.reset();
    return count;
  }

  std::shared_ptr<camp::itemlike_menu_t> list_;
};

TEST_F(CampValetListPixelsTest, ACompanionAtItsRankLimitIsDrawnYellow) {
  // This baseline shows that neither the background nor the empty row is yellow, so later matches
  // come from the companion's row.
  EXPECT_EQ(YellowPixels(), 0) << "no companion: only the grey empty row";
  // Without a mastery record the rank limit is 0, which rank 0 has reached.
  velkor::data::valets_section().modify()[kValet].unit_id = kValet;
  EXPECT_GT(YellowPixels(), 0);
}

}  // namespace
