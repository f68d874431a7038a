#pragma once
// A presentation node that lasts a number of drives.
#include "scene/driver/driver.h"

namespace battle_test {

class LastingNode : public velkor::driver::node_t, public velkor::driver::has_on_drive_t {
 public:
  explicit LastingNode(int drives) : left(drives) {}
  bool on_frame() override {
    if (--left == 0) finish();
    return true;
  }
  int left;
};

}  // namespace battle_test
