#pragma once
// The list of advancer nodes a figure advances with its own time step right after itself.
#include <memory>
#include <vector>

#include "scene/node/advancer.h"

namespace velkor::Interface {

class actor_t;

using take_along_list_t = std::vector<std::weak_ptr<advancer::node_t>>;

// The list of the actor's figure, made on first use; null when the actor has no figure.
take_along_list_t* take_along_list(actor_t& actor);

}  // namespace velkor::Interface
