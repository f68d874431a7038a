#pragma once
// The camp nodes: every screen object of the camp the player can focus. A node knows its camp
// system and the path from the root menu down to itself, and joins the core's owner and life
// lists the first time its menu opens, which keeps the camp running.
#include <list>
#include <memory>

#include "scene/core/core.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::data {
class io_t;
}

namespace velkor::camp {

class system_t;
class facilitator_t;

namespace detail {

// Counts the live camp nodes; the last one gone holds input back for a moment.
class node_t {
 public:
  explicit node_t(system_t* system);
  virtual ~node_t();
  node_t(const node_t&) = delete;
  node_t& operator=(const node_t&) = delete;

  static int live_count;

  system_t* system;
  // The system seen as its core: nodes outlive the camp part of the system while the core is
  // being destroyed.
  core::core_t* core;
};

}  // namespace detail

class node_t : public detail::node_t,
               public suicider::node_t,
               public pre_shared::enable_pre_shared_from_this<node_t> {
 public:
  using path_t = std::list<std::weak_ptr<node_t>>;

  // The path is the parent's without its dead entries, then this node.
  node_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);
  ~node_t() override = default;

  virtual void attach(bool first);
  virtual bool answers_yes() { return true; }
  virtual void refresh() {}
  virtual void reannounce_cursor() {}

  // The nearest live entry of the path, searched from its end.
  std::shared_ptr<node_t> nearest_alive() const;

  path_t path;
  bool attached = false;
  int closing_depth = 0;
  data::io_t* io;
  facilitator_t* facility;
};

// Mixed into nodes and viewers that follow the controlled character.
class on_switch_player_t {
 public:
  virtual ~on_switch_player_t() = default;
  virtual void on_switch_player(int value) = 0;
  virtual bool answers_yes() { return true; }
};

}  // namespace velkor::camp
