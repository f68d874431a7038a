/*
 * Draws marked-up text by walking it once with a MarkupScanner and moving a pen. Line breaks,
 * colours and transforms change the state that later elements use, icons go through the icon
 * sheet, and glyphs go to a GlyphQuadDrawer with one quad per offset. Glyph pixels come from the
 * font's shared object, whose cache is uploaded before it is drawn from. The colour starts as the
 * pending or default one and its final value is handed back on return.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "device/text/d3d_font.h"
#include "device/text/d3d_font_registry.h"
#include "device/text/markup_glyph_choice.h"
#include "device/text/markup_glyph_quads.h"
#include "device/text/markup_colour.h"
#include "device/text/markup_text.h"
#include "device/text/user_icon.h"
#include "platform/gfx/d3d9/surface.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// The render target's size; false without one.
bool RenderTargetSize(IDirect3DDevice9Ex* device, float* width, float* height) {
  ComPtr<IDirect3DSurface9> target;
  D3DSURFACE_DESC desc{};
  if (FAILED(device->GetRenderTarget(0, target.put())) || !target ||
      FAILED(target->GetDesc(&desc)))
    return false;
  *width = static_cast<float>(desc.Width);
  *height = static_cast<float>(desc.Height);
  return true;
}

// A quad that only touches an edge counts as outside, since it covers no pixel of the target.
bool Outside(const GlyphQuad& q, float width, float height) {
  return q.right <= 0.0f || q.bottom <= 0.0f || q.left >= width || q.top >= height;
}

}  // namespace

HRESULT D3DFont::Draw(float x, float y, const char* begin, const char* end) {
  static const float kNoOffset[2] = {0.0f, 0.0f};
  return Draw(x, y, kNoOffset, 1, begin, end, scale, flags, defaultColor, &pendingColor,
              &currentColor, iconSheet.get());
}

HRESULT D3DFont::Draw(float x, float y, const float* offsets, int offsetCount, const char* begin,
                      const char* end, const float* scaleXY, uint32_t drawFlags,
                      D3DCOLOR defaultColor_, D3DCOLOR* pendingColor_,
                      D3DCOLOR* currentColor_, D3DFont_UserIcon* icons) {
  // A non-zero pending colour replaces the default for one call and is used up even if that call
  // then fails; zero means that none is pending.
  D3DCOLOR color = defaultColor_;
  if (pendingColor_ && *pendingColor_ != 0) {
    color = *pendingColor_;
    *pendingColor_ = 0;
  }
  HRESULT result = S_OK;
  // Holds a reference to the colour, so its destructor stores the final value on every return
  // below, the early failures included.
  struct WriteBack {
    D3DCOLOR* out;
    const D3DCOLOR& color;
    ~WriteBack() {
      if (out) *out = color;
    }
  } writeBack{currentColor_, color};

  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  if (!device || !shared || !begin) return E_FAIL;
  float targetWidth = 0.0f, targetHeight = 0.0f;
  if (!RenderTargetSize(device, &targetWidth, &targetHeight)) return E_FAIL;
  // Only a start beyond the right or bottom edge ends the call early; text that starts left of or
  // above the target may still run into it.
  if (x > targetWidth || y > targetHeight) return S_OK;

  static const float kNoOffset[2] = {0.0f, 0.0f};
  if (!offsets || offsetCount <= 0) {
    offsets = kNoOffset;
    offsetCount = 1;
  }
  // All copies of a glyph go to the drawer in one call, so the count is capped at what it takes
  // and further offsets are dropped.
  offsetCount = std::min(offsetCount, GlyphQuadDrawer::kMaxQuads);
  const float sx = scaleXY ? scaleXY[0] : 1.0f;
  const float sy = scaleXY ? scaleXY[1] : 1.0f;
  const bool unscaled = sx == 1.0f && sy == 1.0f;

  std::shared_ptr<D3DFont_UserIcon> defaultIcons;
  if (!icons) {
    // The local shared_ptr keeps the default sheet alive after the lock is released, even if
    // DestroyAllFonts resets the global one meanwhile.
    platform::sync::LockGuard guard(FontLock());
    defaultIcons = DefaultIconSheet();
    icons = defaultIcons.get();
  }

  SSharedObject& font = *shared;
  const float fontHeight = static_cast<float>(font.description.logFont.lfHeight);
  const float em = static_cast<float>(font.emWidth);
  const float lineHeight =
      static_cast<float>(font.asciiMetrics[0].bottom - font.asciiMetrics[0].top);
  const bool proportional = (font.description.flags & kProportional) != 0;
  float penX = x;
  // The ratio's shift is cut to whole pixels: height 30 with a ratio of 0.25 gives 7.5, so 7.
  float penY = y + static_cast<float>(font.baselineOffset) +
               static_cast<float>(static_cast<int>(fontHeight * font.description.verticalRatio));

  GlyphQuadDrawer drawer;
  if (!unscaled) drawer.UseLinearFilter();
  MarkupTransform transform;
  // Reused between calls: text is drawn on the device thread only.
  static std::vector<GlyphQuad> quads;
  quads.resize(static_cast<size_t>(offsetCount));

  MarkupScanner scanner(begin, end, drawFlags);
  MarkupElement element;
  while (scanner.Next(&element)) {
    switch (element.kind) {
      case MarkupKind::kLineBreak:
        penX = x;
        penY += lineHeight * sy;
        break;
      case MarkupKind::kColour:
        if (!(drawFlags & kMarkupIgnoreColours))
          color = MarkupTagColour(element.value, element.hasDigits, defaultColor_);
        break;
      case MarkupKind::kTransform:
        transform = element.transform;
        if (transform.Active()) drawer.UseLinearFilter();
        break;
      case MarkupKind::kIcon: {
        // Without a texture the icon takes no room, whereas a hidden icon still moves the pen by
        // one em.
        if (!icons || !icons->Texture()) break;
        if (!(drawFlags & kMarkupHideIcons)) {
          // The icon is a square centred in the em cell: emWidth 24 and cellHeight 30 give a side
          // of 24, moved right by 0 and down by 3.
          const int side = std::min(font.emWidth, font.cellHeight);
          const bool everyOffset = (drawFlags & kMarkupIconsAtOffsets) != 0;
          const float down = everyOffset ? 0.85f * static_cast<float>(font.baselineOffset) : 0.0f;
          const D3DCOLOR tint = MarkupIconTint(color, (drawFlags & kMarkupGreyIcons) != 0);
          const int copies = everyOffset ? offsetCount : 1;
          drawer.UseConstantColour(false);
          for (int i = 0; i < copies; ++i) {
            const float dx = everyOffset ? offsets[i * 2] : 0.0f;
            const float dy = everyOffset ? offsets[i * 2 + 1] : 0.0f;
            const float left = std::floor(static_cast<float>((font.emWidth - side) / 2) + penX +
                                          dx + 0.5f);
            const float top = std::floor(static_cast<float>((font.cellHeight - side) / 2) + penY +
                                         dy + down + 0.5f);
            const float dest[4] = {left, top, left + static_cast<float>(side) * sx,
                                   top + static_cast<float>(side) * sy};
            icons->Draw(dest, element.value, tint);
          }
        }
        penX += em * sx;
        break;
      }
      case MarkupKind::kGlyph: {
        const FontGlyphChoice glyph = ChooseFontGlyph(font, element.code, element.doubleByte, true);
        // An overlapped mark is drawn a quarter of an advance to the left and leaves the pen where
        // it was. In a fixed-pitch font with an em of 24 at scale 1, that is 6 pixels.
        const bool voiced = (drawFlags & kMarkupOverlapVoicedMarks) &&
                            (element.code == kVoicedSoundMark ||
                             element.code == kSemiVoicedSoundMark);
        float glyphX = penX;
        if (voiced) glyphX -= (proportional ? glyph.advance : em) * sx / 4.0f;
        if (glyph.texture && glyph.texture->Video()) {
          // The glyph may have been added to the cache just now, and the video texture must hold
          // it before the quad is drawn; with nothing new this returns at once.
          if (glyph.fromCache) font.UploadCache();
          const float width = static_cast<float>(glyph.rect.right - glyph.rect.left) * sx;
          const float height = static_cast<float>(glyph.rect.bottom - glyph.rect.top) * sy;
          const bool turned = transform.Active();
          bool anyInside = false;
          for (int i = 0; i < offsetCount; ++i) {
            float left = glyphX + offsets[i * 2];
            float top = penY + offsets[i * 2 + 1];
            if (turned) {
              // Transform shifts are percentages of the font height: a dx of 50 at height 24 moves
              // the glyph 12 pixels.
              left += static_cast<float>(transform.dx) * fontHeight / 100.0f;
              top += static_cast<float>(transform.dy) * fontHeight / 100.0f;
            } else if (unscaled) {
              // Rounding keeps unscaled glyphs from landing between pixels; scaled or transformed
              // ones are linearly filtered and keep their fractions.
              left = std::floor(left + 0.5f);
              top = std::floor(top + 0.5f);
            }
            quads[i] = {left, top, left + width, top + height};
            // A rotated quad skips the bounds test, because these are its bounds before the
            // rotation. One copy inside is enough to send them all.
            anyInside = anyInside || transform.angle != 0 ||
                        !Outside(quads[i], targetWidth, targetHeight);
          }
          if (anyInside) {
            const HRESULT hr =
                drawer.Draw(glyph.texture->Video(), glyph.rect, quads.data(), offsetCount,
                            static_cast<float>(transform.angle) * kDegreesToRadians, color);
            // A failed glyph does not stop the text; the last failure is what the caller gets.
            if (FAILED(hr)) result = hr;
          }
        }
        if (!voiced) penX += glyph.advance * sx;
        break;
      }
    }
  }
  return result;
}
