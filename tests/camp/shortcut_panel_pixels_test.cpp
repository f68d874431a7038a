// The slot panel drawn headless: the title line on top in green, the ten slots below it in slot
// order, so the target slot's orange preview lands on the line of its digit (slot 9's "0" last).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/menu/shortcut_panel.h"
#include "camp/menu/shortcut_slots.h"
#include "data/sections/game_sections.h"
#include "device/text/balloon.h"
#include "tests/device/text_draw_fixture.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

namespace camp = velkor::camp;

constexpr int kCell = 8;
constexpr uint32_t kBox = 0xFFFFFFFF;  // a white box, so the black slot lines show
constexpr uint32_t kTitle = 0x3f7f3f;
constexpr uint32_t kPreview = camp::kShortcutPreviewColour & 0xFFFFFF;
constexpr int32_t kHeal = 0x10000100;

// Whether an anti-aliased text pixel over the white box leans to the colour: its channels keep
// the colour's order (largest and smallest) and are clearly apart.
bool LeansTo(uint32_t pixel, uint32_t colour) {
  auto channels = [](uint32_t c) { return std::array<int, 3>{int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff)}; };
  const std::array<int, 3> p = channels(pixel);
  const std::array<int, 3> c = channels(colour);
  const auto largest = [](const std::array<int, 3>& v) { return std::max_element(v.begin(), v.end()) - v.begin(); };
  const auto smallest = [](const std::array<int, 3>& v) { return std::min_element(v.begin(), v.end()) - v.begin(); };
  const int spread = *std::max_element(p.begin(), p.end()) - *std::min_element(p.begin(), p.end());
  return spread > 40 && largest(p) == largest(c) && smallest(p) == smallest(c);
}

// The rows (y) of the pixels that lean to this colour.
std::vector<int> RowsOf(const std::vector<uint32_t>& pixels, uint32_t colour, int width) {
  std::vector<int> rows;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (LeansTo(pixels[i], colour)) rows.push_back(static_cast<int>(i) / width);
  return rows;
}

// The panel stands at the game's screen point (621, 360), so the device is wider than the text
// tests' own.
class CampShortcutPanelPixelsTest : public test_support::HeadlessDeviceTest {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
    program_.write("bmp/balloon.png", text_test::CellsPng(4, 4, kCell, std::vector<uint32_t>(16, kBox)));
    BalloonShellLinks links;
    links.content_rect = [] { return platform::win::RECT{0, 0, 1280, 720}; };
    SetBalloonShellLinks(links);
    load_bt_text();
    get_bt_text_group(0)[189] = "MMMM";
    get_bt_text_group(0)[102] = "MMMM";
    get_bt_text_group(1)[kHeal] = "MMMM";
    velkor::data::shortcuts_section().modify().fill(0);
  }
  void TearDown() override {
    velkor::data::shortcuts_section().modify().fill(0);
    reset_bt_text();
    SetBalloonShellLinks({});
    DestroyAllFonts();
    rasteriser_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }
  std::vector<uint32_t> Panel(int32_t slot, int32_t request) {
    std::shared_ptr<CBalloon> panel = camp::show_shortcut_panel(slot, {kHeal, 0}, request);
    EXPECT_NE(panel, nullptr);
    if (!panel) return {};
    EXPECT_LT(panel->rect.bottom, kHeight) << "the panel fits on the device";
    EXPECT_LT(panel->rect.right, kWidth);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    panel->Draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
  }

  std::optional<test_support::FreshRasteriser> rasteriser_;
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(CampShortcutPanelPixelsTest, PreviewLineSitsOnItsSlotsRowBelowTheTitle) {
  const std::vector<uint32_t> last = Panel(9, camp::kRegisterRow);
  const std::vector<int> title = RowsOf(last, kTitle, kWidth);
  const std::vector<int> slot9 = RowsOf(last, kPreview, kWidth);
  ASSERT_FALSE(title.empty()) << "the title line in green";
  ASSERT_FALSE(slot9.empty()) << "the target slot in orange";
  EXPECT_GT(slot9.front(), title.back()) << "the slot lines follow the title";

  const std::vector<uint32_t> first = Panel(0, camp::kRemoveRow);
  const std::vector<int> slot0 = RowsOf(first, kPreview, kWidth);
  ASSERT_FALSE(slot0.empty());
  // Eight lines lie between slot 0 (digit 1) and slot 9 (digit 0).
  EXPECT_GT(slot9.front() - slot0.front(), 8 * 12) << "slot 9 is the last line, slot 0 the first";

  const std::vector<uint32_t> as_is = Panel(9, 0);
  EXPECT_TRUE(RowsOf(as_is, kPreview, kWidth).empty()) << "a grey row previews nothing";
}

}  // namespace
