#pragma once
// Joins: a stopper queued on every leaf of the considered chains (the nodes nothing is queued
// on), or a dummy when there is no leaf.
#include <memory>

#include "scene/driver/driver.h"

namespace velkor::driver {

// `predicate` null joins every leaf; with `want_stopper` an empty join still returns a stopper.
std::shared_ptr<node_t> join_from_node(node_t& start, const predicate_t* predicate, bool want_stopper);
std::shared_ptr<node_t> join_running(container_t& container, const predicate_t* predicate,
                                     bool want_stopper);

}  // namespace velkor::driver
