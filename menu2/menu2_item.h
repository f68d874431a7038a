#pragma once
// One entry of a grid menu: its text, tool-tip text, colours for the three draw states, flags,
// the caller's payload and its text-layout cache; the default tool-tip callback, the balloon
// factory and the balloon anchors through which menus hide the balloon they asked for.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "menu2/grid.h"
#include "menu2/widgets.h"
#include "vlib/any.h"

class D3DFont;

namespace menu2 {

class CMenu2;
class CClipGuard;

inline uint32_t DimColour(uint32_t c) { return ((c >> 1) & 0x007F7F7Fu) | (c & 0xFF000000u); }

class CMenu2Item {
 public:
  struct SDrawParam {
    D3DFont* font = nullptr;
    const CMenu2Item* item = nullptr;
    int state = 0;
    GridT<int, int> cell{};
    float x = 0, y = 0, width = 0, height = 0;
    CClipGuard* clip = nullptr;
  };
  // Draws the item's text in the colour of the draw state, aligned by the item's flags.
  struct CDefaultDraw {
    void operator()(const CMenu2& menu, const SDrawParam& p) const;
  };
  struct SBalloonParam {
    const CMenu2Item* item = nullptr;
    int state = 0;
    float x = 0, y = 0, width = 0, height = 0;
  };
  // Shows the item's tool-tip text below the middle of its cell.
  struct CDefaultBalloon {
    unsigned operator()(const CMenu2& menu, const SBalloonParam& p) const;
  };

  CMenu2Item() = default;
  CMenu2Item(int flags, std::string&& text, any::CAny&& payload);
  CMenu2Item(int flags, std::string&& text, unsigned colour, any::CAny&& payload);
  CMenu2Item(CMenu2Item&&) = default;
  CMenu2Item& operator=(CMenu2Item&&) = default;
  // A copy starts without a layout cache.
  CMenu2Item(const CMenu2Item& other);
  CMenu2Item& operator=(const CMenu2Item& other);

  CMenu2Item& SetColor(unsigned c);
  CMenu2Item& SetHighlightColor();
  // The layout cache, made on first use.
  std::array<uint32_t, 6>& TextCache() const;

  std::string text;
  std::string balloon_text;
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t unfocused_colour = 0xFFFFFFFFu;
  uint32_t inactive_colour = 0xFF7F7F7Fu;
  uint32_t outline_colour = 0;
  int flags = 0;
  any::CAny payload;
  uint32_t revision = 1;
  // Mutable: the draw fills it through a const item.
  mutable std::unique_ptr<std::array<uint32_t, 6>> text_cache;

 private:
  void Store(uint32_t& field, uint32_t value);
};

struct SBalloonAnchor {
  SBalloonAnchor() = default;
  ~SBalloonAnchor();
  SBalloonAnchor(const SBalloonAnchor&) = delete;
  SBalloonAnchor& operator=(const SBalloonAnchor&) = delete;

  GridT<int, int> cell{-1, 0};
  uint32_t serial = 0;
};

void HideBalloon(SBalloonAnchor& anchor);
void ResetBalloonAnchor(SBalloonAnchor& anchor);

// The factory the root container keeps for a scheduled balloon. options: the font family
// (0..3; another value passes no description), the alignment (0, 1 or 2) and plain (non-zero:
// no frame flag).
BalloonFactory MakeBalloonFactory(const char* text, const int options[3]);

}  // namespace menu2
