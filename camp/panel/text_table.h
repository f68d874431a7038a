#pragma once
// A small table of text rows drawn inside a callback balloon: the companion menus' skill-slot
// and youkon panels. Its metrics follow the display scale; only enabled rows widen columns.
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/panel/command_rows.h"
#include "platform/win/types.h"

class CBalloon;
class D3DFont;

namespace velkor::camp {

struct text_table_metrics_t {
  int32_t font_size;    // S = trunc(scale x 20)
  int32_t unit_height;  // U = S x 120 / 100
  int32_t width;        // W = S x 12
  int32_t pad;          // P = trunc((scale - 1) / 0.875 x 8)
  int32_t gap;          // max(1, S / 4)

  static text_table_metrics_t at_scale(float scale);
};

class text_table_t {
 public:
  // Makes the table's font; without one the table stays empty.
  explicit text_table_t(float display_scale);
  ~text_table_t();
  text_table_t(const text_table_t&) = delete;
  text_table_t& operator=(const text_table_t&) = delete;

  // Column widths from the enabled rows' cells, and the total height.
  void measure();
  // The rows inside a rectangle whose corner is (left, top).
  void draw(int32_t left, int32_t top) const;

  const text_table_metrics_t metrics;
  const float display_scale;
  int32_t height = 0;
  std::shared_ptr<D3DFont> font;
  std::vector<command_row_t> rows;
  std::vector<int32_t> widths;
};

command_cell_t make_number_cell(int32_t value);
command_cell_t make_text_cell(const string_t& text);

// A balloon at (x, y) around the measured table, which it then owns; null (the table freed) for
// a table without height or when the balloon cannot be made.
std::shared_ptr<CBalloon> make_table_balloon(std::unique_ptr<text_table_t> table, int32_t x, int32_t y);
// The balloon callback: the table drawn after the frame, freed with the balloon.
int table_balloon_callback(CBalloon* balloon, int phase, void* data, void* table);

}  // namespace velkor::camp
