#pragma once
// What the facilities read of the scenario above them: whether the scenario allows saving and
// loading now. The start-up installs them; until then both answer false.
#include <functional>

namespace velkor::camp {

struct facility_links_t {
  std::function<bool()> save_allowed;
  std::function<bool()> load_allowed;
};

void set_facility_links(facility_links_t links);
const facility_links_t& facility_links();

}  // namespace velkor::camp
