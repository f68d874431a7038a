// The youkon panel drawn headless at display scale 1.0: its compact balloon frames the table's
// content size centred on the panel's point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/describe/valet_values.h"
#include "camp/panel/valet_panels.h"
#include "device/sprite/scene_layers.h"
#include "device/text/balloon.h"
#include "tests/device/text_draw_fixture.h"

namespace {

namespace camp = velkor::camp;

constexpr int kCell = 8;
constexpr uint32_t kFrame = 0xFFFF8000;
constexpr uint32_t kTail = 0xFF00FF00;  // the fourth column of the frame image

class CampYoukonPanelPixelsTest : public text_test::TextDrawTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TextDrawTest::SetUp());
    std::vector<uint32_t> cells(16, kFrame);
    cells[3] = cells[7] = kTail;
    cells[11] = cells[15] = 0;
    program_.write("bmp/balloon.png", text_test::CellsPng(4, 4, kCell, cells));
    BalloonShellLinks links;
    links.content_rect = [] { return platform::win::RECT{0, 0, 1280, 720}; };
    SetBalloonShellLinks(links);
    // Scale 1.0 with the game area moved up and left, so that the panel lands on the small device.
    g_SceneScreenScale = 1.0f;
    g_SceneScreenOffsetX = -40.0f;
    g_SceneScreenOffsetY = -250.0f;
    get_bt_text_group(0)[151] = "%s";
    for (int32_t n = 1; n <= 2; ++n) get_bt_text_arrays(1)[camp::youkon_ability_id(1, n)] = {"", "ability"};
  }
  void TearDown() override {
    g_SceneScreenOffsetX = g_SceneScreenOffsetY = 0.0f;
    reset_bt_text();
    SetBalloonShellLinks({});
    TextDrawTest::TearDown();
  }
};

TEST_F(CampYoukonPanelPixelsTest, FrameIsCentredOnThePanelPoint) {
  const int32_t deltas[4] = {0, 2, 0, 0};
  std::shared_ptr<CBalloon> panel = camp::show_youkon_panel(0x7777, 0, deltas, 0);
  ASSERT_NE(panel, nullptr);
  // The point (192, 360) lands at (152, 110). Content 240 x (30 + 24 + 24); the compact box is
  // two cells wider and two taller, centred on the point.
  const platform::win::RECT expected{152 - 128, 110 - 47, 152 + 128, 110 + 47};
  ASSERT_EQ(panel->rect, expected);
  const std::vector<uint32_t> pixels = Frame([&] { panel->Draw(); });
  ASSERT_LT(panel->rect.bottom, kHeight);
  auto at = [&pixels](int x, int y) { return pixels[static_cast<size_t>(y) * kWidth + x]; };
  const platform::win::RECT r = panel->rect;
  EXPECT_EQ(at(r.left + 1, r.top + 1), kFrame & 0xFFFFFF);
  EXPECT_EQ(at(r.right - 2, r.bottom - 2), kFrame & 0xFFFFFF);
  EXPECT_EQ(at(r.left - 2, r.top + 1), 0u);
  EXPECT_EQ(at(r.right + 1, r.bottom - 2), 0u);
  EXPECT_EQ(at(r.left + 1, r.top - 2), 0u);
}

}  // namespace
