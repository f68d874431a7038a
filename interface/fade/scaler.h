#pragma once
// The actor's display scale toward a target: at once, or over a time by a timer that ends
// itself. A NaN target keeps the current one (it would leave the figure at a NaN scale).
namespace velkor::Interface {

class actor_t;

void scale(actor_t& actor, float target, double duration);

}  // namespace velkor::Interface
