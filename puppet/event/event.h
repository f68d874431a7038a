#pragma once
// A timed event of a motion, made by the table reader and owned by the motion's record.
#include "vlib/noncopyable.h"

namespace velkor::puppet {

class event_t : public velkor::noncopyable {
 public:
  virtual ~event_t() = default;
};

}  // namespace velkor::puppet
