/*
 * Builds balloons and keeps the list of live ones. Both creators load the frame image first, then
 * make the object, which enters the list in its constructor and leaves it in its destructor. They
 * size the rectangle at (0, 0) from the content plus cells of the frame image, and Place then
 * shifts it to the anchor. Settings of the application shell come through one table of function
 * pointers, with a fallback for each while unset.
 */
#include "device/text/balloon.h"

#include <algorithm>
#include <cstring>

#include "device/graphics/resources/d3d_texture.h"
#include "vlib/links_record.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kImageResourceKind = 17;

// Holds plain pointers and owns nothing; the unique_ptr from a creator is the owner. A
// function-local static, so the list exists as soon as the first balloon needs it.
std::vector<CBalloon*>& Balloons() {
  static std::vector<CBalloon*> balloons;
  return balloons;
}

BalloonShellLinks& Links() {
  static BalloonShellLinks links;
  return links;
}

D3DFont::SDescription FallbackMessageFont() {
  D3DFont::SDescription description{};
  description.logFont.lfHeight = 25;
  description.logFont.lfWeight = 400;
  description.logFont.lfCharSet = SHIFTJIS_CHARSET;
  description.logFont.lfQuality = ANTIALIASED_QUALITY;
  std::strncpy(description.logFont.lfFaceName, "ＭＳ ゴシック",
               sizeof description.logFont.lfFaceName - 1);
  return description;
}

D3DFont::SDescription DefaultBalloonFont() {
  const BalloonShellLinks& links = Links();
  D3DFont::SDescription description =
      links.default_message_font ? links.default_message_font() : FallbackMessageFont();
  // Height and weight are replaced even when the shell supplied the font; its face, character set
  // and quality stay.
  description.logFont.lfHeight = links.base_font_height ? links.base_font_height() : 25;
  description.logFont.lfWeight = 700;
  return description;
}

// Every CR LF, LF and (unless only line feeds break) '/' becomes one LF. Neither byte can be
// the trail byte of a double-byte character, so bytes can be matched one by one.
std::string BreakLines(const char* text, bool lineFeedsOnly) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\r' && p[1] == '\n') {
      out.push_back('\n');
      ++p;
    } else if (*p == '\n' || (*p == '/' && !lineFeedsOnly)) {
      out.push_back('\n');
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

D3DTexture* LoadFrameImage() {
  D3DTexture* texture = nullptr;
  const char* path = GetResourcePathA(kImageResourceKind, "balloon");
  if (FAILED(LoadTexture(path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture))) return nullptr;
  return texture;
}

}  // namespace

void SetBalloonShellLinks(const BalloonShellLinks& links) {
  links_record::Installer install("BalloonShellLinks");
  install.Pointer("content_rect", Links().content_rect, links.content_rect);
  install.Pointer("base_font_height", Links().base_font_height, links.base_font_height);
  install.Pointer("default_message_font", Links().default_message_font, links.default_message_font);
}
static_assert(sizeof(BalloonShellLinks) == 3 * sizeof(void (*)()), "every member is installed above");

platform::win::RECT BalloonContentRect() {
  const BalloonShellLinks& links = Links();
  return links.content_rect ? links.content_rect() : platform::win::RECT{0, 0, 1280, 720};
}

const std::vector<CBalloon*>& BalloonList() { return Balloons(); }

CBalloon::CBalloon() { Balloons().push_back(this); }

CBalloon::~CBalloon() {
  D3DTexture::ReleaseSlot(&frame);
  D3DTexture::ReleaseSlot(&icon);
  if (font) font->Release();
  font = nullptr;
  title.reset();
  body.reset();
  auto& list = Balloons();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Comes last, so the callback gets a balloon already out of the list, with its textures, font
  // and text gone.
  if (callback) callback(this, 3, nullptr, user);
}

int CBalloon::CellWidth() const {
  if (!frame) return 0;
  // Whole pixels, rounded down: an image 130 wide gives cells of 32. A non-zero sourceWidth is
  // preferred.
  return static_cast<int>(frame->sourceWidth ? frame->sourceWidth : frame->imageWidth) / 4;
}

int CBalloon::CellHeight() const {
  if (!frame) return 0;
  return static_cast<int>(frame->sourceHeight ? frame->sourceHeight : frame->imageHeight) / 4;
}

// Adds an offset to the rectangle, so a second call without a reset to (0, 0) would move it again.
// With height 100, cell 16 and line height 30, an anchor at 300 gives 184 to 284, one cell short
// of the anchor to leave room for the tail. An anchor at 50 gives a top of 80, one line height
// below it.
void CBalloon::Place() {
  const int h = CellHeight();
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  int dy = 0;
  if (flags & kCompact) {
    dy = anchorY - height / 2;
  } else {
    // No room above the anchor: the box goes below it.
    dy = anchorY < height ? h + lineHeight : -height;
    dy += anchorY;
    dy += noTail ? h : -h;
  }
  const int dx = anchorX - width / 2;
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

std::unique_ptr<CBalloon> CreateBalloon(int x, int y, const char* text,
                                        const D3DFont::SDescription* description,
                                        uint32_t flags) {
  D3DTexture* frame = LoadFrameImage();
  if (!frame) return nullptr;
  std::unique_ptr<CBalloon> balloon(new CBalloon());
  balloon->frame = frame;

  const D3DFont::SDescription chosen = description ? *description : DefaultBalloonFont();
  // When the call fails with the pointer set, the font is given back. Without a font the measured
  // size stays zero and the box is only its border cells.
  if (FAILED(CreateD3DFont(&chosen, &balloon->font, 0)) && balloon->font) {
    balloon->font->Release();
    balloon->font = nullptr;
  }

  if (text) {
    std::string lines = BreakLines(text, (flags & CBalloon::kLineFeedsOnly) != 0);
    if (!lines.empty()) balloon->body = std::move(lines);
  }
  balloon->anchorX = x;
  balloon->anchorY = y;
  balloon->flags = flags;

  TextSize size;
  int lineCount = 1;
  int fontHeight = 0;
  if (D3DFont* font = balloon->font) {
    const std::string& body = balloon->body ? *balloon->body : std::string();
    font->GetTextExtent(&size, body.data(), body.data() + body.size(), font->flags, &lineCount,
                        font->iconSheet.get());
    fontHeight = font->shared ? font->shared->description.logFont.lfHeight : 0;
  }
  lineCount = std::max(lineCount, 1);
  // Lines are 120% of the font height apart, and the last one drops the extra 20%: height 25 gives
  // 30 per line, so two lines take 60 - 5 = 55.
  balloon->lineHeight = fontHeight * 120 / 100;
  int textHeight = lineCount * balloon->lineHeight - fontHeight * 20 / 100;
  if (balloon->title) textHeight += balloon->lineHeight;

  const int w = balloon->CellWidth();
  const int h = balloon->CellHeight();
  balloon->rect = {0, 0, size.cx + (balloon->icon ? 6 * w : 2 * w), textHeight + 2 * h};
  balloon->Place();
  return balloon;
}

std::unique_ptr<CBalloon> CreateBalloonBox(int x, int y, int width, int height,
                                           BalloonCallback callback, void* user,
                                           uint32_t flags) {
  D3DTexture* frame = LoadFrameImage();
  if (!frame) return nullptr;
  std::unique_ptr<CBalloon> balloon(new CBalloon());
  balloon->frame = frame;
  balloon->anchorX = x;
  balloon->anchorY = y;
  balloon->flags = flags;
  balloon->callback = callback;
  balloon->user = user;
  const int w = balloon->CellWidth();
  const int h = balloon->CellHeight();
  balloon->rect = {0, 0, width + 2 * w, height + ((flags & CBalloon::kCompact) ? 2 : 3) * h};
  balloon->Place();
  // Cancelling destroys the balloon on return, so the same callback is called once more, with
  // phase 3, before the caller gets null.
  if (callback && callback(balloon.get(), 0, nullptr, user) != 0) return nullptr;
  return balloon;
}
