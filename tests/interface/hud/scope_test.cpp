// The scope overlay: the darkened screen around an opening of five sizes, its holders and fades,
// and the opening following the focus actor while the camera is held.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "interface/hud/cockpit.h"
#include "interface/hud/scope.h"
#include "platform/image/image.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "tests/interface/hud/drawer_pixels_fixture.h"

namespace {

using velkor::Interface::scope_t;

// Black at alpha 0x60 (96) takes 96 from each white channel: 255 - 96 = 159, or 0x9F. At 0x30 (48)
// it leaves 207, or 0xCF.
constexpr std::uint32_t kDarkened = 0xFF9F9F9Fu;   // white under black at alpha 0x60
constexpr std::uint32_t kHalfDark = 0xFFCFCFCFu;   // the same at alpha 0x30

// Compares the three colour bytes and ignores alpha. Each may be off by one, which leaves room for
// rounding in the blend. The bytes are cast to int before subtracting, because an unsigned
// difference would wrap around when the actual value is the smaller one.
bool Near(std::uint32_t actual, std::uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 1)
      return false;
  }
  return true;
}

class ScopeRequests : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  // The cockpit refers to its scope only weakly. The pointer returned here keeps the scope alive
  // for as long as it is stored, so the tests that wait for a scope to remove itself store a
  // weak_ptr instead.
  std::shared_ptr<scope_t> Current() { return cockpit_->scope_overlay.lock(); }
};

TEST_F(ScopeRequests, ASecondRequestOfTheSameSizeOnlyAddsAHolderAndTheScopeStaysUntilBothGo) {
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  cockpit_->scope(2, first, false);
  const std::weak_ptr<scope_t> made = cockpit_->scope_overlay;
  cockpit_->scope(2, second, false);
  ASSERT_EQ(Current(), made.lock());
  EXPECT_EQ(made.lock()->holders.size(), 2u);

  // Opacity moves by 3 per second in both directions, so a full fade takes a third of a second.
  // The added 0.01 s carries it past the end, where the opacity must stop at exactly 1.
  Pass(1.0 / 3.0 + 0.01);
  EXPECT_EQ(made.lock()->opacity, 1.0) << "full strength after a third of a second";
  first.reset();
  Pass(1.0);
  ASSERT_FALSE(made.expired());
  EXPECT_EQ(made.lock()->opacity, 1.0);
  // Dropping the last holder starts the fade-out: a frame of 0.1 s takes off 0.3 and leaves 0.7.
  // The rest needs about 0.233 s, which the 0.25 s below covers.
  second.reset();
  Frame(0.1);
  ASSERT_FALSE(made.expired());
  EXPECT_NEAR(made.lock()->opacity, 0.7, 1e-12);
  Pass(0.25);
  EXPECT_TRUE(made.expired()) << "faded out, it removes itself";
  EXPECT_TRUE(cockpit_->scope_overlay.expired());
}

TEST_F(ScopeRequests, AnotherSizeFadesTheOldScopeOutWhileTheNewOneFadesIn) {
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  cockpit_->scope(1, first, true);
  const std::weak_ptr<scope_t> old = cockpit_->scope_overlay;
  EXPECT_EQ(old.lock()->opacity, 1.0) << "show-now starts at full strength";
  // A different size does not resize the existing scope. The cockpit empties its holders, which
  // makes it fade out, and points scope_overlay at a new one, so for a while both are on screen.
  cockpit_->scope(3, second, false);
  const std::weak_ptr<scope_t> fresh = cockpit_->scope_overlay;
  ASSERT_NE(old.lock(), fresh.lock());
  EXPECT_TRUE(old.lock()->holders.empty());
  Frame(0.1);
  EXPECT_NEAR(old.lock()->opacity, 0.7, 1e-12);
  EXPECT_NEAR(fresh.lock()->opacity, 0.3, 1e-12);
  // The new scope would reach 0.3 + 0.75 = 1.05 and is held at 1, while the old one passes zero
  // and is removed.
  Pass(0.25);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(fresh.lock()->opacity, 1.0);
  EXPECT_TRUE(first.use_count() == 1) << "the old scope kept the holder only weakly";
}

TEST_F(ScopeRequests, EachSizeClassHasItsOpeningAndCentre) {
  struct Case {
    std::int32_t size;
    float half_width, half_height, vertical;
  };
  // Sizes below 0 count as 0 and sizes above 4 count as 4, as the rows for -3 and 9 show. The
  // vertical centre moves down by 0.0175 of the height per size, from 0.43 to the middle at 0.5.
  const Case cases[] = {
      {-3, 80.0f, 80.0f, 0.43f},     {0, 80.0f, 80.0f, 0.43f},          {1, 140.0f, 140.0f, 0.4475f},
      {2, 220.0f, 193.2f, 0.465f},   {3, 312.0f, 242.58f, 0.4825f},     {4, 416.0f, 288.0f, 0.5f},
      {9, 416.0f, 288.0f, 0.5f},
  };
  for (const Case& c : cases) {
    auto holder = std::make_shared<int>(0);
    cockpit_->scope(c.size, holder, true);
    const std::shared_ptr<scope_t> scope = Current();
    ASSERT_NE(scope, nullptr);
    EXPECT_FLOAT_EQ(scope->half_width, c.half_width) << c.size;
    EXPECT_FLOAT_EQ(scope->half_height, c.half_height) << c.size;
    EXPECT_EQ(scope->vertical_factor, c.vertical) << c.size;
  }
}

TEST_F(ScopeRequests, SizeOneOnTheFullScreenPutsTheOpeningAtItsSnappedEdges) {
  auto holder = std::make_shared<int>(0);
  cockpit_->scope(1, holder, true);
  const scope_t::grid_t& grid = Current()->base;
  // The opening is 280 pixels wide around x = 640, so it runs from 500 to 780. Every edge then
  // moves back by half a pixel, which lines texels up with pixels in Direct3D 9.
  const float columns[4] = {-0.5f, 499.5f, 779.5f, 1279.5f};
  // The centre lies at 720 x 0.4475 = 322.2. Going 140 up and down gives 182.2 and 462.2, which
  // snap to 182 and 462 before the half pixel comes off.
  const float rows[4] = {-0.5f, 181.5f, 461.5f, 719.5f};
  // The outer bands have the same texture coordinate at both ends, so they stretch the picture's
  // edge over the rest of the screen, and only the middle cell shows the whole picture.
  const float u[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const scope_t::vertex_t& vertex = grid[static_cast<std::size_t>(4 * row + column)];
      EXPECT_EQ(vertex.x, columns[column]) << row << "," << column;
      EXPECT_EQ(vertex.y, rows[row]) << row << "," << column;
      EXPECT_EQ(vertex.u, u[column]);
      EXPECT_EQ(vertex.v, u[row]);
      EXPECT_EQ(vertex.rhw, 1.0f);
    }
  }
}

TEST_F(ScopeRequests, AScopeThatOutlivesItsCockpitStaysOnTheLookAtPoint) {
  auto holder = std::make_shared<int>(0);
  cockpit_->scope(1, holder, true);
  const std::shared_ptr<scope_t> scope = Current();
  ASSERT_NE(scope, nullptr);
  // The scope is still held here and its focus callbacks are called after the cockpit is gone.
  // They must notice that and answer with a free camera and no offset.
  cockpit_.reset();
  EXPECT_TRUE(scope->focus.camera_free());
  EXPECT_EQ(scope->focus.offset().x, 0.0f);
  EXPECT_EQ(scope->focus.offset().y, 0.0f);
}

TEST(ScopeColour, TheDarknessScalesWithOpacityAndVanishesAtZero) {
  EXPECT_EQ(velkor::Interface::scope_colour(1.0), 0x60000000u);
  EXPECT_EQ(velkor::Interface::scope_colour(0.5), 0x30000000u);
  // 0.999 x 96 = 95.9, which is cut to 95 (0x5F) and not rounded to 96.
  EXPECT_EQ(velkor::Interface::scope_colour(0.999), 0x5F000000u) << "truncated";
  EXPECT_EQ(velkor::Interface::scope_colour(0.0), 0u);
  EXPECT_EQ(velkor::Interface::scope_colour(-1.0), 0u);
  // 4 x 96 = 384 does not fit in the alpha byte. Without the clamp it would spill over and lose
  // its top bit.
  EXPECT_EQ(velkor::Interface::scope_colour(4.0), 0xFF000000u) << "clamped";
}

class ScopePixels : public drawer_test::DrawerPixels {
 protected:
  void SetUp() override {
    DrawerPixels::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
    // An opaque one-texel rim around a clear middle: the band around the opening repeats the rim.
    std::vector<std::uint32_t> pixels(16 * 16, 0x00000000u);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (x == 0 || y == 0 || x == 15 || y == 15) pixels[static_cast<std::size_t>(16 * y + x)] = 0xFF000000u;
    std::vector<std::uint8_t> file;
    std::string error;
    // A row is 16 pixels of 4 bytes, which makes the 64 bytes passed as the third value.
    ASSERT_TRUE(platform::image::EncodePng({16, 16, 64, reinterpret_cast<const std::uint8_t*>(pixels.data())}, true,
                                           file, error))
        << error;
    program_.write("bmp/battle/hole.png", std::string(file.begin(), file.end()));
  }
  void ReleaseDrawers() override { holder_.reset(); }
  void DrawScreen() { ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f)); }

  std::shared_ptr<int> holder_ = std::make_shared<int>(0);
};

TEST_F(ScopePixels, FullStrengthDarkensEverythingButTheOpening) {
  cockpit_->scope(1, holder_, true);
  DrawScreen();
  // After the two corners come the pixels just outside each side of the opening, which covers x
  // 500 to 779 and y 182 to 461. An edge that is off by one pixel shows up here.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1279, 719}, {499, 322}, {780, 322}, {640, 181}, {640, 462}})
    EXPECT_PRED2(Near, Pixel(x, y), kDarkened) << x << "," << y;
  EXPECT_EQ(Pixel(640, 322), drawer_test::kWhite);
  EXPECT_EQ(Pixel(550, 250), drawer_test::kWhite);
}

TEST_F(ScopePixels, WithoutShowNowItStartsInvisibleAndDarkensAsItFadesIn) {
  cockpit_->scope(0, holder_, false);
  DrawScreen();
  EXPECT_EQ(Pixel(0, 0), drawer_test::kWhite) << "opacity 0 draws nothing";
  // A sixth of a second at 3 per second gives opacity 0.5, hence the half-dark colour. The second
  // sixth completes the fade, and the frame between them, whose time stands, adds nothing.
  Frame(1.0 / 6.0);
  DrawScreen();
  EXPECT_PRED2(Near, Pixel(0, 0), kHalfDark);
  Frame(0.0, false);
  Frame(1.0 / 6.0);
  DrawScreen();
  EXPECT_PRED2(Near, Pixel(0, 0), kDarkened);
}

TEST_F(ScopePixels, TheOpeningFollowsTheFocusActorWhileTheCameraIsHeld) {
  cockpit_->scope(1, holder_, true);
  const std::shared_ptr<scope_t> scope = cockpit_->scope_overlay.lock();
  bool free = false;
  D3DXVECTOR2 offset(200.0f, 0.0f);
  // Both callbacks capture by reference, so the test can free the camera and change the offset
  // between draws without setting the focus again.
  scope->focus = {[&free] { return free; }, [&offset] { return offset; }};
  DrawScreen();
  EXPECT_PRED2(Near, Pixel(550, 322), kDarkened) << "left of the moved opening";
  EXPECT_EQ(Pixel(850, 322), drawer_test::kWhite);
  ASSERT_TRUE(scope->shifted.has_value());
  // Index 5 is row 1, column 1 of the 4 by 4 grid, the opening's top left corner: 499.5 + 200 =
  // 699.5. The shift goes into a separate grid, so offsets never add up from draw to draw.
  EXPECT_EQ((*scope->shifted)[5].x, 699.5f);
  EXPECT_EQ(scope->base[5].x, 499.5f) << "the base grid stays";

  free = true;
  offset = {0.0f, 0.0f};
  DrawScreen();
  EXPECT_FALSE(scope->shifted.has_value()) << "back on the look-at point with a free camera";
  EXPECT_EQ(Pixel(550, 322), drawer_test::kWhite);
  EXPECT_PRED2(Near, Pixel(850, 322), kDarkened);
}

}  // namespace
