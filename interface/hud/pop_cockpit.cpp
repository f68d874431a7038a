// The cockpit's pop-ups over the field: an item's icon, an interface picture, an actor's figure
// and the exclamation mark.
#include <cstdint>
#include <memory>

#include "interface/actor/actor_info.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/exclamation.h"
#include "interface/hud/pop_any.h"
#include "interface/hud/shapes.h"
#include "interface/view/implement.h"
#include "vlib/records/info_lookups.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kItemIconBit = 0x200000;
constexpr std::int32_t kDefaultItemMotion = 1;

// A family_id of 0 gives image 0 with no bit added. Otherwise the bit is OR-ed in, so 0x12 becomes
// 0x200012.
std::int32_t item_icon_image(const info::unitinf_t& record) {
  return record.family_id == 0 ? 0 : record.family_id | kItemIconBit;
}

}  // namespace

void cockpit_t::pop_item(std::int32_t item, horizontal_t<int> cell, std::int32_t kind) {
  if (core == nullptr) return;
  const info::unitinf_t* record = info::find_unitinf(item);
  if (record == nullptr) return;
  const POP_ANY::motion_t* motion = POP_ANY::find_motion(kind);
  // A kind outside 0 to 4, such as 7, gets null from find_motion and falls back to motion 1, so
  // make_pop receives a real motion here.
  if (motion == nullptr) motion = POP_ANY::find_motion(kDefaultItemMotion);
  POP_ANY::make_pop(*core, cell, motion, std::make_shared<POP_ANY::image_shape_t>(*core, item_icon_image(*record)));
}

void cockpit_t::pop_image(std::int32_t image, horizontal_t<int> cell) {
  if (core == nullptr) return;
  POP_ANY::make_pop_image(*core, cell, std::make_shared<POP_ANY::image_shape_t>(*core, image));
}

void cockpit_t::pop_shape(std::int32_t race, horizontal_t<int> cell) {
  if (core == nullptr) return;
  const actorinf_t* record = find_actorinf(static_cast<gameid::RACE_ID>(race));
  // A race without a record, or whose figure is neither a model nor a sprite, ends here before a
  // shape is built for it.
  if (record == nullptr || (record->figure_kind != figure_model && record->figure_kind != figure_sprite)) return;
  // Without an owner the shape is made with a null scene.
  POP_ANY::make_pop_figure(*core, cell, POP_ANY::make_shape_ex(*core, owner ? owner->scene : nullptr, *record));
}

void cockpit_t::pop_exclamation(horizontal_t<int> cell) {
  if (core != nullptr) start_exclamation(*core, cell);
}

}  // namespace velkor::Interface
