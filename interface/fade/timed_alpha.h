#pragma once
// A unit dimmed for a while: its own opacity factor ramps from 1 to the target, stays, and
// ramps back to 1 by the end of the total time, then leaves the figure.
namespace velkor::Interface {

class actor_t;

void time_alpha(actor_t& actor, double target, double total, double ramp_in, double ramp_out);

}  // namespace velkor::Interface
