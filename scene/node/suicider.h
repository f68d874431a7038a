#pragma once
// Self-removing nodes: an owner list holds its nodes alive and each node knows its list, so it
// can remove itself at any point of a frame. Releasing the last owner makes the node expire in
// every pass container at once.
#include <memory>
#include <type_traits>
#include <vector>

#include "vlib/noncopyable.h"

namespace velkor::suicider {

class owner_list_t;

// Implemented beside node_t by classes that react to their removal: by_owner is false when the
// node removed itself, true when its owner list was cleared.
class has_on_suicide {
 public:
  virtual void on_suicide(bool by_owner) = 0;

 protected:
  ~has_on_suicide() = default;
};

class node_t : public velkor::noncopyable {
 public:
  node_t() = default;
  virtual ~node_t() = default;

  // Takes the node out of its list and returns the reference the list held. Needs an owner.
  std::shared_ptr<node_t> detach();
  // False without an owner; otherwise detaches, tells on_suicide(false) and drops the list's
  // reference (destroying the node unless another reference holds it).
  bool suicide();

  owner_list_t* owner = nullptr;
};

class owner_list_t : public velkor::noncopyable {
 public:
  owner_list_t() = default;
  ~owner_list_t() { clear(); }

  template <class T>
  void attach(const std::shared_ptr<T>& object) {
    if (!object) return;
    attach_node(std::shared_ptr<node_t>(object, static_cast<node_t*>(object.get())));
  }
  void attach_node(std::shared_ptr<node_t> node);
  // Removes every node from the back, telling each on_suicide(true); nodes attached meanwhile
  // are cleared too.
  void clear();

  bool empty() const { return nodes.empty(); }
  size_t size() const { return nodes.size(); }

  std::vector<std::shared_ptr<node_t>> nodes;
};

}  // namespace velkor::suicider
