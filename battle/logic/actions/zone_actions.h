#pragma once
// The zone (kind 35): an object laid under the user, unless something other than a zone-like
// object already lies there; then the log names what blocks it.
#include <cstdint>
#include <memory>

#include "battle/logic/actions/action.h"

namespace velkor::battle {
class system_t;
namespace unit {
class lower_t;
}
}  // namespace velkor::battle

namespace velkor::battle::logic {

// Kind-4 objects of subkind 7 and kind-12 objects never block a zone.
bool zone_blocker_filter(const unit::lower_t& object);
// The first blocking object on the unit's cells, or null.
std::shared_ptr<unit::lower_t> zone_blocker(system_t& system, const unit::unit_t& unit);

class add_zone_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;

 private:
  std::shared_ptr<unit::lower_t> blocker();
};

}  // namespace velkor::battle::logic
