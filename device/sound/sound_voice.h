#pragma once
// Voice lines of the voice table "btVoice": one entry names up to three recorded alternatives,
// and a list of candidate lines has one of them spoken, chosen at random within an order of
// groups.
#include <cstdint>
#include <vector>

#include "device/sound/sound_cache.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/random/xorshift.h"

namespace velkor::sound {

// A candidate line: line number (low 16 bits used), sub-number and group (low 8 bits used).
struct voice_t {
  int32_t line = 0;
  int32_t sub = 0;
  int32_t group = 0;
};

struct play_result_t {
  buffer_handle_t buffer;
  int32_t line = 0;
  int32_t sub = 0;
  int32_t group = 0;
};

// The table entry with exactly this key, or null (loads the table on first use).
const voiceinf_t* find_voiceinf(uint32_t key);
// Whether name 1 of the entry would be heard at `gain`.
bool is_audible(const voiceinf_t& entry, float gain);
// Plays one of the entry's names: name 3 with probability 2/3, name 2 with 2/9, name 1 with
// 1/9 (fewer names share the chances likewise); a name that does not play passes the turn down.
buffer_handle_t play_entry(const voiceinf_t& entry, float gain, float pan);
buffer_handle_t play_candidate(const voice_t& candidate, float gain, float pan);
// Several candidates are shuffled, ordered by their group's play order and tried in turn.
play_result_t play_one_of(const std::vector<voice_t>& candidates, float gain, float pan);

// The voice service's generator, seeded once from NewRandomSeed.
xorshift32_t& voice_random();
// A value in 0..n-1, every value equally likely: 31-bit draws (the output shifted right by
// one), rejecting those at or above the largest multiple of n. n <= 1 gives 0 without a draw.
uint32_t draw_below(uint32_t n);

// Forgets the group order table (it is built again on next need).
void reset_group_order();

}  // namespace velkor::sound
