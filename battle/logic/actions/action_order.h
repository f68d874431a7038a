#pragma once
// The records that go with every use: its own 64-bit generator, its act order, and the
// identification of an item kind.
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/logic/belongings/identification_sweep.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class warping_t;

// The generator a use draws from, keyed by the id it was made for.
struct battle_generator_t {
  std::int32_t key = 0;
  std::uint64_t state = 0;
  Xorshift::xorshift_t<64> generator() const { return Xorshift::xorshift_t<64>(state); }
};

// Marsaglia's xorshift64 start, the fixed state of every non-zero key.
inline constexpr std::uint64_t kBattleGeneratorStart = 88172645463325252ull;

battle_generator_t battle_generator(std::int32_t key);
// Keys 0x220000f6 and 0x220000f7 draw their state (never 0) from the user's private generator.
battle_generator_t battle_generator(std::int32_t key, unit::unit_t& user);

// The act order of one use: the player's and the user's snapshots, a copy of the record, the
// warp of the use; with byte 81 bit 4 of the record the serials of the living units.
std::shared_ptr<act::action_t> make_action_order(unit::unit_t& user, bool preset,
                                                 const std::shared_ptr<warping_t>& warp, std::uint8_t options,
                                                 const info::skillinf_t& record, std::int32_t value);

// The item use's footers: the identification sweep's footer form, with the same arguments.
void append_item_use_footer(system_t& system, const item_id_filter_t& filter, act::action_t& action);

// Every bag item of the id becomes identified; id 0 marks nothing.
void mark_item_identified(std::int32_t item_id);
// The same, and the kind noted in the dungeon records; whether it was newly identified there.
bool identify_item_kind(std::int32_t item_id);

}  // namespace velkor::battle::logic
