#pragma once
// Text on the device from glyphs rasterised once and cached in textures. Fonts with equal
// descriptions share one `D3DFont::SSharedObject`: the optional sheet of the 95 printable ASCII
// characters, a glyph cache texture of equal cells recycled first in, first out, and the
// metrics that text layout reads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/text/gdiplus_objects.h"
#include "device/text/glyph_pixels.h"
#include "device/text/logfont.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/win/types.h"

class D3DTexture;
class D3DFont_UserIcon;

// A default-pool texture fed from a system-memory working copy, or one dynamic texture alone.
class GlyphTexturePair {
 public:
  GlyphTexturePair() = default;
  ~GlyphTexturePair();
  GlyphTexturePair(const GlyphTexturePair&) = delete;
  GlyphTexturePair& operator=(const GlyphTexturePair&) = delete;

  // Tries the glyph formats in order; names are the display names of the two textures.
  HRESULT Create(uint32_t size, bool antialiased, const char* workName, const char* videoName);
  bool Valid() const { return video_ != nullptr; }
  D3DTexture* Video() const { return video_; }
  D3DTexture* Work() const { return work_; }
  D3DFORMAT Format() const { return format_; }
  uint32_t Size() const { return size_; }
  // Writes coverage rows into `rect` of the working (or the single) texture and marks it dirty.
  HRESULT Write(const platform::win::RECT& rect, const uint8_t* coverage, int stride,
                const GlyphPixelTable& pixels);
  // Marks the whole working texture dirty.
  void MarkAllDirty();
  // Copies the dirty parts of the working texture to the default-pool texture.
  HRESULT Upload();

 private:
  D3DTexture* video_ = nullptr;
  D3DTexture* work_ = nullptr;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  uint32_t size_ = 0;
};

// The width and height of a measured text, in pixels.
struct TextSize {
  int32_t cx = 0;
  int32_t cy = 0;
};

class D3DFont {
 public:
  static constexpr uint32_t kNoSheet = 0x1;
  static constexpr uint32_t kProportional = 0x2;
  static constexpr uint32_t kPitchFromFont = 0x4;
  static constexpr uint32_t kDescriptionFlags = 0x7;

  struct SDescription {
    LOGFONTA logFont;
    float verticalRatio;  // text moves down by height x ratio
    uint32_t flags;
  };

  struct SGlyphSlot {
    uint16_t age = 0;   // 0 free; 0x7FFE when filled, one less for every later addition
    uint16_t code = 0;  // single byte, or lead byte low and trail byte high
    platform::win::RECT rect{};
    float advance = 0;
  };

  struct SSharedObject {
    SSharedObject();
    ~SSharedObject();

    std::unique_ptr<GlyphTexturePair> sheet;  // none without an ASCII sheet
    GlyphTexturePair cache;
    bool dirty = false;
    SDescription description{};
    int asciiCellHeight = 0;
    uint32_t cacheSize = 0;
    int baselineOffset = 0;
    int renderingHint = Gdiplus::TextRenderingHintAntiAlias;
    int contrast = 0;
    platform::win::RECT asciiMetrics[95]{};
    int emWidth = 0;
    int cellHeight = 0;
    std::vector<SGlyphSlot> slots;

    // What rasterising glyphs uses; made when the object is built.
    std::unique_ptr<Gdiplus::Graphics> graphics;
    std::unique_ptr<Gdiplus::StringFormat> format;
    GlyphPixelTable cachePixels;

    // Index of the slot holding `code`, or -1.
    int FindGlyph(uint16_t code) const;
    // Rasterises `code` into a recycled slot; -1 when the font has no slots.
    int AddGlyph(uint16_t code);
    // Found or added.
    int Glyph(uint16_t code);
    // Copies a dirty cache to its default-pool texture.
    HRESULT UploadCache();
    // The texture glyphs are drawn from.
    D3DTexture* CacheTexture() const { return cache.Video(); }
  };

  D3DFont();
  ~D3DFont();
  D3DFont(const D3DFont&) = delete;
  D3DFont& operator=(const D3DFont&) = delete;

  HRESULT Create(const SDescription& description, uint32_t cacheSize, uint32_t flags);
  int AddRef() { return ++refCount; }

  // Draws marked-up text (flags and mark-up: device/markup_text.h) with its pen at (x, y); every
  // glyph once at each of `offsetCount` (dx, dy) pairs. `scale` is (x, y), null for 1. A non-zero
  // `*pendingColor` is the starting colour and is cleared, else `defaultColor` is; the colour in
  // force at the end goes to `*currentColor`. `icons` null is the default icon sheet.
  HRESULT Draw(float x, float y, const float* offsets, int offsetCount, const char* begin,
               const char* end, const float* scale, uint32_t drawFlags, D3DCOLOR defaultColor,
               D3DCOLOR* pendingColor, D3DCOLOR* currentColor, D3DFont_UserIcon* icons);
  // The font's own draw: one (0, 0) offset with its own flags, colours, scale and icon sheet.
  HRESULT Draw(float x, float y, const char* begin, const char* end);
  // Measures marked-up text, unscaled. `lines` (optional) gets 1 + the number of line breaks.
  HRESULT GetTextExtent(TextSize* size, const char* begin, const char* end, uint32_t measureFlags,
                        int* lines, D3DFont_UserIcon* icons);
  // Destroys the font at 0; returns the count left.
  int Release();

  std::atomic<int> refCount{1};
  std::shared_ptr<SSharedObject> shared;
  uint32_t flags = 0;  // the bits above kPitchFromFont
  D3DCOLOR defaultColor = 0xFFFFFFFF;
  D3DCOLOR pendingColor = 0;
  D3DCOLOR currentColor = 0xFFFFFFFF;
  std::shared_ptr<D3DFont_UserIcon> iconSheet;
  float scale[2] = {1.0f, 1.0f};
};
static_assert(sizeof(D3DFont::SDescription) == 68);

// Normalises the description, makes a font (count 1) and builds or shares its glyph stores.
// Cache size 0 picks one from the height. E_OUTOFMEMORY when the font cannot be made.
HRESULT CreateD3DFont(const D3DFont::SDescription* description, D3DFont** out, uint32_t cacheSize);
// The same with the description's flags replaced by `flags`.
HRESULT CreateD3DFont(const D3DFont::SDescription* description, uint32_t flags, D3DFont** out,
                      uint32_t cacheSize);

// The description as CreateD3DFont normalises it (the pitch bits decided from the font).
D3DFont::SDescription NormaliseFontDescription(const D3DFont::SDescription& description);
// The cache size CreateD3DFont picks for size 0.
uint32_t DefaultGlyphCacheSize(int height, uint32_t flags);
// The contrast level of a description (0 = none).
int GlyphContrastLevel(const LOGFONTA& font);

// Shutdown: releases every font, the default icon sheet and the shared objects kept by id.
void DestroyAllFonts();
// Device-reset callback: after a reset, every live working texture is copied up again.
void RestoreFontTextures(int phase, int succeeded, void* data);

// The first of `names` installed on the system; the last name is the fallback, never tested.
const char* FindInstalledFont(const char* const* names, int count);
