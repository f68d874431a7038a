#pragma once
// The dungeon state of one dungeon run (section "dungeon"): the run's known item kinds, the
// seed words and generators the battle draws from, counters, flags and a kept companion.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/items/known_kinds.h"
#include "vlib/records/game_records_level.h"
#include "vlib/random/random_seed.h"
#include "vlib/random/xorshift.h"

namespace velkor::data {

struct kept_valet_t {
  int32_t point_x = INT32_MIN;
  int32_t point_z = INT32_MIN;
  int32_t direction = -1;
  info::level_record_t level;  // level 1, best level 1, experience of level 1
  int32_t race = 0;
  int32_t further = 0;

  kept_valet_t();
};

class dungeon_state_t {
 public:
  static constexpr uint32_t kMarker = 0xbeefbeef;

  // Built from integer variables 8 to 11.
  dungeon_state_t();
  explicit dungeon_state_t(const random_seed128_t& seed);
  dungeon_state_t(const dungeon_state_t&) = delete;
  dungeon_state_t& operator=(const dungeon_state_t&) = delete;
  // Takes every field but the section state.
  dungeon_state_t& operator=(dungeon_state_t&& other) noexcept;

  static random_seed128_t read_seed();
  // Back to a record built from read_seed(); the section state stays.
  void reset();
  void decode(const packed_node_t& root);
  std::vector<std::uint8_t> encode();
  // The same into `out`, whose storage is kept from save to save.
  void encode_into(std::vector<std::uint8_t>& out);

  // The record decoded from its slice on first access; the write form makes the slice stale.
  dungeon_state_t& get();
  dungeon_state_t& get_for_write();
  // Section interface of the game-data block.
  void set_stored(const std::uint8_t* first, const std::uint8_t* last);
  const std::vector<std::uint8_t>& encoded();

  // The known kinds, decoded from their slice on first access.
  known_kinds_map_t& known_kinds();
  known_kinds_map_t& known_kinds_for_write();
  bool known_kinds_decoded() const { return known_decoded_; }
  uint16_t known_kind_value(int32_t id);

  uint32_t header = 0;
  int32_t format_word = 4;
  // Seed words by their number 1 to 29; seeds 4 and 5 start the generators and read 0 here.
  std::array<uint32_t, 30> seeds{};
  xorshift32_t generator1{0};
  xorshift32_t generator2{0};
  bool flag_a = true;
  int32_t counter_a = 0;
  uint32_t counter_b = 0;
  int32_t counter_c = 0;
  uint32_t counter_d = 0;
  int32_t point_x = INT32_MIN;
  int32_t point_z = INT32_MIN;
  bool flag_b = true;  // not stored
  std::map<int32_t, std::pair<uint32_t, int32_t>> triples;
  bool flag_c = false;
  int32_t counter_e = 0;
  int32_t counter_f = 0;
  bool flag_d = false;
  int32_t counter_g = 0;
  int32_t music_number = 0;
  std::unique_ptr<kept_valet_t> kept_valet;
  double real_value = 0.0;
  int32_t spare_word = 0;    // not stored
  int32_t counter_h = 0;
  bool spare_flag = false;   // not stored
  uint32_t floor_word = 0;

 private:
  void take_fields(dungeon_state_t& other);

  known_kinds_map_t known_;
  bool known_decoded_ = true;
  std::vector<std::uint8_t> known_slice_;
  bool known_current_ = false;

  bool decoded_ = false;
  std::vector<std::uint8_t> stored_;
  bool stored_valid_ = false;
};

// The current run's record (created from the variables on first use), decoded.
dungeon_state_t& dungeon_state();
dungeon_state_t& dungeon_state_for_write();

// Records that a kind was identified for certain; true when the map changed.
bool note_identified_item(int32_t id);

// The body of "_BTL_StoreMusicNo": nothing without a battle.
void store_music_number(double number);

}  // namespace velkor::data
