// The overlay's panel and text drawn on the headless device.
#include <gtest/gtest.h>

#include <memory>

#include "scene/core/core.h"
#include "scene/process/process.h"
#include "tests/device/text_draw_fixture.h"
#include "tests/scene/scene_fakes.h"

namespace {

// A white picture under the panel, so that its half-transparent black shows.
class WhiteBackground : public velkor::draw::node_t {
 public:
  // The negative priority draws it before the panel, so the white lies underneath.
  WhiteBackground() : velkor::draw::node_t(-5, 0.0f) {}
  void draw(const velkor::draw::bone_t&) override {
    g_D3DApplication->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0);
  }
};

class OverlayFrameTest : public text_test::TextDrawTest {};

TEST_F(OverlayFrameTest, PanelDarkensTheBottomBandAndTheLineIsGreen) {
  scene_test::ScopedFakes fakes;
  // The picture fills the whole back buffer, so no letterbox bars get into the pixels.
  fakes.shell.content = {0, 0, kWidth, kHeight};
  fakes.shell.width = kWidth;
  fakes.shell.height = kHeight;
  CProcess process("Camp");
  auto core = velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr);
  auto token = std::make_shared<int>(1);
  core->life->tokens.push_back(token);
  auto background = std::make_shared<WhiteBackground>();
  core->draws->insert(background);
  // The callback supplies the line's text; the returned handle is kept for the length of the test.
  auto line = core->debug->raw_push([](velkor::basic_string_t<char>& text) { text = "HP 120/120"; });
  core->debug->implement_ptr->visible = true;
  // No advance step runs here, so the text is brought up to date by hand before drawing.
  core->debug->implement_ptr->update_part(*core->debug->implement_ptr->text_ptr);

  const std::vector<uint32_t> pixels = Frame([&] { EXPECT_TRUE(core->draw_step(&process)); });
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kWidth + x]; };
  // Top edge at (160 - 14) - 1.5: row 144 is above it, row 145 below.
  EXPECT_EQ(at(300, 144), 0xffffffu);
  const uint32_t band = at(300, 150);
  // Half-transparent black over white 0xff gives about 0x7f; the tolerance of 2 allows for
  // rounding.
  EXPECT_NEAR(static_cast<int>(band >> 16 & 0xff), 0x7f, 2);
  // Equal red and blue show that the band is grey and carries no tint.
  EXPECT_EQ(band >> 16 & 0xff, band & 0xff);
  int green = 0;
  for (int y = 145; y < kHeight; ++y) {
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = at(x, y);
      const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
      // Adds 1 for each pixel with strong green and weak red and blue. The white background and
      // the grey band both fail this, so only the text can count.
      green += g > 0xc0 && r < 0x90 && b < 0x90;
    }
  }
  // A low limit on purpose: it proves that green text is there without fixing the shape of the
  // glyphs.
  EXPECT_GT(green, 10);
  EXPECT_GT(core->debug->implement_ptr->text_ptr->height, 0);
  core.reset();
}

}  // namespace
