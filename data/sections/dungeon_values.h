#pragma once
// Where the battle keeps its values in the dungeon state: one accessor per value over the
// state's members, so that the stored layout never changes.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "data/sections/dungeon_state.h"

namespace velkor::data {

// Added to the player's TP maximum.
inline int32_t& tp_bonus(dungeon_state_t& state) { return state.counter_e; }
// Added to the player's first passive status bonus.
inline double& hp_bonus(dungeon_state_t& state) { return state.real_value; }
// The floor's flag byte (bit 0: the map is revealed), in the low byte of the word.
inline uint32_t& floor_flag_word(dungeon_state_t& state) { return state.counter_b; }

// Draws whether a normal floor turns into kind 1.
inline xorshift32_t& floor_kind_generator(dungeon_state_t& state) { return state.generator1; }
// Draws whether a floor event happens.
inline xorshift32_t& floor_event_generator(dungeon_state_t& state) { return state.generator2; }
// The key of the floor that last turned into kind 1.
inline int32_t& kind1_floor_key(dungeon_state_t& state) { return state.counter_g; }
// The player's steps in the current battle, from 0 at each new battle.
inline int32_t& step_counter(dungeon_state_t& state) { return state.counter_c; }
// The two per-floor fields, cleared by every floor change.
inline bool& per_floor_flag(dungeon_state_t& state) { return state.flag_d; }
inline int32_t& per_floor_value(dungeon_state_t& state) { return state.counter_f; }

// The 64-bit generator of the battle's chance tests: its state is seed B (low word) and seed C
// (high word), the two seed words that lie side by side in the record.
inline Xorshift::xorshift_t<64> chance_generator(const dungeon_state_t& state) {
  return Xorshift::xorshift_t<64>(static_cast<uint64_t>(state.seeds[3]) << 32 | state.seeds[2]);
}
inline void store_chance_generator(dungeon_state_t& state, const Xorshift::xorshift_t<64>& generator) {
  state.seeds[2] = static_cast<uint32_t>(generator.state());
  state.seeds[3] = static_cast<uint32_t>(generator.state() >> 32);
}
// One probability test on that generator; the record is marked changed.
inline bool chance_test(double p) {
  dungeon_state_t& state = dungeon_state_for_write();
  Xorshift::xorshift_t<64> generator = chance_generator(state);
  const bool hit = generator.test_probability(p);
  store_chance_generator(state, generator);
  return hit;
}

// The generators of the spirit rewards' chances, each over two seed words stored side by side.
inline Xorshift::xorshift_t<64> seed_pair_generator(const dungeon_state_t& state, size_t low) {
  return Xorshift::xorshift_t<64>(static_cast<uint64_t>(state.seeds[low + 1]) << 32 | state.seeds[low]);
}
inline void store_seed_pair_generator(dungeon_state_t& state, size_t low, const Xorshift::xorshift_t<64>& generator) {
  state.seeds[low] = static_cast<uint32_t>(generator.state());
  state.seeds[low + 1] = static_cast<uint32_t>(generator.state() >> 32);
}
// Words 6 to 16 are the rule streams' (below).
inline constexpr size_t kKotodamaSeeds = 17;
inline constexpr size_t kYoukonSeeds = 19;
inline constexpr size_t kYourikiSeeds = 21;
// The join stream's word: the words after the rule streams are the spirit rewards'.
inline constexpr size_t kJoinSeed = 23;
// Words 24 to 29 are the streams after the join stream, in their order (use chance to theft).
inline constexpr size_t kExecutionSeeds = 24;
// Seed A, which nothing else draws from, is the sweets stream's.
inline constexpr size_t kSweetsSeed = 1;

// How many mutants the run has met; each makes the next less likely.
inline int32_t& mutant_counter(dungeon_state_t& state) { return state.counter_a; }
// The player turn at which the periodic traps are placed next; 0 while none are scheduled.
inline int32_t& next_trap_turn(dungeon_state_t& state) { return state.counter_h; }

}  // namespace velkor::data

namespace velkor::data {

// The 32-bit streams the battle rules draw from, one seed word each, by what they decide.
enum class rule_stream_t : int {
  general,
  facing,
  warp,
  reflection,
  strong_hit,
  critical,
  drain,
  condition_break,
  reinforcement,
  target_side_0,  // rolls against targets whose byte B is 0
  target_side_1,  // rolls against every other target
  join,           // the companion that joins from candidates
  use_chance,     // whether a confused user turns to a random direction (passive 26)
  reaction,       // the reaction rolls of a use's targets (counters, reaction skills)
  landing,        // where a thrown object lands
  drop,           // how many fragile objects break
  appraisal_pick, // the bag entry an appraisal identifies
  theft,          // what a thief takes, and whether it finds something at all
  sweets,         // the kind a sweets item turns into
  item_burning,   // which carried scrolls burn
  item_drop,      // the order in which scattered bag items are tried
  bag_shuffle,    // the bag's order, and which identities the player forgets
  first_move,     // whether a disturbed step turns, and whether a sidestep happens
  second_move,    // whether a disturbed step is lost, where it turns, the sidestep's side
  weapon_flick,   // whether a hit knocks the player's weapon away
  reinforcement_cap,  // how many reinforcements a floor may still call
  placement,          // where called units such as bombs land around their user
};

// The stored record has no seed word left for the streams from item burning on. Each keeps its
// word in the record's keyed triples, under a negative key that no condition id takes; the
// entry is made on first use from the general stream's word, so a run's draws follow its seed.
inline constexpr int32_t kFirstExtraStreamKey = -1;

inline uint32_t& extra_stream_word(dungeon_state_t& state, rule_stream_t stream) {
  const int32_t n = static_cast<int32_t>(stream) - static_cast<int32_t>(rule_stream_t::item_burning);
  const int32_t key = kFirstExtraStreamKey - n;
  auto found = state.triples.find(key);
  if (found == state.triples.end()) {
    xorshift32_t mix(state.seeds[6] ^ (0x9E3779B9u * static_cast<uint32_t>(n + 1)));
    uint32_t word = mix.next();
    if (word == 0) word = 0x9E3779B9u;
    found = state.triples.emplace(key, std::pair<uint32_t, int32_t>{word, 0}).first;
  }
  return found->second.first;
}

inline uint32_t& rule_stream_word(dungeon_state_t& state, rule_stream_t stream) {
  if (stream >= rule_stream_t::item_burning) return extra_stream_word(state, stream);
  switch (stream) {
    case rule_stream_t::join: return state.seeds[kJoinSeed];
    case rule_stream_t::sweets: return state.seeds[kSweetsSeed];
    default: break;
  }
  if (stream > rule_stream_t::join) {
    const auto index = static_cast<size_t>(stream) - static_cast<size_t>(rule_stream_t::use_chance);
    return state.seeds[kExecutionSeeds + index];
  }
  return state.seeds[6 + static_cast<size_t>(stream)];
}

// The unit that inflicted condition 0x24000001 or 0x24000007 on the player: its side flags and
// its record id, kept under the condition id.
inline std::pair<uint32_t, int32_t>& condition_cause(dungeon_state_t& state, int32_t condition_id) {
  return state.triples.try_emplace(condition_id, 0u, 0).first->second;
}

}  // namespace velkor::data

namespace velkor::data {

// The roll of an identifying item (battle configuration real 76) draws from the battle's chance
// generator like the other chance tests of the dungeon.
inline bool identify_roll(double p) { return chance_test(p); }

}  // namespace velkor::data
