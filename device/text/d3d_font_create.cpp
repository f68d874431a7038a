/*
 * Turns a font description into a reference-counted D3DFont whose glyph data may be shared with
 * other fonts. CreateD3DFont normalises the description, picks a cache size and calls Create,
 * which adopts a live shared object with matching settings or builds a new one. Fonts own their
 * shared object through a shared_ptr, while the list searched by Create holds weak references and
 * so keeps no glyph data alive. Both lists are touched under FontLock.
 */
#include <algorithm>
#include <cstdlib>
#include <new>

#include "device/text/d3d_font.h"
#include "device/text/d3d_font_metrics.h"
#include "device/text/d3d_font_registry.h"
#include "device/text/gdiplus_layer.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

HRESULT BuildSharedFontObject(D3DFont::SSharedObject& object, uint32_t cacheSize);

namespace {

// The cache size is not compared here; Create tests it separately, because a larger cache can
// serve a smaller request.
bool SameSharing(const D3DFont::SSharedObject& a, const D3DFont::SSharedObject& b) {
  return SameFontDescription(a.description.logFont, b.description.logFont) &&
         a.description.verticalRatio == b.description.verticalRatio &&
         a.description.flags == b.description.flags && a.baselineOffset == b.baselineOffset &&
         a.renderingHint == b.renderingHint && a.contrast == b.contrast;
}

}  // namespace

D3DFont::D3DFont() {
  platform::sync::LockGuard guard(FontLock());
  FontList().push_back(this);
}

// The font list holds raw pointers, so the font must leave it before its memory goes.
D3DFont::~D3DFont() {
  platform::sync::LockGuard guard(FontLock());
  iconSheet.reset();
  auto& fonts = FontList();
  fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
  shared.reset();
}

int D3DFont::Release() {
  const int left = --refCount;
  if (left == 0) delete this;
  return left;
}

// Height 25 gives 0.6 and so 60, height 30 gives 80, and from 35 up v reaches 1 and the result
// drops to 0, as it is for heavy or non-antialiased fonts.
int GlyphContrastLevel(const LOGFONTA& font) {
  if (font.lfQuality == NONANTIALIASED_QUALITY || font.lfWeight >= 600) return 0;
  const float over = static_cast<float>(std::max(font.lfHeight - 25, 0));
  const float v = 0.6f + over / 10.0f * 0.4f;
  return v < 1.0f ? static_cast<int>(v * 100.0f) : 0;
}

D3DFont::SDescription NormaliseFontDescription(const D3DFont::SDescription& description) {
  D3DFont::SDescription out = description;
  LOGFONTA& font = out.logFont;
  // Widening to 64 bits first keeps the absolute value of INT32_MIN from overflowing; the result
  // is then capped at INT32_MAX.
  font.lfHeight = static_cast<int32_t>(
      std::min<int64_t>(std::llabs(static_cast<int64_t>(font.lfHeight)), INT32_MAX));
  if (font.lfWidth == 0) font.lfWidth = std::max(font.lfHeight / 2, 1);
  if (font.lfQuality != NONANTIALIASED_QUALITY) font.lfQuality = ANTIALIASED_QUALITY;
  if ((out.flags & D3DFont::kPitchFromFont) && !(out.flags & D3DFont::kProportional)) {
    platform::text::FontMetrics metrics;
    if (GetFontOutlineMetrics(font, &metrics) && metrics.variablePitch)
      out.flags |= D3DFont::kNoSheet | D3DFont::kProportional;
  }
  // The request bit goes once it is resolved, so a description that asked for the pitch and one
  // that stated the same flags compare equal in SameSharing.
  out.flags &= ~D3DFont::kPitchFromFont;
  return out;
}

// The result is at most 2048 on either path. A proportional font of height 40 gives 1.6 + 0.5, cut
// to 2, so 1024; a fixed one of height 24 gives 1.2 + 0.6, cut to 1, so 256.
uint32_t DefaultGlyphCacheSize(int height, uint32_t flags) {
  if (flags & (D3DFont::kNoSheet | D3DFont::kProportional))
    return 512u * static_cast<uint32_t>(std::clamp(static_cast<int>(height / 25.0 + 0.5), 1, 4));
  return 256u * static_cast<uint32_t>(std::clamp(static_cast<int>(height / 20.0 + 0.6), 1, 8));
}

HRESULT D3DFont::Create(const SDescription& description, uint32_t cacheSize,
                        uint32_t createFlags) {
  auto fresh = std::make_shared<SSharedObject>();
  fresh->description = description;
  const LOGFONTA& font = description.logFont;
  fresh->renderingHint = font.lfQuality == NONANTIALIASED_QUALITY
                             ? Gdiplus::TextRenderingHintSingleBitPerPixelGridFit
                             : Gdiplus::TextRenderingHintAntiAlias;
  fresh->contrast = GlyphContrastLevel(font);
  fresh->baselineOffset = FontBaselineOffset(font);
  flags = createFlags & ~kDescriptionFlags;

  {
    platform::sync::LockGuard guard(FontLock());
    auto& objects = SharedFontObjects();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const auto& weak) { return weak.expired(); }),
                  objects.end());
    for (const auto& weak : objects) {
      std::shared_ptr<SSharedObject> candidate = weak.lock();
      if (candidate && SameSharing(*candidate, *fresh) && candidate->cacheSize >= cacheSize) {
        shared = std::move(candidate);
        return S_OK;
      }
    }
  }

  // Building runs with the lock released, and the object is registered only after it succeeds, so
  // no other font can find a half-built one.
  const HRESULT hr = BuildSharedFontObject(*fresh, cacheSize);
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "D3DFont::Create", GetErrorText(static_cast<uint32_t>(hr)));
    return hr;
  }
  platform::sync::LockGuard guard(FontLock());
  SharedFontObjects().push_back(fresh);
  shared = std::move(fresh);
  return S_OK;
}

HRESULT CreateD3DFont(const D3DFont::SDescription* description, D3DFont** out,
                      uint32_t cacheSize) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!description) return E_INVALIDARG;
  const D3DFont::SDescription normal = NormaliseFontDescription(*description);
  if (cacheSize == 0) cacheSize = DefaultGlyphCacheSize(normal.logFont.lfHeight, normal.flags);
  D3DFont* font = new (std::nothrow) D3DFont;
  if (!font) return E_OUTOFMEMORY;
  const HRESULT hr = font->Create(normal, cacheSize, normal.flags);
  // A font that could not be built is not handed out half made.
  if (FAILED(hr)) {
    font->Release();
    return hr;
  }
  *out = font;
  return hr;
}

HRESULT CreateD3DFont(const D3DFont::SDescription* description, uint32_t flags, D3DFont** out,
                      uint32_t cacheSize) {
  // A null description is passed on so that the output pointer is still cleared and the argument
  // errors come from one place.
  if (!description) return CreateD3DFont(description, out, cacheSize);
  D3DFont::SDescription replaced = *description;
  replaced.flags = flags;
  return CreateD3DFont(&replaced, out, cacheSize);
}
