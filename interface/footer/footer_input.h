#pragma once
// The input node all footers of one core share: it decides each frame whether the footer parts
// that follow it show.
#include <memory>

#include "scene/node/inputter.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class footer_input_t final : public inputter::node_t {
 public:
  explicit footer_input_t(core::core_t* core) : core(core) {}
  ~footer_input_t() = default;

  // Shown while "BtlTextVisible" is on, the skip binding is held or the show list has a live
  // handle.
  void input(const inputter::state_t& state) override;

  bool visible = false;
  core::core_t* core;
};

// The core's input node: the one remembered when it serves this core, else a new one entered
// into the core's inputters.
std::shared_ptr<footer_input_t> footer_input_of(core::core_t& core);

}  // namespace velkor::Interface
