#pragma once
// Small self-removing advancer nodes that keep objects alive: for a fixed time (unsell_t), while
// a watched object lives (watcher_1_t), or while a holder object says something is left
// (take_along).
#include <memory>
#include <memory_resource>
#include <vector>

#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::general {

namespace detail {

// The held lists' blocks, kept for the holders that come after. Never destroyed, since a holder
// may still be held while the process ends.
std::pmr::memory_resource* holder_pool();

class base_holder_t : public advancer::node_t, public suicider::node_t {};

class holder_t : public base_holder_t {
 public:
  std::pmr::vector<std::shared_ptr<void>> held{holder_pool()};

 protected:
  // Releases the held objects in order, then removes the holder.
  void release_and_leave();
};

}  // namespace detail

class unsell_t : public detail::holder_t {
 public:
  explicit unsell_t(double seconds) : remaining(seconds) {}
  void advance(const inputter::state_t& state) override;

  double remaining;
};

class watcher_1_t : public detail::holder_t {
 public:
  explicit watcher_1_t(std::weak_ptr<void> watched) : watched(std::move(watched)) {}
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<void> watched;
};

}  // namespace velkor::general

namespace velkor::core::TAKE_ALONG_HOLDER {

class holder_i {
 public:
  virtual ~holder_i() = default;
  virtual bool empty() = 0;  // nothing is left to keep
  virtual void prune() = 0;  // drop what no longer needs keeping
};

class implement_i {
 public:
  virtual ~implement_i() = default;
  virtual bool alive() = 0;
};

class implement_t : public implement_i, public advancer::node_t, public suicider::node_t {
 public:
  explicit implement_t(std::shared_ptr<holder_i> holder) : holder(std::move(holder)) {}

  void advance(const inputter::state_t& state) override;
  // Attached to an owner list: it has not removed itself and the core has not cleared it.
  bool alive() override;

  std::shared_ptr<holder_i> holder;
};

}  // namespace velkor::core::TAKE_ALONG_HOLDER

namespace velkor::core {

// Runs `holder` in the core's advancer pass until it is empty.
std::shared_ptr<TAKE_ALONG_HOLDER::implement_i> take_along(core_t& core,
                                                           std::shared_ptr<TAKE_ALONG_HOLDER::holder_i> holder);

}  // namespace velkor::core
