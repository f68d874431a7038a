/*
 * Holds the text rasteriser's process-wide state in one object made on first use: a start token,
 * two brushes, the font cache and a scratch bitmap. Initialize fills it and Terminate empties it,
 * both under the same lock. Initialize has to come before the first font request, because a font
 * made earlier records a not-initialised status and is cached with it. Fonts and the scratch
 * bitmap are shared pointers, so Terminate drops only the references held here.
 */
#include "device/text/gdiplus_layer.h"

#include <algorithm>
#include <climits>

#include "platform/clock/elapsed_time.h"
#include "platform/codepage/codepage.h"
#include "platform/sync/recursive_lock.h"
#include "platform/text/font.h"
#include "platform/text/text_log.h"
#include "vlib/log.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Far beyond any glyph cell (font heights stop at 1000 pixels).
constexpr int kLargestScratchSide = 16384;

// Apart from the state so that it exists before main, whoever reaches it first.
constinit platform::sync::RecursiveLock rasteriser_lock;

struct RasteriserState {
  uintptr_t token = 0;
  std::unique_ptr<Gdiplus::SolidBrush> white;
  std::unique_ptr<Gdiplus::SolidBrush> black;
  GdiplusFontCache fonts;
  std::shared_ptr<Gdiplus::Bitmap> scratch;
  int scratchWidth = 0;
  int scratchHeight = 0;
};

RasteriserState& State() {
  static RasteriserState state;
  return state;
}

// The text layer names the installed faces it chose; those lines belong in the game's log.
void LogTextLayerLine(const std::string& utf8) {
  // The line goes in as an argument and not as the format, so a percent sign in a face name is
  // printed as it is.
  LogPrintfW(L"%ls", platform::codepage::utf8_to_wide(utf8).c_str());
}

// The token is only compared with zero, so any other value marks the started state; on failure it
// is left untouched.
Gdiplus::Status StartRasteriser(uintptr_t* token) {
  if (!platform::text::TextLibraryAvailable()) return Gdiplus::GenericError;
  *token = 1;
  return Gdiplus::Ok;
}

}  // namespace

namespace GDIPLUS {

bool Initialize() {
  RasteriserState& state = State();
  platform::sync::LockGuard guard(rasteriser_lock);
  if (state.token != 0) return false;
  Gdiplus::Status status = StartRasteriser(&state.token);
  if (status != Gdiplus::Ok) {
    state.token = 0;
    LogPrintf("%s: %s", "GDIPLUS::Initialize", GetGdiplusStatusText(status));
    return false;
  }
  platform::text::SetTextLogSink(&LogTextLayerLine);
  state.white = std::make_unique<Gdiplus::SolidBrush>(kWhite);
  state.black = std::make_unique<Gdiplus::SolidBrush>(kBlack);
  return true;
}

void Terminate() {
  RasteriserState& state = State();
  platform::sync::LockGuard guard(rasteriser_lock);
  state.white.reset();
  state.black.reset();
  state.fonts.Clear();
  state.scratch.reset();
  state.scratchWidth = 0;
  state.scratchHeight = 0;
  // The sink is installed only by a successful start, so a Terminate without one leaves the
  // current sink alone.
  if (state.token != 0) platform::text::SetTextLogSink(nullptr);
  state.token = 0;
}

bool IsStarted() { return State().token != 0; }

const Gdiplus::SolidBrush* WhiteBrush() { return State().white.get(); }
const Gdiplus::SolidBrush* BlackBrush() { return State().black.get(); }

}  // namespace GDIPLUS

std::shared_ptr<Gdiplus::Font> GetGdiplusFont(const LOGFONTA& description) {
  return State().fonts.Get(description, GetElapsedTime());
}

// Negative sizes count as 0. The width is rounded up to a multiple of 4, and the extra 32 pixels
// let slightly larger requests reuse the bitmap. A request of 250 by 100 gives 252 + 32 = 284
// wide, and 132 raised to the minimum of 256 high.
ScratchSize ScratchSizeFor(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int roundedWidth = (width + 3) / 4 * 4;
  return ScratchSize{std::max(roundedWidth + 32, 256), std::max(height + 32, 256)};
}

std::shared_ptr<Gdiplus::Bitmap> GetScratchBitmap(int width, int height) {
  // This limit also keeps the additions in ScratchSizeFor far from integer overflow.
  if (width > kLargestScratchSide || height > kLargestScratchSide) return nullptr;
  RasteriserState& state = State();
  // A bitmap that is large enough is returned with its earlier drawing still in it. A replacement
  // is sized from this request alone: holding 256 by 500, a request of 300 by 100 leads to 332 by
  // 256.
  if (!state.scratch || state.scratchWidth < width || state.scratchHeight < height) {
    ScratchSize size = ScratchSizeFor(width, height);
    state.scratch = std::make_shared<Gdiplus::Bitmap>(size.width, size.height);
    state.scratchWidth = size.width;
    state.scratchHeight = size.height;
  }
  return state.scratch;
}
