#pragma once
// The player's status record as the game data keeps it and saves it (section "status"), with
// one status sub-record per companion. Both are decoded from their saved bytes on first access
// and saved as those very bytes while nobody changed them.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/passives/condition_map.h"
#include "vlib/tree/packed_value.h"

namespace velkor::data {

// A companion's status between battles.
struct valet_status_t {
  double hp;  // DBL_MAX: full
  condition_map_t passives;  // lasting conditions
  int32_t value;

  valet_status_t();
  // HP full, no conditions, value 0; the section state stays.
  void reset();
  valet_status_t& get();
  // get(), then the next save encodes the sub-record again.
  valet_status_t& get_for_write();
  void set_stored(const std::uint8_t* first, const std::uint8_t* last);
  const std::vector<std::uint8_t>& encoded();
  bool decoded() const { return decoded_; }

 private:
  bool decoded_ = false;
  std::vector<std::uint8_t> stored_;
  bool stored_valid_ = false;
};

struct player_status_t {
  double hp;      // maximum HP; readers clamp it below at 0
  int32_t mp;     // the second gauge's limit, read clamped into [0, maximum MP]: the initial value reads as full
  int32_t tp;     // party TP, read clamped into [0, maximum TP]
  float dp;
  condition_map_t passives;  // lasting conditions
  std::map<int32_t, std::shared_ptr<valet_status_t>> valets;  // by companion race
  // Worked out by the passive rules; not saved.
  int32_t vision;       // 0: not worked out yet
  int32_t kind16_mask;  // -1: not worked out yet
  int32_t kind58_id;    // 0: not worked out yet

  player_status_t();
  player_status_t(const player_status_t&) = delete;
  player_status_t& operator=(const player_status_t&) = delete;

  // Every field to its default and no companions; the section state stays.
  void reset();
  player_status_t& get();
  player_status_t& get_for_write();
  void mark_changed() { (void)get_for_write(); }
  void set_stored(const std::uint8_t* first, const std::uint8_t* last);
  const std::vector<std::uint8_t>& encoded();
  bool decoded() const { return decoded_; }
  bool stored_valid() const { return stored_valid_; }

  // The race's sub-record, made with its defaults when there is none.
  valet_status_t& valet(int32_t race);

 private:
  void decode(const packed_node_t& root);
  void encode_into(std::vector<std::uint8_t>& out);

  bool decoded_ = false;
  std::vector<std::uint8_t> stored_;
  bool stored_valid_ = false;
};

// The record of the player-status holder, created on first use.
player_status_t& player_status();
// Race 0: false. Otherwise stores the companion's current HP (creating its sub-record).
bool set_valet_hp(int32_t race, double hp);
// Race 0: 0.0; a companion without sub-record: DBL_MAX (full).
double get_valet_hp(int32_t race);

}  // namespace velkor::data
