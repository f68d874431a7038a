#pragma once
// A model carried at an attach point of the puppet. It shows while some motion that showed it
// still holds its request.
#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/implement.h"

namespace velkor::puppet {

struct implement_t::accessory_t {
  std::vector<std::weak_ptr<std::int32_t>> show_requests;

  // Drops the released requests at the end of the list, up to the last one still held.
  void drop_released_show_requests();
};

}  // namespace velkor::puppet
