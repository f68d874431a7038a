#pragma once
// Speech and tool-tip balloons: a box of text framed by the nine-part "balloon" image (4 x 4
// cells; the fourth column holds the tail), placed above or below the spot it points at and kept
// inside the content rectangle while drawn. Every balloon sits in one list; each frame the
// driver clears their drawn marks and, after the widgets, draws those nobody drew. Main thread
// only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/text/d3d_font.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/win/types.h"

class CBalloon;
class D3DTexture;

// Phases: 0 made (non-zero cancels), 1 before drawing (non-zero: the callback drew it), 2 after
// drawing (data: the text origin, a platform::win::POINT), 3 destroyed.
using BalloonCallback = int (*)(CBalloon* balloon, int phase, void* data, void* user);

class CBalloon {
 public:
  static constexpr uint32_t kDrawn = 0x1;
  static constexpr uint32_t kHidden = 0x4;             // left out of the frame driver's pass
  static constexpr uint32_t kFreeOfContentRect = 0x10000;
  static constexpr uint32_t kTailUp = 0x1000000;       // box below the anchor
  static constexpr uint32_t kTailDown = 0x2000000;     // even when the anchor lies above the box
  static constexpr uint32_t kCompact = 0x4000000;      // two cells taller than the text, centred
  static constexpr uint32_t kLineFeedsOnly = 0x8000000;  // '/' does not break lines

  static constexpr D3DCOLOR kTitleColour = 0xFF40C0FF;
  static constexpr D3DCOLOR kBodyColour = 0xFF000000;

  // Releases the textures and the font, leaves the list, then tells the callback (phase 3).
  ~CBalloon();
  CBalloon(const CBalloon&) = delete;
  CBalloon& operator=(const CBalloon&) = delete;

  // Draws the balloon (moved into the content rectangle for this draw only). Returns 1.
  int Draw();

  // The frame image's cell: a quarter of its width and height (0 without a frame).
  int CellWidth() const;
  int CellHeight() const;
  // Moves the rectangle (starting at 0, 0) above, below or around the anchor.
  void Place();

  D3DTexture* frame = nullptr;
  D3DTexture* icon = nullptr;
  D3DFont* font = nullptr;
  int textVisible = 0;  // text is drawn while 0 or more
  int second = 0;       // kept as made; nothing here reads these two
  int third = 1;
  int noTail = 0;       // non-zero: no tail, and the box sits two cells lower
  uint32_t flags = 0;
  int anchorX = 0;
  int anchorY = 0;
  platform::win::RECT rect{};
  int lineHeight = 0;
  std::optional<std::string> title;
  std::optional<std::string> body;  // lines separated by LF
  D3DCOLOR color = 0xFFFFFFFF;       // the frame's colour
  BalloonCallback callback = nullptr;
  void* user = nullptr;

 private:
  friend std::unique_ptr<CBalloon> CreateBalloon(int, int, const char*,
                                                 const D3DFont::SDescription*, uint32_t);
  friend std::unique_ptr<CBalloon> CreateBalloonBox(int, int, int, int, BalloonCallback, void*,
                                                    uint32_t);
  CBalloon();

  void DrawFrame() const;
  void DrawTail() const;
  void DrawText(float x, float y, const char* begin, const char* end, D3DCOLOR textColour) const;
};

// A text balloon pointing at (x, y). `description` null is the default message font in bold at
// the base text height. Null when the "balloon" image cannot be loaded.
std::unique_ptr<CBalloon> CreateBalloon(int x, int y, const char* text,
                                        const D3DFont::SDescription* description, uint32_t flags);
// A balloon whose inner width x height the callback fills. Null without the frame image or when
// the callback cancels it.
std::unique_ptr<CBalloon> CreateBalloonBox(int x, int y, int width, int height,
                                           BalloonCallback callback, void* user, uint32_t flags);

// The frame driver's two steps.
void ClearBalloonDrawMarks();
void DrawAllBalloons();

// Every live balloon, oldest first.
const std::vector<CBalloon*>& BalloonList();

// What balloons read of the application shell; start-up sets it. Until then: the content
// rectangle (0, 0, 1280, 720), a base text height of 25 and a plain Gothic face.
struct BalloonShellLinks {
  platform::win::RECT (*content_rect)() = nullptr;
  int (*base_font_height)() = nullptr;
  D3DFont::SDescription (*default_message_font)() = nullptr;
};
void SetBalloonShellLinks(const BalloonShellLinks& links);
platform::win::RECT BalloonContentRect();
