/*
 * Holds a menu entry's data and supplies the default ways of drawing it and showing its tool-tip.
 * Colour setters go through one helper that raises a revision number on real changes, and drawing
 * hands the menu a layout cache that each item makes for itself on demand. Tool-tips are requested
 * from the widget manager, which keeps a factory until the delay has run out. Anchors remember the
 * serial of the requested balloon, so that hiding one leaves a balloon with another serial alone.
 */
#include "menu2/menu2_item.h"

#include <algorithm>

#include "device/graphics/resources/d3d_texture.h"
#include "device/text/balloon.h"
#include "menu2/grid_menu.h"
#include "menu2/menu_font.h"

namespace menu2 {

CMenu2Item::CMenu2Item(int flags, std::string&& text, any::CAny&& payload)
    : text(std::move(text)), flags(flags), payload(std::move(payload)) {}

// The inactive colour is halved per channel with alpha kept: 0xFF804020 becomes 0xFF402010.
CMenu2Item::CMenu2Item(int flags, std::string&& text, unsigned colour, any::CAny&& payload)
    : text(std::move(text)),
      colour(colour),
      unfocused_colour(colour),
      inactive_colour(DimColour(colour)),
      flags(flags),
      payload(std::move(payload)) {}

// An equal value leaves the revision alone, so setting the same colour twice counts as no change.
// On wrap-around the revision goes to 1, skipping 0.
void CMenu2Item::Store(uint32_t& field, uint32_t value) {
  if (field == value) return;
  field = value;
  if (++revision == 0) revision = 1;
}

CMenu2Item& CMenu2Item::SetColor(unsigned c) {
  Store(colour, c);
  Store(unfocused_colour, c);
  Store(inactive_colour, DimColour(c));
  return *this;
}

// Unlike SetColor, the inactive state is not dimmed here.
CMenu2Item& CMenu2Item::SetHighlightColor() {
  Store(colour, 0xFF40FF80u);
  Store(unfocused_colour, 0xFF40FF80u);
  Store(inactive_colour, 0xFF40FF80u);
  return *this;
}

CMenu2Item::CMenu2Item(const CMenu2Item& o)
    : text(o.text),
      balloon_text(o.balloon_text),
      colour(o.colour),
      unfocused_colour(o.unfocused_colour),
      inactive_colour(o.inactive_colour),
      outline_colour(o.outline_colour),
      flags(o.flags),
      payload(o.payload),
      revision(o.revision) {}

CMenu2Item& CMenu2Item::operator=(const CMenu2Item& o) {
  if (this == &o) return *this;
  text = o.text;
  balloon_text = o.balloon_text;
  colour = o.colour;
  unfocused_colour = o.unfocused_colour;
  inactive_colour = o.inactive_colour;
  outline_colour = o.outline_colour;
  flags = o.flags;
  payload = o.payload;
  revision = o.revision;
  // The cache described the old text; since the revision is copied from the source, it alone could
  // not reveal that the cache is stale.
  text_cache.reset();
  return *this;
}

std::array<uint32_t, 6>& CMenu2Item::TextCache() const {
  if (!text_cache) text_cache = std::make_unique<std::array<uint32_t, 6>>();
  return *text_cache;
}

void CMenu2Item::CDefaultDraw::operator()(const CMenu2& menu, const SDrawParam& p) const {
  if (p.item == nullptr) return;
  const CMenu2Item& item = *p.item;
  const uint32_t colour = p.state == 0 ? item.colour : p.state == 1 ? item.unfocused_colour : item.inactive_colour;
  const int alignment = item.flags & 0x330000;
  // This alignment passes no cache, so TextCache is not called and nothing is allocated for such
  // items.
  if (alignment == 0x100000) {
    menu.DrawCellText(p, item.text.c_str(), static_cast<int>(item.text.size()), colour, item.outline_colour,
                      nullptr, 0x100000, nullptr);
    return;
  }
  menu.DrawCellText(p, item.text.c_str(), static_cast<int>(item.text.size()), colour, item.outline_colour,
                    nullptr, alignment, &item.TextCache());
}

unsigned CMenu2Item::CDefaultBalloon::operator()(const CMenu2&, const SBalloonParam& p) const {
  if (p.item == nullptr || p.item->balloon_text.empty()) return 0;
  // Coordinates are cut to whole pixels, and the drop is capped at 16: x 10 with width 25 gives
  // 22, y 100 with height 40 gives 116.
  const float anchor[2] = {static_cast<float>(static_cast<int>(p.x + p.width / 2)),
                           static_cast<float>(static_cast<int>(p.y + std::min(p.height / 2, 16.0f)))};
  static constexpr int kOptions[3] = {1, 0, 1};
  return CWidgets::GetInstance().ShowBalloon(p.item->balloon_text.c_str(), anchor, kOptions);
}

SBalloonAnchor::~SBalloonAnchor() { ResetBalloonAnchor(*this); }

void HideBalloon(SBalloonAnchor& anchor) {
  // Serial 0 means that no balloon was requested through this anchor.
  if (anchor.serial == 0) return;
  CWidgets& widgets = CWidgets::GetInstance();
  std::lock_guard<std::recursive_mutex> lock(WidgetsLock());
  if (widgets.shown_serial == anchor.serial) {
    widgets.ResetBalloon();
  } else if (widgets.pending_balloon && widgets.pending_balloon->serial == anchor.serial) {
    widgets.pending_balloon.reset();
  }
  anchor.serial = 0;
}

void ResetBalloonAnchor(SBalloonAnchor& anchor) {
  HideBalloon(anchor);
  anchor.cell = {-1, 0};
}

// The closure owns a copy of the text, because it runs after the delay, when the caller's buffer
// may be gone.
BalloonFactory MakeBalloonFactory(const char* text, const int options[3]) {
  struct Closure {
    std::string text;
    int font_family;
    int alignment;
    uint8_t plain;
    BalloonPtr operator()(long x, long y) const {
      const uint32_t saved = g_TextureMipLevels;
      // The global mip count is 1 only while the balloon is built; the guard's destructor puts it
      // back on every way out, turning a saved 0 into 1.
      g_TextureMipLevels = 1;
      struct Restore {
        uint32_t saved;
        ~Restore() { g_TextureMipLevels = saved != 0 ? saved : 1; }
      } restore{saved};
      D3DFont::SDescription description{};
      SFontRequest request;
      request.family = font_family;
      const bool described = font_family >= 0 && font_family <= 3 && MenuFontDescription(request, &description);
      BalloonPtr balloon(CreateBalloon(static_cast<int>(x), static_cast<int>(y), text.c_str(),
                                       described ? &description : nullptr, plain ? 0u : 0x8000000u)
                             .release());
      if (balloon) {
        if (alignment == 1) balloon->flags |= 0x1000000u;
        if (alignment == 2) balloon->flags |= 0x2000000u;
      }
      return balloon;
    }
  };
  return Closure{text != nullptr ? text : "", options[0], options[1], static_cast<uint8_t>(options[2] != 0)};
}

}  // namespace menu2
