// The backlog's picture on a headless device: the dark backdrop and the selection bar fading
// with the view, the entries' text, the yellow voice mark, and the device states left as found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/text/gdiplus_layer.h"
#include "device/text/message_font.h"
#include "scene/process/process.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_row_layout.h"
#include "script/backlog/backlog_window.h"
#include "script/message/layer_fonts.h"
#include "script/message/message_layers.h"
#include "script/message/message_log.h"
#include "script/message_window/line_layout.h"
#include "script/message_window/shadow_text.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "vlib/files/file_layer.h"

namespace {

// The message area set up below has the same size, so positions in the backlog are pixels of the
// back buffer. Its four slots are 50 pixels high each: slot 3 covers y 150 to 199.
constexpr int kWidth = 160;
constexpr int kHeight = 200;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Compares red, green and blue of an ARGB pixel one by one and ignores alpha. The tolerance takes
// up rounding in the blending.
bool Near(uint32_t pixel, int r, int g, int b, int tolerance = 2) {
  return std::abs(static_cast<int>((pixel >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(static_cast<int>((pixel >> 8) & 0xFF) - g) <= tolerance &&
         std::abs(static_cast<int>(pixel & 0xFF) - b) <= tolerance;
}

class BacklogDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    GDIPLUS::Initialize();
    ResetMessageLog();
    ResetSystemFlagsToStart();
    SystemFlagWord(kAdvEffectEnableFlag) = 1;
    g_MessageArea = {0, 0, kWidth, kHeight, 4, 1.0};
    SetBacklogHostLinks({});
    // The font record is global, so TearDown puts this copy back for later tests.
    saved_font_ = MessageFontRecord;
    // The name is much shorter than the field, so strncpy fills the rest with zeros and the name
    // is terminated.
    std::strncpy(MessageFontRecord.logFont.lfFaceName, "ＭＳ ゴシック", sizeof MessageFontRecord.logFont.lfFaceName - 1);
    MessageFontRecord.logFont.lfHeight = 0;
    MessageFontRecord.logFont.lfWeight = 400;
    MessageFontRecord.logFont.lfCharSet = SHIFTJIS_CHARSET;
    MessageFontRecord.logFont.lfQuality = 5;
    // The slots are reset from the font record, so this has to follow the changes to it.
    for (ScenarioTextSlot& slot : g_ScenarioTextSlots) slot.Reset(MessageFontRecord, 25);
  }
  void TearDown() override {
    ResetMessageLog();
    ResetSystemFlagsToStart();
    g_MessageArea = ScenarioMessageArea();
    MessageFontRecord = saved_font_;
    for (ScenarioTextSlot& slot : g_ScenarioTextSlots) slot.Reset(MessageFontRecord, 25);
    // The fonts go while GDI+ is still running, and the device goes last.
    ClearFontCache();
    DestroyAllFonts();
    GDIPLUS::Terminate();
    HeadlessDeviceTest::TearDown();
  }

  // An entry in the layer's font, as the message log records it.
  static void AddEntry(const char* line) {
    EnsureLayerFont();
    CMessageEntry entry;
    ResetMessageEntry(entry);
    // Without a line the entry still takes up a slot but shows no text, which leaves plain
    // backdrop and bar colours to measure.
    if (line) entry.lines.push_back(line);
    GetMessageWindow().log.push_back(std::move(entry));
  }

  // One frame: the scene cleared to white, then the backlog over it.
  std::vector<uint32_t> DrawFrame() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0);
    DrawBacklog();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return test_support::OpaqueBackBufferPixels(device_);
  }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    // Pixels are stored row by row. `at` throws for a position outside the picture instead of
    // reading past it.
    return pixels.at(static_cast<size_t>(y * kWidth + x));
  }

  CProcess script_{"Script"};
  D3DFont::SDescription saved_font_{};
};

TEST_F(BacklogDrawTest, BackdropAndSelectionBarFadeInWithTheView) {
  AddEntry(nullptr);
  AddEntry(nullptr);
  OpenBacklog(false);
  CBacklogView* view = BacklogView();
  ASSERT_NE(view, nullptr);
  // Entries fill the page from the bottom, so two of them take slots 2 and 3, and the newest one
  // is selected.
  ASSERT_EQ(view->selected, 3);
  view->fade = 0.1;  // halfway: f = 0.5
  std::vector<uint32_t> pixels = DrawFrame();
  ASSERT_FALSE(pixels.empty());
  // Backdrop alpha int(0.5 x 128) = 64 over white; the bar's alpha int(0.5 x 192) = 96.
  EXPECT_TRUE(Near(At(pixels, 10, 5), 191, 191, 191)) << std::hex << At(pixels, 10, 5);
  // White under alpha 64 gives 255 x 191 / 255 = 191. The bar's alpha 96 then leaves 191 x 159 /
  // 255 = 119, and its blue of 160 adds 160 x 96 / 255 = 60, which makes 179.
  EXPECT_TRUE(Near(At(pixels, 10, 170), 119, 119, 179)) << std::hex << At(pixels, 10, 170);

  view->fade = 0.0;  // fully in: 128 and 192
  pixels = DrawFrame();
  EXPECT_TRUE(Near(At(pixels, 10, 5), 127, 127, 127)) << std::hex << At(pixels, 10, 5);
  // Fully in, the backdrop of 127 keeps 63 / 255 under the bar, about 31, and blue gains 160 x 192
  // / 255 = 120, about 152 in all.
  EXPECT_TRUE(Near(At(pixels, 10, 170), 32, 32, 152)) << std::hex << At(pixels, 10, 170);
}

TEST_F(BacklogDrawTest, WithoutEffectsTheViewGoesAtOnceAndLeavesTheStatesAsFound) {
  SystemFlagWord(kAdvEffectEnableFlag) = 0;
  AddEntry(nullptr);
  OpenBacklog(false);
  // Read after opening and before the frame, so the comparison below covers what drawing alone
  // does to the states.
  const uint32_t blend = Render(D3DRS_ALPHABLENDENABLE);
  const uint32_t z = Render(D3DRS_ZENABLE);
  const uint32_t alpha_op = Stage(0, D3DTSS_ALPHAOP);
  const uint32_t colour_op = Stage(0, D3DTSS_COLOROP);
  std::vector<uint32_t> pixels = DrawFrame();
  EXPECT_TRUE(Near(At(pixels, 10, 5), 127, 127, 127)) << "no fade-in: " << std::hex << At(pixels, 10, 5);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), blend);
  EXPECT_EQ(Render(D3DRS_ZENABLE), z);
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), alpha_op);
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), colour_op);
  CloseBacklog();
  // Closing does not remove the view at once; the next drawn frame does, so a pointer to it must
  // not be kept across DrawFrame.
  ASSERT_NE(BacklogView(), nullptr);
  DrawFrame();
  EXPECT_EQ(BacklogView(), nullptr) << "no fade-out either";
}

TEST_F(BacklogDrawTest, EntriesAreDrawnIntoThePicture) {
  AddEntry("■■■■");
  OpenBacklog(false);
  // No slot is selected, so no bar is drawn and only the backdrop lies under the text.
  BacklogView()->selected = -1;
  BacklogView()->fade = 0.0;
  std::vector<uint32_t> pixels = DrawFrame();
  ASSERT_FALSE(pixels.empty());
  int bright = 0;
  int dark = 0;
  for (int y = 150; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = At(pixels, x, y);
      // The backdrop of 127 falls in neither range, so only text and shadow pixels are counted.
      if (Near(p, 255, 255, 255, 8)) ++bright;
      if (Near(p, 16, 16, 16, 12)) ++dark;
    }
  }
  EXPECT_GT(bright, 10) << "the text";
  EXPECT_GT(dark, 3) << "its shadow";
  EXPECT_NE(BacklogView()->text_valid, nullptr) << "the picture is kept until the slots change";
}

// The glyphs keep their shapes in the picture: the strokes of "口" are thin (few lit pixels lie
// inside a 3 x 3 block of lit pixels) and the inside of the square stays dark.
TEST_F(BacklogDrawTest, EntriesKeepTheGlyphsHoles) {
  AddEntry("口");
  OpenBacklog(false);
  BacklogView()->selected = -1;
  BacklogView()->fade = 0.0;
  const std::vector<uint32_t> pixels = DrawFrame();
  ASSERT_FALSE(pixels.empty());
  // Positions outside the picture count as unlit, so the neighbour test below can run over the
  // edges. The wide tolerance also takes softened glyph edges from 215 upwards, still far from the
  // backdrop's 127.
  auto lit = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight && Near(At(pixels, x, y), 255, 255, 255, 40);
  };
  int count = 0;
  int inner = 0;
  // The box starts inside out, so the first lit pixel sets all four sides.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 100; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!lit(x, y)) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // A pixel survives only if it and its eight neighbours are lit. A solid 10 x 10 box keeps 8
      // x 8 = 64 of its 100 pixels and fails the check below, while a stroke two pixels wide keeps
      // none.
      bool all = true;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) all = all && lit(x + dx, y + dy);
      }
      if (all) ++inner;
    }
  }
  ASSERT_GT(count, 20) << "the glyph is drawn";
  EXPECT_LT(inner * 2, count) << inner << " of " << count << " lit pixels survive an erosion: boxes, not strokes";
  // The glyph has to be large enough for its middle to lie clear of the strokes, or the last check
  // would say nothing about the hole.
  ASSERT_GT(right - left, 6);
  ASSERT_GT(bottom - top, 6);
  EXPECT_FALSE(lit((left + right) / 2, (top + bottom) / 2)) << "the inside of the square";
}

TEST_F(BacklogDrawTest, WithoutTheVoiceSpriteTheMarkIsAYellowNote) {
  AddEntry(nullptr);
  // `back()` is the entry just added, so the voice has to be attached before the next AddEntry.
  GetMessageWindow().log.back().voices.push_back("La0001");
  AddEntry(nullptr);
  GetMessageWindow().log.back().voices.push_back("");  // nothing to replay: no mark
  OpenBacklog(false);
  BacklogView()->selected = -1;
  BacklogView()->fade = 0.0;
  ASSERT_TRUE(CanReplayVoice(2));
  ASSERT_FALSE(CanReplayVoice(3));
  std::vector<uint32_t> pixels = DrawFrame();
  // The note sits three character pitches left of the text column (24 - 12), a line pitch
  // below its slot's block (slot 2: from y 120).
  auto yellow_in = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 24; ++x) {
        const uint32_t p = At(pixels, x, y);
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 80) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(yellow_in(100, 170), 3);
  // The entry in slot 3 has a voice with an empty name, so no mark may appear beside it.
  EXPECT_EQ(yellow_in(170, 200), 0);
  EXPECT_EQ(BacklogView()->voice_sprite_state, -1);
}

TEST_F(BacklogDrawTest, TheSampleArtGivesTheArrowsAndTheVoiceSprite) {
  SetProgramFolder(std::filesystem::path(MARROWEN_SAMPLE_ART_DIR).wstring());
  SystemFlagWord(kAdvEffectEnableFlag) = 0;
  // With four slots to a page, the last page shows the entries 16 to 19, which puts entry 17 in
  // slot 1.
  for (int i = 0; i < 20; ++i) AddEntry(nullptr);
  GetMessageWindow().log[17].voices.push_back("La0001");  // slot 1 of the last page
  OpenBacklog(false);
  BacklogView()->selected = -1;
  std::vector<uint32_t> pixels = DrawFrame();
  CBacklogView* view = BacklogView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->voice_sprite_state, 1);
  EXPECT_TRUE(view->voice_marks[1]);
  EXPECT_FALSE(view->voice_marks[2]);
  ASSERT_TRUE(view->control_image);
  // The view opens on the last page: there are older entries to go up to and none below.
  EXPECT_TRUE(view->up_button.enabled);
  EXPECT_FALSE(view->down_button.enabled);
  EXPECT_TRUE(view->up_button.plane);
  // The up arrow covers the top-right 16 x 16 pixels; the backdrop alone is (127, 127, 127).
  int arrow = 0;
  for (int y = 0; y < 16; ++y) {
    // Counts the pixels that differ from the plain backdrop, whatever colours the arrow has.
    for (int x = kWidth - 16; x < kWidth; ++x) arrow += Near(At(pixels, x, y), 127, 127, 127) ? 0 : 1;
  }
  EXPECT_GT(arrow, 10);
  // The note ends at the sprite's point, one pitch left of the column, a line below slot 1.
  int note = 0;
  for (int y = 70; y < 95; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint32_t p = At(pixels, x, y);
      // The limits are looser than for the drawn note, but the backdrop's 127 in red and green
      // still stays out.
      if (((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 160 && (p & 0xFF) < 140) ++note;
    }
  }
  EXPECT_GT(note, 5);
  SetProgramFolder(L"");
}

TEST_F(BacklogDrawTest, ThePictureLeavesTheTargetAndTheViewportAsFound) {
  AddEntry("■");
  OpenBacklog(false);
  // Holding a reference keeps the surface alive, so the comparison of addresses after the draw is
  // sound.
  ComPtr<IDirect3DSurface9> before;
  ASSERT_EQ(device_->GetRenderTarget(0, before.put()), D3D_OK);
  // Setting a render target resets the viewport to the whole target, so the viewport has to be put
  // back separately. This one is smaller than the 200 rows of the target, which makes such a reset
  // visible.
  const D3DVIEWPORT9 letterbox{0, 20, kWidth, 160, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&letterbox), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawBacklog();
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // If no picture had been drawn, the target would never have been switched and the checks below
  // would prove nothing.
  ASSERT_NE(BacklogView()->text_valid, nullptr) << "the picture was drawn";
  ComPtr<IDirect3DSurface9> after;
  ASSERT_EQ(device_->GetRenderTarget(0, after.put()), D3D_OK);
  EXPECT_EQ(after.get(), before.get());
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Y, 20u);
  EXPECT_EQ(viewport.Height, 160u);
}

struct DrawnRow {
  int x, y;
  std::string text;
};
// RecordRow gets no context argument, so it collects the rows here. Clear the list before each
// layout call.
std::vector<DrawnRow> drawn_rows;
void RecordRow(int x, int y, D3DFont*, uint32_t, uint32_t*, const char* text) { drawn_rows.push_back({x, y, text}); }

std::string Repeat(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A row is the page layout's line, untyped: the page's width for 28 columns, its line-breaking
// rule and whole digit runs, the indentation drawn as the row's start.
TEST_F(BacklogDrawTest, RowsAreLaidOutByThePageLayout) {
  g_MessageArea.char_height = 25;
  AddEntry(nullptr);
  OpenBacklog(false);
  D3DFont* font = CurrentMessageLayer().layer_font.get();
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->shared, nullptr);
  const std::string indent = "　";

  drawn_rows.clear();
  const std::string long_line = Repeat("あ", 60);
  const int taken = LayoutBacklogRow(10, 20, long_line.c_str(), indent.c_str(), font, RecordRow);
  ASSERT_EQ(drawn_rows.size(), 1u);
  // The count is in bytes and a character here takes two, so k is the number of characters in the
  // full row. The indentation is not part of the count.
  const int k = taken / 2;
  ASSERT_GT(k, 1);
  ASSERT_LT(k, 60);
  EXPECT_EQ(drawn_rows[0].text, indent + Repeat("あ", k));
  EXPECT_EQ(drawn_rows[0].x, 10);
  EXPECT_EQ(drawn_rows[0].y, 20);
  // The row ends once it reaches the page's width, not before.
  const int limit = MaxLineWidth(font->shared->cellHeight);
  const std::string& row = drawn_rows[0].text;
  // The whole row reaches the limit, and without its last two-byte character it does not: the row
  // ends at the first character that gets there.
  EXPECT_GE(MeasureBacklogText(font, row.data(), row.data() + row.size()), limit);
  EXPECT_LT(MeasureBacklogText(font, row.data(), row.data() + row.size() - 2), limit);

  struct Case {
    std::string text;
    std::string row;  // after the indentation
  };
  // The cases build on k, the length of a full row. In the third, only one more character fits
  // after k - 1, so the number moves to the next row instead of being split.
  const Case cases[] = {
      {Repeat("あ", k) + "。い", Repeat("あ", k) + "。"},  // "。" may not start a row: kept
      {Repeat("あ", k) + "。」い", Repeat("あ", k)},       // "。」" goes on together
      {Repeat("あ", k - 1) + "12345", Repeat("あ", k - 1)},  // the digit run stays whole
      {"あい", "あい"},                                     // the whole rest, terminator counted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.size());
    drawn_rows.clear();
    const int used = LayoutBacklogRow(0, 0, c.text.c_str(), indent.c_str(), font, RecordRow);
    ASSERT_EQ(drawn_rows.size(), 1u);
    EXPECT_EQ(drawn_rows[0].text, indent + c.row);
    // The result counts the bytes taken without the indentation, plus one for the terminator when
    // nothing is left: "あい" gives 4 + 1 = 5, while the first case gives 2k + 2.
    EXPECT_EQ(used, static_cast<int>(c.row.size() + (c.row.size() == c.text.size() ? 1 : 0)));
  }
}

TEST_F(BacklogDrawTest, ShadowTextPutsTheAlphaReferenceBack) {
  EnsureLayerFont();
  D3DFont* font = CurrentMessageLayer().layer_font.get();
  ASSERT_NE(font, nullptr);
  // The alpha reference is shared by the whole device, so a changed value would alter the alpha
  // test of later draws.
  device_->SetRenderState(D3DRS_ALPHAREF, 77);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawShadowText(4, 4, font, 0xFFFF00, nullptr, "A");
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(Render(D3DRS_ALPHAREF), 77u);
}

}  // namespace
