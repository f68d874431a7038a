/*
 * Draws two text samples into an off-screen bitmap and turns the result into RGBA pixels for a
 * dialog control. RenderFontPositionPreview places the samples with DrawSample, reads the bitmap
 * back as ink coverage, inverts it to black on white, and has PaintRow lay the red lines over the
 * text. PreviewFontHeight gives the height the caller passes in, so text size, line distance and
 * vertical shift share one unit.
 */
#include "app/settings_dialog/font_position_preview.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "device/text/gdiplus_layer.h"
#include "device/text/gdiplus_objects.h"

namespace {

// "Aaあぁアァ亜宇＿": tall and short kana, a kanji and a low bar show where the line box cuts.
constexpr const wchar_t* kSample = L"Aa\u3042\u3041\u30A2\u30A1\u4E9C\u5B87\uFF3F";
constexpr int kPreviewDefaultWeight = 400;

// Draws the sample's coverage (255 = ink) centred on `centre`.
void DrawSample(Gdiplus::Graphics& canvas, const PreviewSample& sample, float centre, int top, int fontHeight) {
  LOGFONTA description{};
  // A negative height asks for the character height, not the cell height with its internal
  // leading.
  description.lfHeight = -fontHeight;
  description.lfWeight = sample.weight > 0 ? sample.weight : kPreviewDefaultWeight;
  description.lfCharSet = SHIFTJIS_CHARSET;
  description.lfQuality = ANTIALIASED_QUALITY;
  // The structure starts zeroed and at most size - 1 bytes are copied, so a long name is cut but
  // stays terminated.
  std::memcpy(description.lfFaceName, sample.face.data(), std::min(sample.face.size(), sizeof description.lfFaceName - 1));
  std::shared_ptr<Gdiplus::Font> font = GetGdiplusFont(description);
  if (!font || !font->IsAvailable()) return;
  const Gdiplus::StringFormat format(0, Gdiplus::LANG_NEUTRAL);
  Gdiplus::RectF box;
  if (canvas.MeasureString(kSample, -1, font.get(), Gdiplus::RectF{}, &format, &box) != Gdiplus::Ok) return;
  const float y = static_cast<float>(top) + static_cast<float>(fontHeight) * sample.ratio;
  const Gdiplus::SolidBrush ink(0xFFFFFFFF);
  canvas.DrawString(kSample, -1, font.get(), Gdiplus::RectF{centre - box.Width / 2, y, 0, 0}, &format, &ink);
}

void PaintRow(std::vector<uint8_t>& rgba, int width, int height, int row) {
  if (row < 0 || row >= height) return;
  for (int x = 0; x < width; ++x) {
    uint8_t* pixel = &rgba[(static_cast<size_t>(row) * width + x) * 4];
    pixel[0] = 255;
    pixel[1] = 0;
    pixel[2] = 0;
    pixel[3] = 255;
  }
}

}  // namespace

int PreviewFontHeight(int baseTextHeight, float dpiScale) {
  // Truncates twice: a base of 25 at scale 1.5 gives 27.5, cut to 27, then 40.5, cut to 40;
  // truncating once would give 41.
  return static_cast<int>(static_cast<int>(baseTextHeight * 1.1) * dpiScale);
}

std::vector<uint8_t> RenderFontPositionPreview(int width, int height, int fontHeight, const PreviewSample& current,
                                               const PreviewSample& standard) {
  if (width <= 0 || height <= 0) return {};
  // The rasteriser lays down coverage; it is put on the white box in black afterwards.
  Gdiplus::Bitmap coverage(width, height);
  Gdiplus::Graphics canvas(&coverage);
  canvas.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  canvas.SetPageUnit(Gdiplus::UnitPixel);
  // Height 100 and font height 22 put the lines on rows 39 and 61. A box as tall as the picture
  // puts the lower line on row `height`, which PaintRow skips.
  const int top = (height - fontHeight) / 2;
  if (fontHeight > 0) {
    DrawSample(canvas, current, width / 4.0f, top, fontHeight);
    DrawSample(canvas, standard, width * 3 / 4.0f, top, fontHeight);
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t shade = static_cast<uint8_t>(255 - coverage.CoverageAt(x, y));
      uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = shade;
      pixel[3] = 255;
    }
  }
  PaintRow(rgba, width, height, top);
  PaintRow(rgba, width, height, top + fontHeight);
  return rgba;
}
