#pragma once
// The grid menus' selection cursor: a translucent rectangle whose alpha pulses with |cos 2t|,
// drawn additively.
#include <cstdint>

#include "menu2/advancables.h"
#include "menu2/appearance.h"

namespace menu2 {

class CCursorAppearance : public CAppearance {
 public:
  explicit CCursorAppearance(const float size[2]);
  virtual void SetSize(const float size[2]);
  virtual void ResetAnimation() {}

  float width;
  float height;
  uint8_t full_row = 0;
  uint8_t frozen = 0;
  int state = 0;
  int cell_line = -1;
  int cell_item = -1;
};

// Pre-transformed position and diffuse colour.
struct SColourVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

class CStandardCursorAppearance : public CCursorAppearance, public CAdvancable {
 public:
  explicit CStandardCursorAppearance(const float size[2]);

  void Layout() override;
  void Draw(const SAppearanceParam& p) override;
  void Advance(double dt) override { time += dt; }
  void ResetAnimation() override;

  // The pulsing alpha of the state's colour at the current time.
  int PulseAlpha() const;

  uint32_t colours[3] = {0xFF0000A0u, 0x000000A0u, 0x000000A0u};
  int dest_blend = 2;
  double time = 0.0;
  SPoint3 positions[4]{};
  uint32_t corner_colours[4]{};
  SColourVertex vertices[4]{};
};

}  // namespace menu2
