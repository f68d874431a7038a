#include "puppet/accessory.h"

namespace velkor::puppet {

void implement_t::accessory_t::drop_released_show_requests() {
  while (!show_requests.empty() && show_requests.back().expired()) show_requests.pop_back();
}

}  // namespace velkor::puppet
