#pragma once
// Game modes built on a core become processes through these templates: a small owner object
// starts a body process that holds the mode's system and forwards update, draw and window
// messages to its core. The immediate variant (the camp) runs at once; the stepping variant (the
// battle) starts inactive and invisible below the scenario player and runs only through step().
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scene/core/core.h"
#include "vlib/noncopyable.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"

namespace velkor::process {
namespace common {

class process_t : public velkor::noncopyable {
 public:
  class body_t;

  explicit process_t(const char* name) : name(name) {}
  virtual ~process_t() { release_body(); }
  // Called when the body's core reports the end of the mode; the result is the body's draw's.
  virtual bool on_body_done() = 0;

  // Drops the owner's reference; the body is deleted when its count reaches 0.
  void release_body();

  const char* name;
  body_t* body = nullptr;
};

class process_t::body_t : public CProcess {
 public:
  body_t(process_t* owner, const char* name, std::shared_ptr<core::core_t> system)
      : CProcess(name), owner(owner), system(std::move(system)), core(this->system.get()) {
    owner->body = this;
  }
  ~body_t() override {
    if (owner != nullptr && owner->body == this) owner->body = nullptr;
    system.reset();
  }

  bool update(double dt) override {
    core->advance_step(this, held, dt);
    return true;
  }
  bool draw() override {
    if (core->draw_step(this)) return true;
    return owner->on_body_done();
  }
  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    return core->on_message(window, message, wparam, lparam);
  }

  process_t* owner;
  std::shared_ptr<core::core_t> system;
  core::core_t* core;
  int32_t state_words[2] = {0, 0};
  bool held = false;
};

inline void process_t::release_body() {
  body_t* released = body;
  if (released == nullptr) return;
  body = nullptr;
  if (--released->refCount == 0) delete released;
}

template <class System, class Variant>
class process_ex : public Variant {
 public:
  using factory_t = std::function<std::shared_ptr<System>()>;
  using Variant::Variant;
};

}  // namespace common

namespace immediate {

namespace detail {
class process_t : public common::process_t {
 public:
  using common::process_t::process_t;
  bool on_body_done() override {
    release_body();
    return false;
  }
};
}  // namespace detail

template <class System>
class process_t : public common::process_ex<System, detail::process_t> {
 public:
  explicit process_t(const char* name) : common::process_ex<System, detail::process_t>(name) {}

  // -1 when a body exists; otherwise makes the system and an active, visible body.
  int start(const std::function<std::shared_ptr<System>()>& factory) {
    if (this->body != nullptr) return -1;
    auto* body = new common::process_t::body_t(this, this->name, factory());
    body->active = 1;
    body->visible = 1;
    body->state_words[0] = 1;
    return 1;
  }
};

}  // namespace immediate

namespace stepping {

namespace detail {
class process_t : public common::process_t {
 public:
  using common::process_t::process_t;
  bool on_body_done() override {
    step();
    return true;
  }

  // With the body on top: the "Script" processes right below it go above it (in their order);
  // a pending step then clears the body's state and calls the system's step operation.
  void step();

  uint8_t stepPending = 0;
  // Set by the first run of any body and kept for the program's life, so that a later body is
  // started by its owner rather than by its first run.
  uint8_t run_started = 0;
  std::function<void()> on_step;  // the system's step operation
};

inline void process_t::step() {
  if (body == nullptr || GetTopProcess() != body) return;
  ProcessStackType& stack = ProcessStack();
  auto top = stack.end() - 1;
  auto first_script = top;
  while (first_script != stack.begin()) {
    CProcess* below = *(first_script - 1);
    if (below != nullptr && !below->is_named("Script")) break;
    --first_script;
  }
  // [first_script, top) holds the scripts (and skipped nulls); the body goes below them.
  std::rotate(first_script, top, stack.end());
  if (stepPending != 0) {
    stepPending = 0;
    body->state_words[0] = 0;
    body->state_words[1] = 0;
    body->active = 0;
    if (on_step) on_step();
  }
}
}  // namespace detail

template <class System>
class process_t : public common::process_ex<System, detail::process_t> {
 public:
  explicit process_t(const char* name) : common::process_ex<System, detail::process_t>(name) {}

  // -1 when a body exists; otherwise an inactive, invisible body below the scenario player.
  int start(const std::function<std::shared_ptr<System>()>& factory) {
    if (this->body != nullptr) return -1;
    std::shared_ptr<System> system = factory();
    System* raw = system.get();
    auto* body = new common::process_t::body_t(this, this->name, std::move(system));
    body->active = 0;
    body->visible = 0;
    stepping_core = raw;
    this->on_step = [raw] {
      if (raw != nullptr) raw->on_stepped();
    };
    this->step();
    return 1;
  }

  System* stepping_core = nullptr;
};

}  // namespace stepping
}  // namespace velkor::process
