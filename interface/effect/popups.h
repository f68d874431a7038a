#pragma once
// Pop-ups over units: the subject mark (effect 700), the level mark with its
// sound (701, "se076") and the rising number (704 for a gain, 705 for a loss),
// each a moment command at a world point; and the points over a unit's area,
// raised by the unit's height, that the pop-up operations use.
#include <cstdint>
#include <memory>

#include "battle_records/grid_point.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

class implement_t;

std::shared_ptr<driver::node_t> make_popup(implement_t* view, const D3DXVECTOR3& position);
std::shared_ptr<driver::node_t> make_popup_sound(implement_t* view, const D3DXVECTOR3& position, bool sound);
// A number of 0 (or NaN) counts as a loss with the flag, as a gain without it.
std::shared_ptr<driver::node_t> make_number_popup(implement_t* view, const D3DXVECTOR3& position, double number,
                                                  bool flag);

// The centre of the area (or of two areas) at the height of the unit's actor
// plus `extra`; height 0 when the unit has no actor.
D3DXVECTOR3 popup_point(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit, float extra);
D3DXVECTOR3 popup_point_between(implement_t& view, const battle::grid_rect_t& first, const battle::grid_rect_t& second,
                                std::int32_t unit);

std::shared_ptr<driver::node_t> pop_level(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit,
                                          bool sound);
std::shared_ptr<driver::node_t> pop_hp(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit,
                                       double value, bool flag);
std::shared_ptr<driver::node_t> pop_subject(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit,
                                            float extra_height);
std::shared_ptr<driver::node_t> pop_level_at(implement_t& view, const battle::grid_rect_t& first,
                                             const battle::grid_rect_t& second, std::int32_t unit, double value,
                                             bool flag);

}  // namespace velkor::Interface
