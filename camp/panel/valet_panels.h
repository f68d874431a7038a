#pragma once
// The two floating panels of the companion menus: the fixed-slot skills with their slot
// numbers (optionally previewing a youriki gain) and the youkon abilities by kind and level
// (optionally previewing a change).
#include <cstdint>
#include <memory>

#include "camp/panel/text_table.h"

class CBalloon;

namespace velkor::data {
struct valet_record_t;
}

namespace velkor::camp {

// Null for race 0, a race without a companion record or an empty panel.
std::shared_ptr<CBalloon> show_valet_skill_panel(int32_t race, int32_t youriki_preview);
// Kind 1 to 3 shows that kind, any other value all three. `deltas` (null: none) is indexed by
// kind; a positive direction marks the highest reached level blue, a negative one the first
// level not reached red.
std::shared_ptr<CBalloon> show_youkon_panel(int32_t race, int32_t kind, const int32_t* deltas, int32_t direction);

// The rows of the panels (the panels fill a table only when it has its font).
void fill_valet_skills(text_table_t& table, const data::valet_record_t& record, int32_t youriki_preview);
void fill_youkon(text_table_t& table, int32_t race, int32_t kind, const int32_t* deltas, int32_t direction);

struct panel_point_t {
  int32_t x;
  int32_t y;
};
// Where the panels stand on screen for a display scale and origin.
panel_point_t skill_panel_point(float scale, float origin_x, float origin_y);
panel_point_t youkon_panel_point(float scale, float origin_x, float origin_y);

}  // namespace velkor::camp
