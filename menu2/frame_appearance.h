#pragma once
// The window frame behind grid menus, list menus and frame boxes: a tiled background, tiled edges
// and four corners from frame images 0 to 3, sized to a rectangle and scaled to the screen.
#include <memory>

#include "menu2/appearance.h"
#include "menu2/bokeh.h"
#include "menu2/quad_batch.h"

namespace menu2 {

class CFrameAppearance : public CAppearance {
 public:
  explicit CFrameAppearance(const float size[2]);

  virtual void SetScale(float s);
  virtual void SetAlpha(float a);
  virtual SRectF GetRect(const SAppearanceParam& p);
  virtual SRectF GetBackgroundRect(const SAppearanceParam& p) = 0;
  virtual void SetSize(const float size[2]);

  float width;
  float height;
  float scale;
  float alpha = 1.0f;
  uint8_t frozen = 0;
};

class CStandardFrameAppearance : public CFrameAppearance {
 public:
  static constexpr int kNotSet = static_cast<int>(0x80000000u);

  explicit CStandardFrameAppearance(const float size[2]);

  void Layout() override;
  void Draw(const SAppearanceParam& p) override;
  SRectF GetBackgroundRect(const SAppearanceParam& p) override;

  struct SCornerSize {
    int cx, cy;
  };
  SCornerSize GetCornerSize() const;
  // How far the background reaches outside the framed rectangle: left, top, right, bottom.
  std::array<float, 4> GetInsets() const;

  int corner_width = kNotSet;
  int corner_height = kNotSet;
  int margin_left = kNotSet;
  int margin_top = kNotSet;
  int margin_right = kNotSet;
  int margin_bottom = kNotSet;
  CQuadBatch<1> background;
  CQuadBatch<2> side_edges;
  CQuadBatch<2> top_bottom_edges;
  CQuadBatch<4> corners;
  uint8_t blur_behind = 0;
  std::shared_ptr<CVirtual> blur;
};

// The display scale the frames are built for.
float MenuDisplayScale();

}  // namespace menu2
