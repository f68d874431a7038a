#pragma once
// Companions: one record per companion race (section "dvalet") with its level state, the
// active companions, the capture counters and the best experience each race ever held.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "data/sections/lazy_section.h"
#include "vlib/records/game_records_level.h"

namespace velkor::data {

struct valet_record_t {
  int32_t unit_id = 0;
  int32_t youkon[4] = {0, 0, 0, 0};
  bool grows = false;  // bit 2 of byte 73 of the unit record; not saved
  info::level_record_t level;

  info::level_result_t set_level(int32_t requested_level, int32_t mode);
  info::level_result_t add_exp(int32_t amount);
  void clamp_exp(int32_t mode);
  info::level_result_t set_progress(const info::level_record_t& progress);
  // Raises the race's best experience to the current experience (never lowers it).
  void raise_best_exp();
  // The level the race's best experience reaches, or the current level when higher.
  int32_t peak_level() const;
  // The money that setting youkon[index] to value costs (configuration 187 a point).
  int32_t youkon_price(int32_t index, int32_t value) const;
};

using valet_table_t = std::map<int32_t, valet_record_t>;

// "dvalet": seven arrays of equal length (ids, levels, best levels, experiences, youkon 1 to 3).
struct valet_table_codec {
  static void clear(valet_table_t& table) { table.clear(); }
  static void decode(valet_table_t& table, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const valet_table_t& table);
  static void encode_into(const valet_table_t& table, std::vector<std::uint8_t>& out);
};
using valet_table_section_t = lazy_section_t<valet_table_t, valet_table_codec>;

valet_table_section_t& valets_section();
valet_table_t& valets();

struct valet_added_t {
  valet_record_t* record = nullptr;
  bool created = false;
};

valet_record_t* peek_valet(int32_t race);
// For a change: marks "dvalet" out of date, also when nothing is found.
valet_record_t* find_valet(int32_t race);
bool has_valet(int32_t race);
// Joins the race at its unit's minimum level (a lower level joins weaker; the best experience
// keeps the minimum level's); an existing companion is returned unchanged.
valet_added_t add_valet(int32_t race, int32_t level);
// add_valet, then the race's capture counter goes.
valet_added_t add_captured_valet(int32_t race, int32_t level);
void set_valet_active(int32_t race, bool on);
int32_t get_valet_level(int32_t race);
int32_t get_valet_remain_exp(int32_t race);
// Configuration 7, else configuration 8, else 99; read once per process.
int32_t get_valet_level_limit();
int32_t get_valet_best_exp(int32_t race);
void raise_valet_best_exp(int32_t race);
int32_t get_valet_peak_level(int32_t race);

}  // namespace velkor::data
