/*
 * Picks voice lines at random and plays them. play_one_of looks up table entries by a packed key,
 * shuffles them, sorts them by their group's order and tries them until one plays; play_entry does
 * the choosing among the names of a single entry. The group order is derived from the table on
 * first need and kept until reset_group_order, so it has to be reset when the table changes.
 */
#include "device/sound/sound_voice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "device/sound/sound_play.h"
#include "device/sound/sound_volume.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/random/random_seed.h"

namespace velkor::sound {
namespace {

constexpr size_t kNameBytes = sizeof(voiceinf_t{}.names[0]);

std::vector<int32_t>& group_order() {
  static std::vector<int32_t> order;
  return order;
}

// A key holds the group in its top 8 bits, the sub-number in the next 8 and the line in the low
// 16. The signed casts make high values negative: a group byte of FF reads as -1.
int32_t group_of(uint32_t key) { return static_cast<int8_t>(key >> 24); }
int32_t sub_of(uint32_t key) { return static_cast<int8_t>((key >> 16) & 0xFF); }
int32_t line_of(uint32_t key) { return static_cast<int16_t>(key & 0xFFFF); }

// Name `slot` (1..3) of an entry, at most 12 bytes even when a damaged record lacks the zero.
std::string name_of(const voiceinf_t& entry, int slot) {
  const char* name = entry.names[slot - 1];
  return std::string(name, strnlen(name, kNameBytes));
}

struct named_t {
  int kind;
  std::string name;
};

// A leading '*' makes the name a sound effect; anything else is a voice.
named_t kind_of(const std::string& name) {
  if (!name.empty() && name[0] == '*') return {kSoundEffect, name.substr(1)};
  return {kVoice, name};
}

buffer_handle_t play_slot(const voiceinf_t& entry, const std::string& name, float gain, float pan) {
  const named_t named = kind_of(name);
  return play_named(named.kind, named.name.c_str(), entry.flags & 1, gain, pan);
}

bool voice_level_audible(float gain) {
  return gain > 0.0f && AttenuateVolume(volume_settings().voice_level()) >= 1;
}

void build_group_order() {
  std::vector<int32_t>& order = group_order();
  const auto records = velkor::fld_table<voiceinf_t>().records();
  // Starting at 0 gives the order table at least one element, so an empty vector reliably means
  // "not built yet". The table must be loaded by now; play_one_of sees to that through
  // find_voiceinf.
  int32_t highest = 0;
  for (const voiceinf_t& entry : records) highest = std::max(highest, group_of(entry.key));
  order.assign(static_cast<size_t>(highest) + 1, 0);
  for (const voiceinf_t& entry : records) {
    const int32_t group = group_of(entry.key);
    if (group >= 0 && (entry.key & 0xFFFF) == 0) order[static_cast<size_t>(group)] = entry.order;
  }
}

// Groups that are negative or beyond the table rank as 0, together with groups that have no order
// of their own.
int32_t order_of(uint32_t key) {
  const int32_t group = group_of(key);
  const std::vector<int32_t>& order = group_order();
  if (group < 0 || static_cast<size_t>(group) >= order.size()) return 0;
  return order[static_cast<size_t>(group)];
}

uint32_t key_of(const voice_t& candidate) {
  return (static_cast<uint32_t>(candidate.group) & 0xFF) << 24 | (static_cast<uint32_t>(candidate.sub) & 0xFF) << 16 |
         (static_cast<uint32_t>(candidate.line) & 0xFFFF);
}

play_result_t result_of(buffer_handle_t buffer, uint32_t key) {
  if (!buffer) return {};
  return {std::move(buffer), line_of(key), sub_of(key), group_of(key)};
}

}  // namespace

xorshift32_t& voice_random() {
  static xorshift32_t generator(NewRandomSeed()[0]);
  return generator;
}

uint32_t draw_below(uint32_t n) {
  if (n <= 1) return 0;
  constexpr uint32_t kRange = 0x80000000u;  // 31-bit values
  // For n = 3 the limit is 2147483646, so the two highest draws are repeated and the remainders 0,
  // 1 and 2 stay equally frequent. n must not exceed 0x80000000, or the limit would be 0 and no
  // draw could be accepted.
  const uint32_t limit = kRange - kRange % n;
  for (;;) {
    const uint32_t r = voice_random().next() >> 1;
    if (r < limit) return r % n;
  }
}

void reset_group_order() { group_order().clear(); }

const voiceinf_t* find_voiceinf(uint32_t key) {
  auto& table = velkor::fld_table<voiceinf_t>();
  table.ensure_loaded();
  const auto records = table.records();
  // The binary search relies on records sorted by ascending unsigned key. The pointer returned
  // refers to the table's own record, so it must not outlive the loaded table.
  const auto it = std::lower_bound(records.begin(), records.end(), key,
                                   [](const voiceinf_t& entry, uint32_t k) { return entry.key < k; });
  if (it == records.end() || it->key != key) return nullptr;
  return &*it;
}

// Only name 1 is examined, and play_entry uses this as its gate: an entry whose first name is
// empty or silent plays nothing, even if names 2 and 3 are filled.
bool is_audible(const voiceinf_t& entry, float gain) {
  const named_t named = kind_of(name_of(entry, 1));
  if (!voice_level_audible(gain) || named.name.empty()) return false;
  if (named.kind == kSoundEffect) return true;
  const int percent = volume_settings().voice_volume(named.name.c_str(), entry.flags & 1);
  return percent > 0 && gain * static_cast<float>(percent) / 100.0f > 0.0f;
}

buffer_handle_t play_entry(const voiceinf_t& entry, float gain, float pan) {
  if (!is_audible(entry, gain)) return {};
  // Becomes the highest filled slot and then stays fixed. With three names, slot 3 wins 2 draws in
  // 3, slot 2 wins 2/3 of the remaining third, which is 2/9, and name 1 gets the last 1/9. With
  // names 1 and 2 only, each has one chance in two.
  uint32_t c = 0;
  for (int slot = 3; slot >= 2; --slot) {
    const std::string name = name_of(entry, slot);
    if (name.empty()) continue;
    if (c == 0) c = static_cast<uint32_t>(slot);
    if (draw_below(c) != 0) {
      if (buffer_handle_t played = play_slot(entry, name, gain, pan)) return played;
    }
  }
  return play_slot(entry, name_of(entry, 1), gain, pan);
}

buffer_handle_t play_candidate(const voice_t& candidate, float gain, float pan) {
  if (candidate.line == 0 || candidate.group == 0 || !voice_level_audible(gain)) return {};
  const voiceinf_t* entry = find_voiceinf(key_of(candidate));
  if (!entry) return {};
  return play_entry(*entry, gain, pan);
}

play_result_t play_one_of(const std::vector<voice_t>& candidates, float gain, float pan) {
  if (candidates.empty()) return {};
  if (candidates.size() == 1) {
    const voice_t& only = candidates.front();
    buffer_handle_t played = play_candidate(only, gain, pan);
    if (!played) return {};
    // Returns the caller's own numbers, whereas result_of reads them back from the key, cut to
    // their field widths and sign-extended.
    return {std::move(played), only.line, only.sub, only.group};
  }
  if (!voice_level_audible(gain)) return {};
  std::vector<const voiceinf_t*> entries;
  // Candidates missing from the table drop out here. Duplicates stay and so take more places in
  // the shuffle.
  for (const voice_t& candidate : candidates) {
    if (const voiceinf_t* entry = find_voiceinf(key_of(candidate))) entries.push_back(entry);
  }
  if (entries.empty()) return {};
  if (entries.size() == 1) return result_of(play_entry(*entries.front(), gain, pan), entries.front()->key);

  if (group_order().empty()) build_group_order();
  // Swapping element i with a random one of 0..i makes all orders equally likely: three entries
  // draw from 2 and then from 3, giving 6 outcomes for 6 orders.
  for (size_t i = 1; i < entries.size(); ++i) {
    std::swap(entries[i], entries[draw_below(static_cast<uint32_t>(i + 1))]);
  }
  // Ties keep their shuffled order, so the result does not depend on the sort's algorithm.
  std::stable_sort(entries.begin(), entries.end(), [](const voiceinf_t* a, const voiceinf_t* b) {
    return order_of(a->key) < order_of(b->key);
  });
  for (const voiceinf_t* entry : entries) {
    if (buffer_handle_t played = play_entry(*entry, gain, pan)) return result_of(std::move(played), entry->key);
  }
  return {};
}

}  // namespace velkor::sound
