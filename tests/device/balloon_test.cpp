// Balloons on a headless device: size from the text, placement above or below the anchor, the
// box kept inside the content rectangle only while drawn, the frame driver's pass over the
// balloons nobody drew, and the callback's phases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/text/balloon.h"
#include "device/graphics/resources/d3d_texture.h"
#include "tests/device/text_draw_fixture.h"

namespace {

constexpr int kCell = 8;  // the frame image is 4 x 4 cells of 8 pixels
constexpr uint32_t kFrame = 0xFFFF8000;
constexpr uint32_t kTail = 0xFF00FF00;

platform::win::RECT TestContent() { return {0, 0, 320, 160}; }

struct CallbackLog {
  std::vector<int> phases;
  int cancelAt = -1;
};

int Record(CBalloon*, int phase, void*, void* user) {
  auto* log = static_cast<CallbackLog*>(user);
  log->phases.push_back(phase);
  return phase == log->cancelAt ? 1 : 0;
}

class BalloonTest : public text_test::TextDrawTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TextDrawTest::SetUp());
    std::vector<uint32_t> cells(16, kFrame);
    cells[3] = cells[7] = kTail;  // the fourth column holds the tail
    cells[11] = cells[15] = 0;
    program_.write("bmp/balloon.png", text_test::CellsPng(4, 4, kCell, cells));
    BalloonShellLinks links;
    links.content_rect = TestContent;
    SetBalloonShellLinks(links);
  }
  void TearDown() override {
    SetBalloonShellLinks({});
    TextDrawTest::TearDown();
  }
};

TEST_F(BalloonTest, PlacedAboveTheAnchorOrBelowItWhenThereIsNoRoom) {
  struct Case {
    int x, y;
    uint32_t flags;
    platform::win::RECT expected;
  };
  // Inner 40 x 20: the box is 56 x 44 (three cells taller), 56 x 36 when compact.
  const Case cases[] = {
      {100, 120, 0, {72, 120 - 44 - kCell, 128, 120 - kCell}},   // above, tail reaching down
      {100, 10, 0, {72, 10, 128, 54}},                            // no room above: below
      {100, 44, 0, {72, 44 - 44 - kCell, 128, 44 - kCell}},      // exactly room above
      {0, 80, CBalloon::kCompact, {-28, 62, 28, 98}},             // compact: centred
  };
  for (const Case& c : cases) {
    CallbackLog log;
    auto balloon = CreateBalloonBox(c.x, c.y, 40, 20, Record, &log, c.flags);
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->rect, c.expected) << c.x << "," << c.y;
    EXPECT_EQ(log.phases, std::vector<int>{0});
  }
}

TEST_F(BalloonTest, TextSetsTheSizeAndSlashesBreakLinesUnlessAskedNot) {
  auto split = CreateBalloon(160, 150, "a/b", nullptr, 0);
  auto whole = CreateBalloon(160, 150, "a/b", nullptr, CBalloon::kLineFeedsOnly);
  ASSERT_TRUE(split && whole && split->font && whole->font);
  EXPECT_EQ(*split->body, "a\nb");
  EXPECT_EQ(*whole->body, "a/b");
  const int fontHeight = split->font->shared->description.logFont.lfHeight;
  EXPECT_EQ(fontHeight, 25);  // the base text height
  EXPECT_EQ(split->font->shared->description.logFont.lfWeight, 700);
  EXPECT_EQ(split->lineHeight, 30);
  const int height = [](const CBalloon& b) { return b.rect.bottom - b.rect.top; }(*split);
  EXPECT_EQ(height, 2 * 30 - 5 + 2 * kCell);
  EXPECT_EQ(whole->rect.bottom - whole->rect.top, 30 - 5 + 2 * kCell);

  TextSize size;
  const std::string body = "a/b";
  whole->font->GetTextExtent(&size, body.data(), body.data() + body.size(), whole->font->flags,
                             nullptr, nullptr);
  EXPECT_EQ(whole->rect.right - whole->rect.left, size.cx + 2 * kCell);

  SetProgramFolder(L"");  // no frame image: no balloon
  EXPECT_FALSE(CreateBalloon(10, 10, "x", nullptr, 0));
}

TEST_F(BalloonTest, DrawnInsideTheContentRectButTheStoredRectStays) {
  CallbackLog log;
  auto balloon = CreateBalloonBox(310, 100, 40, 20, Record, &log, 0);
  ASSERT_TRUE(balloon);
  const platform::win::RECT stored = balloon->rect;
  ASSERT_GT(stored.right, 320);
  const auto pixels = Frame([&] { EXPECT_EQ(balloon->Draw(), 1); });
  EXPECT_EQ(balloon->rect, stored);
  // Moved left by what stuck out: its right edge is the content rectangle's.
  const int top = stored.top;
  EXPECT_EQ(pixels[static_cast<size_t>(top + 2) * kWidth + 319], kFrame & 0xFFFFFF);
  EXPECT_EQ(pixels[static_cast<size_t>(top + 2) * kWidth + 320 - 56], kFrame & 0xFFFFFF);
  EXPECT_EQ(pixels[static_cast<size_t>(top + 2) * kWidth + 320 - 57], 0u);
  // The tail points down from the bottom edge, centred on the anchor.
  EXPECT_EQ(pixels[static_cast<size_t>(stored.bottom + 4) * kWidth + 310], kTail & 0xFFFFFF);
  EXPECT_EQ(log.phases, (std::vector<int>{0, 1, 2}));

  // An anchor above the box flips the tail up over the top edge.
  auto below = CreateBalloon(100, 10, "x", nullptr, 0);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->rect.top, 10 + below->lineHeight);
  const auto flipped = Frame([&] { below->Draw(); });
  EXPECT_EQ(flipped[static_cast<size_t>(below->rect.top - 4) * kWidth + 100], kTail & 0xFFFFFF);
}

TEST_F(BalloonTest, TextIsDrawnInBlackOneCellInsideTheFrame) {
  auto balloon = CreateBalloon(160, 150, "WW", nullptr, 0);
  ASSERT_TRUE(balloon && balloon->font);
  const platform::win::RECT r = balloon->rect;
  const auto pixels = Frame([&] { balloon->Draw(); });
  auto dark = [&](int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += pixels[static_cast<size_t>(y) * kWidth + x] < 0x202020;
    return count;
  };
  EXPECT_GT(dark(r.left + kCell, r.top + kCell, r.right - kCell, r.bottom - kCell), 40);
  EXPECT_EQ(dark(r.left, r.top, r.right, r.top + kCell), 0);  // the top edge is frame only
  EXPECT_EQ(dark(r.left, r.top, r.left + kCell, r.bottom), 0);
}

TEST_F(BalloonTest, TheFramePassDrawsOnlyBalloonsNobodyDrewAndNotHiddenOnes) {
  CallbackLog drawnByOwner, leftOver, hidden;
  auto a = CreateBalloonBox(60, 100, 10, 10, Record, &drawnByOwner, 0);
  auto b = CreateBalloonBox(160, 100, 10, 10, Record, &leftOver, 0);
  auto c = CreateBalloonBox(260, 100, 10, 10, Record, &hidden, CBalloon::kHidden);
  ASSERT_TRUE(a && b && c);
  Frame([&] {
    ClearBalloonDrawMarks();
    a->Draw();
    DrawAllBalloons();
  });
  EXPECT_EQ(drawnByOwner.phases, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(leftOver.phases, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(hidden.phases, std::vector<int>{0});
  Frame([&] {
    ClearBalloonDrawMarks();
    DrawAllBalloons();
  });
  EXPECT_EQ(drawnByOwner.phases.size(), 5u);

  EXPECT_EQ(BalloonList().size(), 3u);
  b.reset();
  EXPECT_EQ(leftOver.phases.back(), 3);
  EXPECT_EQ(BalloonList().size(), 2u);

  CallbackLog cancelled;
  cancelled.cancelAt = 0;
  EXPECT_FALSE(CreateBalloonBox(10, 10, 10, 10, Record, &cancelled, 0));
  EXPECT_EQ(cancelled.phases, (std::vector<int>{0, 3}));
  EXPECT_EQ(BalloonList().size(), 2u);
}

}  // namespace
