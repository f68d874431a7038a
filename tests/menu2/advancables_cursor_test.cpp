// The robust walk of the advancable registry and the pulsing cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "menu2/cursor_appearance.h"
#include "tests/menu2/menu2_fixture.h"

namespace menu2 {
namespace {

// Exercises the global registry of advancables while its members change it, and the cursor that
// registers itself there to pulse. Counter records its visits and can run a callback from inside
// Advance, which lets a test destroy or add objects in the middle of a walk. The cursor tests
// first drive time through the same registry and then draw real frames to compare pixels.
struct Counter : CAdvancable {
  void Advance(double) override {
    ++advances;
    if (!on_advance) return;
    // The local copy keeps the callback alive when it destroys the Counter that stores it. Nothing
    // after run() may touch a member, which is why the visit is counted first.
    std::function<void()> run = on_advance;  // may destroy this object
    run();
  }
  int advances = 0;
  std::function<void()> on_advance;
};

TEST(Advancables, SelfDestroyingAdvancableDoesNotStopTheWalkAndNobodyRunsTwice) {
  std::vector<std::unique_ptr<Counter>> counters;
  for (int i = 0; i < 4; ++i) {
    counters.push_back(std::make_unique<Counter>());
    ASSERT_TRUE(CAdvancables::Insert(counters.back().get()));
  }
  std::unique_ptr<Counter> made;
  // The callback goes on after its owner is destroyed, using references to the test's own
  // variables.
  counters[2]->on_advance = [&] {
    counters[2].reset();  // destroys itself inside Advance
    made = std::make_unique<Counter>();
    CAdvancables::Insert(made.get());  // and registers another
  };
  CAdvancables::Advance(0.016);
  for (size_t i = 0; i < counters.size(); ++i) {
    if (counters[i]) {
      EXPECT_EQ(counters[i]->advances, 1) << i;
    }
  }
  EXPECT_FALSE(counters[2]);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->advances, 1) << "inserted at the front during the walk, visited once";
  // A second walk shows that the registry holds no trace of the destroyed object and still reaches
  // the others.
  CAdvancables::Advance(0.016);
  EXPECT_EQ(counters[0]->advances, 2);
  EXPECT_EQ(made->advances, 2);
}

TEST(Advancables, InsertingTwiceIsRefusedAndLeavesTheVersion) {
  Counter a;
  EXPECT_TRUE(CAdvancables::Insert(&a));
  // Taken after the successful insertion; a refused duplicate or null must not look like a change.
  const unsigned version = CAdvancables::Instance().version;
  EXPECT_FALSE(CAdvancables::Insert(&a));
  EXPECT_FALSE(CAdvancables::Insert(nullptr));
  EXPECT_EQ(CAdvancables::Instance().version, version);
}

TEST(CursorAppearance, AlphaPulsesWithTheAdvancedTime) {
  const float size[2] = {20, 10};
  CStandardCursorAppearance cursor(size);
  EXPECT_TRUE(CAdvancables::Instance().Contains(&cursor));
  EXPECT_EQ(cursor.PulseAlpha(), 255);
  // Alpha is full at 0, zero at a quarter of pi and full again at half of pi, so one pulse lasts
  // half of pi in advanced time.
  CAdvancables::Advance(M_PI / 4);
  EXPECT_EQ(cursor.PulseAlpha(), 0);
  CAdvancables::Advance(M_PI / 4);
  EXPECT_EQ(cursor.PulseAlpha(), 255);
  cursor.ResetAnimation();
  EXPECT_EQ(cursor.time, 0.0);
  EXPECT_EQ(cursor.corner_colours[0], 0xFF0000A0u);
}

class CursorDrawTest : public menu2_test::MenuDrawTest {};

TEST_F(CursorDrawTest, ActiveCursorAddsBlueAndOtherStatesDrawNothing) {
  const float size[2] = {20, 10};
  CStandardCursorAppearance cursor(size);
  SAppearanceParam p = MakeParam(30, 40);
  std::vector<uint32_t> pixels = Frame([&] { cursor.Render(p); });
  EXPECT_EQ(Pixel(pixels, 30, 40), 0x0000A0u);
  // A 20 by 10 cursor at (30, 40) covers x 30 to 49 and y 40 to 49; the right and bottom edges are
  // exclusive.
  EXPECT_EQ(Pixel(pixels, 49, 49), 0x0000A0u);
  EXPECT_EQ(Pixel(pixels, 50, 49), 0u);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA) << "put back after the draw";
  cursor.state = 1;
  pixels = Frame([&] { cursor.Render(p); });
  EXPECT_EQ(Pixel(pixels, 30, 40), 0u);
  // Frozen keeps the last colours instead of pulsing.
  cursor.state = 0;
  cursor.ResetAnimation();
  cursor.frozen = 1;
  // At this time a pulsing cursor would have alpha 0. The blue pixel therefore proves that the
  // colours set by ResetAnimation were left alone.
  cursor.time = M_PI / 4;
  pixels = Frame([&] { cursor.Render(p); });
  EXPECT_EQ(Pixel(pixels, 35, 45), 0x0000A0u);
}

}  // namespace
}  // namespace menu2
