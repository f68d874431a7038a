#pragma once
// One figure of the puppet table: its motions, the caches of motions supplied for names the table
// lacks, its kind flags and its sections.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "puppet/implement.h"
#include "puppet/table/anime_records.h"
#include "puppet/table/face_records.h"
#include "puppet/table/locus_records.h"
#include "vlib/text/basic_string.h"

namespace velkor::puppet {

struct implement_t::table_entry_t {
  using motion_map_t = std::unordered_map<velkor::string_t, std::shared_ptr<anime_inf_t>>;

  motion_map_t motions;
  motion_map_t supplied_once;
  motion_map_t supplied_loop;
  std::int32_t suffix_pattern = 0;  // 1 for figures under "a" or "s"
  std::int32_t load_option = 0;     // 1 for figures under "m"
  std::vector<velkor::string_t> locaters;
  std::vector<std::uint32_t> shadows;
  std::unique_ptr<locus_default_t> locus;
  std::unique_ptr<std::vector<std::uint32_t>> accessories;
  std::unique_ptr<face_table_t> faces;
};

}  // namespace velkor::puppet
