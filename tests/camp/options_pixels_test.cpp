// The options menu drawn headless: its caption in cyan, and the row whose child is open in the
// highlight green.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/options/config_menu.h"
#include "camp/options/kc_reception_node.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "device/text/markup_text.h"
#include "scene/node/pre_shared.h"
#include "tests/camp/camp_pixels_fixture.h"

namespace {

namespace camp = velkor::camp;

class CampOptionsPixelsTest : public camp_test::CampPixelsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CampPixelsTest::SetUp());
    for (int32_t id : {41, 61, 66, 67, 72, 80}) get_bt_text_group(0)[id] = "MMMMMMMM";
  }
  void TearDown() override {
    menu_.reset();
    CampPixelsTest::TearDown();
  }

  std::shared_ptr<camp::config_menu_t> menu_;
};

TEST_F(CampOptionsPixelsTest, CaptionInCyanAndTheChosenRowInHighlightGreen) {
  system_ =
      velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(), std::make_shared<camp::camp_io_t>());
  menu_ = velkor::pre_shared::make<camp::config_menu_t>(system_.get(), camp::node_t::path_t{});
  menu_->build();
  ASSERT_NE(menu_->menu(), nullptr);
  menu_->attach(true);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_GT(Count(0xff00ffff), 0) << "the caption";
  EXPECT_EQ(Count(0xff40ff80), 0);

  camp::highlight_row(*menu_, camp::kConfigGameOptions);
  ASSERT_NO_FATAL_FAILURE(Draw());
  EXPECT_GT(Count(0xff40ff80), 0) << "the decided row";
}

// Command names carry transform tags (turned arrows); the capture dialog's caption shows the
// name, so its fonts must read the tags as the command list's fonts do.
TEST_F(CampOptionsPixelsTest, TheCaptureDialogsFontsReadTransformTags) {
  system_ =
      velkor::pre_shared::make<camp::system_t>(std::make_shared<camp_test::NoMenuFacility>(), std::make_shared<camp::camp_io_t>());
  menu_ = velkor::pre_shared::make<camp::config_menu_t>(system_.get(), camp::node_t::path_t{});
  menu_->build();
  menu_->attach(true);
  for (int kind : {camp::kKeyboardDevice, camp::kPadDevice}) {
    std::shared_ptr<camp::menu_node_t> dialog = camp::make_kc_reception_node(*menu_, kind, 2);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(Draw());
    ASSERT_NE(dialog->menu()->grid->font, nullptr) << kind;
    EXPECT_NE(dialog->menu()->grid->font->flags & kMarkupTransforms, 0u) << kind;
    dialog->close();
  }
}

}  // namespace
