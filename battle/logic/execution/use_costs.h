#pragma once
// How the skill execution finishes a use: the player's shot reveals the cells it crosses, a
// used item slot is passed on, a thrown object lands or vanishes, the user pays MP, TP and DP,
// the use is noted in the position memory, untouched targets are marked inactive, the warp's
// mover copies the memory it needs, and a bag item or carried object is used up.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "battle_records/grid_point.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::data {
struct item_t;
}
namespace velkor::battle {
class system_t;
}
namespace velkor::battle::act {
class action_t;
}
namespace velkor::battle::unit {
class unit_t;
class litem_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

// The cells a shot of the player crosses between its area and the focus (none when the focus is
// next to it or the record is not a traced attack): straight steps for a one-cell user on one
// of the eight lines to a one-cell focus, otherwise quarter-cell samples toward each focus cell.
// Duplicates removed, in the order first met.
std::vector<grid_point_t> shot_path_cells(const unit::unit_t& user, const info::skillinf_t& effective,
                                          const grid_rect_t& focus,
                                          std::span<const grid_point_t> focus_cells);
// Marks the path in the floor's cell data and appends the radar suborder; answers the cells.
std::vector<grid_point_t> trace_shot_path(system_t& world, act::action_t& action, const unit::unit_t& user,
                                          const info::skillinf_t& effective, const grid_rect_t& focus,
                                          std::span<const grid_point_t> focus_cells);

// The item slot of a use joins the use's shared set when the turn code accepts it, for a forced
// use that is not a throw or a use with target records; a set that is not empty then queues the
// turn code's follow-up step with the act order. Answers whether the step was queued.
using item_set_t = std::set<data::item_t*>;
using slot_acceptor_t = std::function<bool(data::item_t* slot)>;
using follow_up_step_t = std::function<void(act::action_t& action, item_set_t& shared)>;
bool pass_item_slot(act::action_t& action, data::item_t* slot, bool forced, bool is_throw,
                    item_set_t& shared, const slot_acceptor_t& accepts, const follow_up_step_t& follow_up);

// The act order notes the used item slot once (the first note holds).
void note_item_use(act::action_t& action, const data::item_t* slot, std::int32_t bag_index);

// The flight time of a throw: distance / speed (offset 32) when the float at offset 52 is above
// 0.01 and the speed above 0; else 1.
double throw_flight_time(const info::skillinf_t& base, double distance);

// Where the thrown object lands; the landing search is the turn code's (empty: none found).
using landing_search_t =
    std::function<std::optional<grid_point_t>(const unit::unit_t& user, const unit::litem_t& object)>;
// Whether a kind-61 object vanishing shows its third kind with message 246.
using landing_test_t = std::function<bool(const unit::litem_t& object)>;
// The throw's message, then its landing or vanishing. Answers whether the object landed.
bool land_thrown_object(system_t& world, act::action_t& action, const unit::unit_t& user,
                        const info::skillinf_t& base, const std::shared_ptr<unit::litem_t>& object,
                        const landing_search_t& search, const landing_test_t& vanish_test);

// Who pays: the companion spends the party TP, the player its own pools.
enum class payer_t { other, player, companion };

// The kind of effect sources a TP payment raises: 0x22 when it empties TP, 0x21 when it falls to
// 10 or to 20 or below, 0 for none.
std::int32_t tp_source_kind(std::int32_t old_tp, std::int32_t new_tp);

// The MP a cost takes: 127 is all of the current MP, at least 1.
std::int32_t resolve_mp_cost(std::int32_t cost, std::int32_t current_mp);

// Pays the use's costs; nothing when bits 0 and 2 of the use options are both set. Answers
// whether a show-consumed suborder was added.
bool pay_use_costs(act::action_t& action, unit::unit_t& user, payer_t payer, const info::skillinf_t& base,
                   const info::skillinf_t& effective, std::uint8_t use_options);

// Notes the user's cell and direction in the position memory when the base record asks.
void note_use_in_reserves(const unit::unit_t& user, payer_t payer, const info::skillinf_t& base);

// Marks every target record below level 2 inactive when byte 76 bit 1 of the record is set.
void mark_untouched_targets(act::action_t& action, const info::skillinf_t& effective);

// After the use's warp finished: an NPC user copies the memory value of the unit the warp names.
void copy_warp_memory(unit::unit_t& user, const unit::unit_t* named);

// The bag consumption step: offered one bag position at a time; true takes it.
using bag_consumer_t = std::function<bool(std::size_t index)>;
// Offers the bag from the index to the end, then from the start to the end, until one is taken.
bool consume_bag_item(std::size_t bag_size, std::int32_t bag_index, const bag_consumer_t& consumer);
// A carried object: one fewer, or off the floor (with its removal on the act order) at the last.
void consume_carried_object(system_t& world, act::action_t& action,
                            const std::shared_ptr<unit::litem_t>& object);

}  // namespace velkor::battle::logic
