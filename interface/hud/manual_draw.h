#pragma once
// The table of the battle's controls: a header row and one row per operation, a label column
// and one column per input device (mouse, keyboard, pad), over a blurred backdrop in the middle
// of the screen. The manual page draws it as it is; the operation guide fades it in and out.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "device/sprite/overlay_widgets.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/text/basic_string.h"

class D3DFont;
class ID3DXLine;

namespace menu2 {
class CVirtual;
}

namespace velkor::Interface {

// The display's UI scale and drawing area the table is laid out in.
struct manual_screen_t {
  double scale = 1.0;
  float left = 0.0f;
  float top = 0.0f;
  float width = 1280.0f;
  float height = 720.0f;
};
manual_screen_t current_manual_screen();

// The pixel width of a line of nominal width `w` at UI scale `scale`: always odd.
float manual_line_width(double scale, int w);

// A cell text `text_width` wide squeezed into a cell `cell_width` wide: {sx, sy}.
std::pair<float, float> manual_cell_scale(float cell_width, float text_width);

class manual_draw_t : public overlay_widget_t {
 public:
  static constexpr int row_count = 14;
  static constexpr std::int32_t header_row = 307;

  struct vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
  };

  // `v` places the table in the free screen height (NaN: 0.55).
  manual_draw_t(float v, double fade_time, const manual_screen_t& screen = current_manual_screen());
  ~manual_draw_t() override;

  // Quads, lines and fonts take the opacity.
  void apply_opacity() override;
  void draw();

  float col0, colw, rowh, width, height;
  float left, top, right, bottom;
  int int_left, int_top, int_right, int_bottom;
  ID3DXLine* thick_line = nullptr;
  ID3DXLine* thin_line = nullptr;
  std::shared_ptr<D3DFont> header_font;
  std::shared_ptr<D3DFont> body_font;
  std::vector<vertex_t> quad_vertices;
  std::vector<std::uint32_t> quad_colours;
  std::vector<std::uint16_t> quad_indices;
  std::vector<D3DXVECTOR2> frame_points;
  std::list<std::vector<D3DXVECTOR2>> grid_lines;
  std::uint32_t line_colour = 0xFFFFFFFF;

 private:
  struct cell_text_t {
    basic_string_t<char> text;
    float width = 0.0f;
    float height = 0.0f;
  };

  void draw_overlay() override { draw(); }
  void draw_row(const std::shared_ptr<D3DFont>& font, std::int32_t row, float y);
  void draw_cell(const std::shared_ptr<D3DFont>& font, std::int32_t row, int column, float x, float w, float y);
  const cell_text_t& cell_text(const std::shared_ptr<D3DFont>& font, std::int32_t row, int column);
  void add_quad(float x0, float y0, float x1, float y1, std::uint32_t colour);
  static void on_reset(int phase, int succeeded, void* data);

  manual_screen_t screen_;
  std::map<std::tuple<const D3DFont*, std::int32_t, int>, cell_text_t> text_cache_;
  std::shared_ptr<menu2::CVirtual> backdrop_;
};

}  // namespace velkor::Interface
