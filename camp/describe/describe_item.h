#pragma once
// The balloon sheet that describes an item: name, description, price, stats and abilities.
#include <cstdint>
#include <memory>

#include "data/items/item_record.h"
#include "vlib/text/basic_string.h"

namespace velkor::data {
class io_t;
}

namespace velkor::camp {

class balloon_viewer_t;

// The sheet stays in the balloon while the returned handle lives. compare, when not 0, colours
// the stat line with the change; hint, when not 0, is the text number of a line at the foot.
std::shared_ptr<void> describe_item(balloon_viewer_t& viewer, data::io_t& io, const data::item_t& item,
                                    int32_t compare, int32_t hint);
// The keys 1 to 10 (10 shown as 0) the player registered the (id, level) under, in text 0/134;
// empty when none or the player is not of race 10.
string_t shortcut_keys_text(data::io_t& io, int32_t id, int32_t level);
// The stat line of row 13 (empty when the item has none): weapon or armour strength with the
// comparison's change, a kind-6 item's value, or the bonuses of other equipment.
string_t stat_line_text(data::io_t& io, const data::item_t& item, int32_t compare);
// The stat bonuses of the item's packed bonus word and element passives.
string_t format_bonus_summary(const data::item_t& item, int32_t race);

}  // namespace velkor::camp
