#pragma once
// The records of one passive kind with the number of times each is present, ordered by record
// as the counting map orders them, kept in place: the damage of a hit reads a dozen kinds from
// both units and must not allocate for each. Past the inline bound the entries spill to the heap.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/passives/passive_table.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

struct passive_source_t;

class passive_tally_t {
 public:
  // Left uninitialised in place: only the first size() entries are ever read.
  struct entry_t {
    const info::passiveinf_t* first;
    std::int32_t second;
  };

  // Adds count to the record's entry, keeping the order by record.
  void add(const info::passiveinf_t* record, std::int32_t count);

  const entry_t* begin() const { return spilled_.empty() ? inline_.data() : spilled_.data(); }
  const entry_t* end() const { return begin() + size_; }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr std::size_t kInline = 32;
  std::array<entry_t, kInline> inline_;
  std::vector<entry_t> spilled_;
  std::size_t size_ = 0;
};

// What `unit_t::collect_passives` counts (equipment, conditions, appended conditions).
passive_tally_t tally_unit_passives(const unit::unit_t& unit, std::int32_t kind);
// What `count_unit_passives` counts.
passive_tally_t tally_source_passives(const passive_source_t& source, std::int32_t kind);

}  // namespace velkor::battle::logic
