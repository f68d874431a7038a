#pragma once
// What the facilities read of the shell above them: whether the scenario allows saving and
// loading now, and the organize setting of the item lists. The start-up installs them; until
// then saving and loading answer false and the organize setting 2 (the organize line shown).
#include <functional>

namespace velkor::camp {

struct facility_links_t {
  std::function<bool()> save_allowed;
  std::function<bool()> load_allowed;
  std::function<int()> sort_mode;
};

void set_facility_links(facility_links_t links);
const facility_links_t& facility_links();

}  // namespace velkor::camp
