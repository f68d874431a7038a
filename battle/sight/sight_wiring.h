#pragma once
// Installs the sight code into the rules' hooks and the top node's turn logic.

namespace velkor::driver {
class has_push_t;
}

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::sight {

void install_sight();

// What the player sees now, for an object added during play: in a room the room's reveal (the
// player's known traps stay for the next step), elsewhere the vision's reach; the changes go
// straight onto the driver, each beside the others.
void queue_visibility_marks(system_t& system, driver::has_push_t& driver);

}  // namespace velkor::battle::sight
