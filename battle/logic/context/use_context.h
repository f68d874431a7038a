#pragma once
// The description of one skill or item use, which the turn resolution and the skill execution
// read and extend. The skill records belong to the skill table; the context does not own them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/items/item_record.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class litem_t;
class unit_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

inline constexpr std::int32_t kNoPointOrIndex = static_cast<std::int32_t>(0x80000000u);

class use_context_t {
 public:
  use_context_t(const info::skillinf_t* skill, std::int32_t extra_value, std::weak_ptr<unit::unit_t> partner,
                std::uint8_t dash);
  use_context_t(std::int32_t bag_index, const info::skillinf_t* skill, std::int32_t extra_value);
  use_context_t(const std::shared_ptr<unit::litem_t>& floor_item, const info::skillinf_t* skill,
                std::int32_t extra_value);
  use_context_t(const use_context_t&) = delete;
  use_context_t& operator=(const use_context_t&) = delete;
  ~use_context_t();

  // A thrown or otherwise used floor item: the context takes a private copy of its item and the
  // caller's pointer (left empty).
  void init_from_item(const std::shared_ptr<unit::litem_t>& floor_item, const info::skillinf_t* skill,
                      const info::skillinf_t* second_skill, std::shared_ptr<void>&& moved);

  const info::skillinf_t* skill = nullptr;
  const info::skillinf_t* second_skill = nullptr;
  const info::skillinf_t* override_record = nullptr;
  std::vector<std::unique_ptr<info::skillinf_t>> record_copies;
  std::int32_t item_id = 0;
  std::weak_ptr<unit::litem_t> floor_item;
  std::int32_t point_or_index = kNoPointOrIndex;
  std::shared_ptr<data::item_t> item_copy;
  std::int32_t floor_object_serial = 0;
  const info::unitinf_t* floor_object_record = nullptr;
  std::uint8_t dash = 0;
  std::int32_t reserved_1 = 0;
  std::uint8_t armed = 1;
  std::uint8_t immediate_use = 0;
  std::int32_t reserved_2 = 0;
  std::weak_ptr<unit::unit_t> partner;
  std::shared_ptr<void> first_shared;
  std::shared_ptr<void> second_shared;
  std::int32_t extra_value = 0;
  std::int32_t bag_item_id = 0;
  std::int32_t bag_item_index = 0;
  std::function<void()> completion;
  std::int32_t reserved_3 = 0;

  // What the skill execution reads beyond the fields above: the announcement (message -1 none,
  // 0 the default choice; name byte 1 picks message 116; a name race replaces the user's name),
  // whether the targets may answer with reaction skills, and the serials the act order lists.
  std::int32_t announcement_message = 0;
  std::uint8_t name_byte = 0;
  std::int32_t name_race = 0;
  std::uint8_t reaction_skills = 1;
  std::vector<std::int32_t> act_order_list;
  // The companion race a summon (kind 12) brings, and the mark that makes a unit call (kind 13)
  // note code 13 on its target's record.
  std::int32_t summoned_race = 0;
  std::uint8_t call_mark = 0;

  // A trap's own skill whose armed byte is clear: every target is left blocked.
  bool is_disarmed_trap() const { return floor_object_record != nullptr && armed == 0; }
};

}  // namespace velkor::battle::logic
