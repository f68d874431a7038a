/*
 * Builds the description of one use from a plain skill, a bag index or a floor item, and releases
 * what it holds in a fixed order. Fields a constructor does not set keep the defaults given in the
 * class. The floor item is held only weakly, so init_from_item also makes a private item copy that
 * does not depend on its lifetime.
 */
#include "battle/logic/context/use_context.h"

#include <utility>

#include "battle/unit/object.h"

namespace velkor::battle::logic {

use_context_t::use_context_t(const info::skillinf_t* skill, std::int32_t extra_value,
                             std::weak_ptr<unit::unit_t> partner, std::uint8_t dash)
    : skill(skill), dash(dash), partner(std::move(partner)), extra_value(extra_value) {}

use_context_t::use_context_t(std::int32_t bag_index, const info::skillinf_t* skill, std::int32_t extra_value)
    : skill(skill),
      item_id(skill != nullptr ? skill->id : 0),
      point_or_index(bag_index),
      extra_value(extra_value) {}

use_context_t::use_context_t(const std::shared_ptr<unit::litem_t>& floor_item, const info::skillinf_t* skill,
                             std::int32_t extra_value)
    : skill(skill),
      item_id(floor_item ? floor_item->item.id : 0),
      floor_item(floor_item),
      extra_value(extra_value) {}

// The callable goes first, so whatever it captured is destroyed while the context's other members
// still exist.
use_context_t::~use_context_t() {
  completion = nullptr;
  second_shared.reset();
  first_shared.reset();
  partner.reset();
  item_copy.reset();
  floor_item.reset();
  record_copies.clear();
}

void use_context_t::init_from_item(const std::shared_ptr<unit::litem_t>& floor_item, const info::skillinf_t* skill,
                                   const info::skillinf_t* second_skill, std::shared_ptr<void>&& moved) {
  this->skill = skill;
  this->second_skill = second_skill;
  item_id = floor_item ? floor_item->item.id : 0;
  this->floor_item = floor_item;
  point_or_index = kNoPointOrIndex;
  // The copy is made even for a null floor item, as a default item, so item_copy is non-null after
  // this call.
  auto copy = std::make_shared<data::item_t>();
  if (floor_item) {
    const data::item_t& source = floor_item->item;
    copy->id = source.id;
    copy->info = source.info;
    copy->flags = source.flags;
    // Only the fields for the item's own kind are copied; the others stay as a new item has them.
    if (source.is_equipment()) {
      copy->wearer = source.wearer;
      copy->level = source.level;
      copy->abilities[0] = source.abilities[0];
      copy->abilities[1] = source.abilities[1];
    } else {
      copy->stack_count = source.stack_count;
      copy->decay = source.decay;
    }
  }
  item_copy = std::move(copy);
  second_shared = std::move(moved);
  moved.reset();
  extra_value = 0;
}

}  // namespace velkor::battle::logic
