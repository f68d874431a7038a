#pragma once
// What a puppet shows its figure through: one holder per figure kind (model, sprite, articulated
// figure, effect) behind one interface.
#include <memory>

#include "puppet/implement.h"
#include "puppet/locater/locater.h"
#include "vlib/noncopyable.h"

namespace velkor::puppet {

class holder_t : public velkor::noncopyable {
 public:
  virtual ~holder_t() = default;

  // An attach point on the frame of that name, observing `owner`; only model figures have frames.
  virtual std::unique_ptr<locater_t> make_locater(std::weak_ptr<implement_t> /*owner*/, const char* /*name*/) {
    return nullptr;
  }

 protected:
  holder_t() = default;
};

}  // namespace velkor::puppet
