#pragma once
// The text rasteriser's process state: start-up and shutdown, the white and black brushes, the
// cache of fonts by font description and the shared scratch bitmap that glyphs are drawn into.
#include <memory>

#include "device/text/gdiplus_font_cache.h"
#include "device/text/gdiplus_objects.h"

namespace GDIPLUS {

// Starts the rasteriser and makes both brushes; false (and nothing done) when already started,
// false with a log line when it cannot start.
bool Initialize();
// Drops the brushes, the font cache and the scratch bitmap, and stops the rasteriser.
void Terminate();
bool IsStarted();

// Null while not started.
const Gdiplus::SolidBrush* WhiteBrush();
const Gdiplus::SolidBrush* BlackBrush();

}  // namespace GDIPLUS

// A shared font for the description (see GdiplusFontCache); it reports its creation failure, if
// any, through its status.
std::shared_ptr<Gdiplus::Font> GetGdiplusFont(const LOGFONTA& description);

// The shared scratch bitmap, at least `width` by `height`; null for sizes beyond any glyph.
std::shared_ptr<Gdiplus::Bitmap> GetScratchBitmap(int width, int height);

// The scratch bitmap size a request leads to when the current one is too small.
struct ScratchSize {
  int width;
  int height;
};
ScratchSize ScratchSizeFor(int width, int height);
