// The MP and TP blocks drawn on the device: the MP frame along the top with its pips in two rows,
// filled up to the current MP, and the TP frame against the right edge; pips fade with the HUD
// opacity while the frame stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "interface/hud/mp_drawer.h"
#include "interface/hud/tp_drawer.h"
#include "tests/interface/hud/drawer_pixels_fixture.h"

namespace {

using drawer_test::kWhite;
constexpr std::uint32_t kMpFrame = 0xFF203060u;
constexpr std::uint32_t kTpFrame = 0xFF604020u;
constexpr std::uint32_t kFilled = 0xFF40A0F0u;
constexpr std::uint32_t kEmpty = 0xFF000000u;

class MpTpDrawerPixels : public drawer_test::DrawerPixels {
 protected:
  void ReleaseDrawers() override {
    mp_.reset();
    tp_.reset();
  }
  // MP 3 of 5 and the TP block; the TP frame reaches left from the drawer's position.
  void MakeBlocks() {
    Picture(1101, "mp_frame", 230, 36, kMpFrame);
    Picture(1103, "tp_frame", 110, 36, kTpFrame, -110.0f, 0.0f);
    Picture(1004, "pip_full", 10, 10, kFilled);
    Picture(1003, "pip_empty", 10, 10, kEmpty);
    mp_ = velkor::pre_shared::make<velkor::Interface::mp_drawer_t>(*core_, 3, 5, true);
    tp_ = velkor::pre_shared::make<velkor::Interface::tp_drawer_t>(*core_, 80, 100, true);
  }

  std::shared_ptr<velkor::Interface::mp_drawer_t> mp_;
  std::shared_ptr<velkor::Interface::tp_drawer_t> tp_;
};

TEST_F(MpTpDrawerPixels, ThePipsZigZagAlongTheMpFrameAndTheTpFrameMeetsTheRightEdge) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  ASSERT_NO_FATAL_FAILURE(MakeBlocks());
  ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f));
  EXPECT_EQ(Pixel(275, 20), kWhite);
  EXPECT_EQ(Pixel(285, 15), kMpFrame) << "the MP block stands at (280, 10)";
  EXPECT_EQ(Pixel(505, 43), kMpFrame);
  // Pips at 389 + 22 (i div 2) + 11 (i mod 2), 19 + 12 (i mod 2), 10 pixels square.
  EXPECT_EQ(Pixel(394, 24), kFilled) << "pip 0";
  EXPECT_EQ(Pixel(405, 36), kFilled) << "pip 1, lower row";
  EXPECT_EQ(Pixel(416, 24), kFilled) << "pip 2";
  EXPECT_EQ(Pixel(427, 36), kEmpty) << "pip 3";
  EXPECT_EQ(Pixel(438, 24), kEmpty) << "pip 4";
  EXPECT_EQ(Pixel(449, 36), kMpFrame) << "no sixth pip";
  EXPECT_EQ(Pixel(405, 24), kMpFrame) << "between the upper pips";

  EXPECT_EQ(Pixel(1165, 20), kWhite);
  EXPECT_EQ(Pixel(1175, 15), kTpFrame) << "the TP block ends at the right edge";
  EXPECT_EQ(Pixel(1279, 45), kTpFrame);
  EXPECT_EQ(Pixel(1279, 47), kWhite);
}

TEST_F(MpTpDrawerPixels, AHiddenHudTakesThePipsButLeavesTheFrames) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  ASSERT_NO_FATAL_FAILURE(MakeBlocks());
  mp_->hud_opacity = 0.0;
  mp_->update_loss();
  tp_->hud_opacity = 0.0;
  tp_->update_loss();
  ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f));
  EXPECT_EQ(Pixel(394, 24), kMpFrame);
  EXPECT_EQ(Pixel(427, 36), kMpFrame);
  EXPECT_EQ(Pixel(285, 15), kMpFrame);
  EXPECT_EQ(Pixel(1175, 15), kTpFrame);
}

}  // namespace
