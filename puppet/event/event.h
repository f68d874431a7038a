#pragma once
// A timed event of a motion, made by the table reader and owned by the motion's record. The
// motion's player fires it once per play; firing leaves the event as it was.
#include "vlib/noncopyable.h"

namespace velkor::puppet {

class implement_t;
class puppet_t;

class event_t : public velkor::noncopyable {
 public:
  virtual ~event_t() = default;
  // `handle` is the puppet's handle, null for a puppet that has none.
  virtual void fire(puppet_t* handle, implement_t& puppet) const = 0;
};

}  // namespace velkor::puppet
