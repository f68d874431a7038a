#pragma once
// Driver nodes sequence timed work: a node starts, runs as long as it likes and finishes; nodes
// queued on it start when it finishes, and joins wait until whole groups are over. A driver
// container owns the running nodes and is driven in every advancer pass through its inner part.
#include <functional>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

#include "scene/node/advancer.h"
#include "scene/node/ptr_container.h"
#include "vlib/kept_pool.h"

namespace velkor::driver {

class node_t;
class stopper_t;
namespace detail {
class container_t;
}

using predicate_t = std::function<bool(const node_t&)>;

// Nodes and their queues take their blocks from one pool of the process, which keeps the blocks
// of the nodes played for the next ones: the orders of a turn in steady state ask the heap for
// none. Never destroyed, since a node may still be held while the process ends.
struct node_pool_tag;
inline std::pmr::memory_resource* node_pool() { return kept_pool<node_pool_tag>(); }

template <class Node, class... Args>
std::shared_ptr<Node> make_node(Args&&... args) {
  return make_shared_in<Node>(node_pool(), std::forward<Args>(args)...);
}

// A token whose only use is its lifetime (weak pointers to it watch it), from the same pool.
inline std::shared_ptr<int> make_token() {
  return make_shared_in<int>(node_pool(), 0);
}

class has_push_t {
 public:
  virtual ~has_push_t() = default;
  virtual std::shared_ptr<node_t> push(std::shared_ptr<node_t>&& node) = 0;
  virtual std::shared_ptr<node_t> push(const std::shared_ptr<node_t>& node) = 0;
  virtual std::shared_ptr<node_t> join_if_stopper(const predicate_t& predicate) = 0;
  virtual std::shared_ptr<node_t> join_if(const predicate_t& predicate) = 0;
  virtual std::shared_ptr<node_t> join_all_stopper() = 0;
  virtual std::shared_ptr<node_t> join_all() = 0;
};

// Nodes that want a call on every drive of their container.
class has_on_drive_t {
 public:
  virtual ~has_on_drive_t() = default;
  virtual bool on_frame() = 0;
};

class node_t : public has_push_t,
               public velkor::noncopyable,
               public std::enable_shared_from_this<node_t> {
 public:
  node_t() = default;
  ~node_t() override;

  std::shared_ptr<node_t> push(std::shared_ptr<node_t>&& node) override;
  std::shared_ptr<node_t> push(const std::shared_ptr<node_t>& node) override;
  std::shared_ptr<node_t> join_if_stopper(const predicate_t& predicate) override;
  std::shared_ptr<node_t> join_if(const predicate_t& predicate) override;
  std::shared_ptr<node_t> join_all_stopper() override;
  std::shared_ptr<node_t> join_all() override;
  virtual void on_drive();
  virtual void on_finish();

  // Finishes the node: on_finish, then the queued nodes start.
  void finish();

  std::weak_ptr<detail::container_t> container;
  std::pmr::vector<std::shared_ptr<node_t>> waiting{node_pool()};
  bool started = false;
  bool finished = false;

 private:
  friend class detail::container_t;
  friend class dummy_t;
  friend class stopper_t;

  void start(detail::container_t& into);
  void finish_steps(bool run_hooks_now);
};

// Finishes on its first drive.
class dummy_t : public node_t, public has_on_drive_t {
 public:
  bool on_frame() override;
};

// Finishes once every watched object has been destroyed.
class stopper_t : public node_t, public has_on_drive_t {
 public:
  stopper_t() = default;
  explicit stopper_t(std::vector<std::weak_ptr<void>> objects)
      : watched(std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end()), node_pool()) {}
  explicit stopper_t(std::weak_ptr<void> object) { watched.push_back(std::move(object)); }

  void on_drive() override;
  bool on_frame() override;

  std::pmr::vector<std::weak_ptr<void>> watched{node_pool()};

 private:
  bool check();
};

class container_t;

namespace detail {

class container_t : public advancer::node_t, public std::enable_shared_from_this<container_t> {
 public:
  container_t() = default;

  void advance(const inputter::state_t& state) override;
  std::shared_ptr<driver::node_t> push(const std::shared_ptr<driver::node_t>& node);
  bool is_done();

  // Null once the public container is gone: the drive then does nothing.
  driver::container_t* owner = nullptr;
  ptr_container::container_t<driver::node_t, none_key, std::shared_ptr<driver::node_t>> nodes;
  ptr_container::container_t<has_on_drive_t, none_key, std::weak_ptr<has_on_drive_t>> hooks;
  bool done_pending = false;
};

}  // namespace detail

class container_t : public has_push_t, public velkor::noncopyable {
 public:
  // Creates the inner part and inserts it into `advancers` at `priority`.
  container_t(advancer::container_t& advancers, int32_t priority);
  ~container_t() override;

  std::shared_ptr<node_t> push(std::shared_ptr<node_t>&& node) override;
  std::shared_ptr<node_t> push(const std::shared_ptr<node_t>& node) override;
  std::shared_ptr<node_t> join_if_stopper(const predicate_t& predicate) override;
  std::shared_ptr<node_t> join_if(const predicate_t& predicate) override;
  std::shared_ptr<node_t> join_all_stopper() override;
  std::shared_ptr<node_t> join_all() override;

  // Advances the inner part by dt with a running, focused frame state; true while not done.
  bool drive(double dt);

  std::function<void()> on_done;
  std::shared_ptr<detail::container_t> inner;
  detail::container_t* inner_ptr = nullptr;
};

}  // namespace velkor::driver
