#pragma once
// The list menu's image buttons on its frame: a close button that acts like cancel, and left and
// right page buttons that fire once on a short click and repeatedly while held.
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "device/graphics/drawing/graphic_texture.h"
#include "menu2/grid_menu.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/any.h"
#include "vlib/records/fld_table_records.h"
#include "widget/widget_draw.h"

namespace velkor::widget::menu {

struct aux_button_t {
  static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

  struct traits_t;
  struct repeatable_traits_t;

  struct image_entry_t {
    const imageinf_t* record = nullptr;
    int32_t id = 0;
    std::shared_ptr<graphic::file_texture_t> texture;
  };

  struct extra_area_t {
    float local[4] = {0, 0, 0, 0};
    uint8_t from_right = 0;   // x measured from the area's right edge
    uint8_t from_bottom = 0;  // y measured from the area's bottom edge
    uint8_t row_units = 0;    // y in rows, x in half font sizes
    float placed[4] = {kNone, 0, 0, 0};
  };

  std::unique_ptr<traits_t> traits;
  any::CAny payload;
  // Normal, hover, pressed, and the normal one again for "pressed with the pointer outside".
  std::array<image_entry_t, 4> images;
  const image_entry_t* shown_entry = nullptr;
  int state = 0;  // 0 normal, 1 hover, 2 pressed inside, 3 pressed outside
  int shown_state = -1;
  float hit_rect[4] = {kNone, 0, 0, 0};
  float quad[4] = {kNone, 0, 0, 0};
  std::unique_ptr<extra_area_t> extra_area;
  float anchor[2] = {FLT_MAX, 0};
  std::shared_ptr<int> cursor_request;  // the pointer's pressable shape, held while hovered or pressed
  std::array<detail::textured_vertex_t, 4> vertices{};
  int cancel_on_empty_decide = 0;

  // Forgets what is shown.
  void hide();
  // Draws the button, shown or hidden.
  void draw(menu2::CMenu2& grid, bool visible, int font_size);
  // The pointer lies on the button (or its extra area); `left_down` stands in for an unset rectangle.
  bool inside(float x, float y, bool left_down) const;
};

struct aux_button_t::traits_t {
  virtual ~traits_t() = default;
  virtual D3DXVECTOR2 anchor(menu2::CMenu2& grid, const float area[4]) = 0;
  virtual bool press() = 0;
  // (fire, repeating)
  virtual std::pair<bool, bool> hold(bool inside) = 0;
  virtual bool release(bool inside) = 0;
  virtual void reset() = 0;
  virtual void set_state(int state) = 0;
  virtual int get_state() = 0;
};

struct single_traits_t : aux_button_t::traits_t {
  bool press() override { return false; }
  std::pair<bool, bool> hold(bool) override { return {false, false}; }
  bool release(bool inside) override { return inside; }
  void reset() override {}
  void set_state(int) override {}
  int get_state() override { return -1; }
};

// The top-right corner of the list, or the top of the header row over the cursor's line.
struct close_traits_t : single_traits_t {
  D3DXVECTOR2 anchor(menu2::CMenu2& grid, const float area[4]) override;
};

struct aux_button_t::repeatable_traits_t : aux_button_t::traits_t {
  struct storage_t {
    int value = -1;
    double deadline = std::numeric_limits<double>::infinity();
    bool repeating = false;
  };
  explicit repeatable_traits_t(std::shared_ptr<storage_t> storage);

  bool press() override;
  std::pair<bool, bool> hold(bool inside) override;
  bool release(bool inside) override;
  void reset() override;
  void set_state(int state) override { store->value = state; }
  int get_state() override { return store->value; }

  std::shared_ptr<storage_t> store;
};
using repeat_storage_t = aux_button_t::repeatable_traits_t::storage_t;

struct left_traits_t : aux_button_t::repeatable_traits_t {
  using repeatable_traits_t::repeatable_traits_t;
  D3DXVECTOR2 anchor(menu2::CMenu2& grid, const float area[4]) override;
};
struct right_traits_t : aux_button_t::repeatable_traits_t {
  using repeatable_traits_t::repeatable_traits_t;
  D3DXVECTOR2 anchor(menu2::CMenu2& grid, const float area[4]) override;
};

// The storage while the weak reference still holds one, else a fresh one.
std::shared_ptr<repeat_storage_t> get_repeat_storage(const std::weak_ptr<repeat_storage_t>& storage);

}  // namespace velkor::widget::menu
