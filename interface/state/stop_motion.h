#pragma once
// Ends the motion a unit's figure plays directly, so that its standing motions take over.
namespace velkor::Interface {

class actor_t;

// A figure that shows no direct motion is left alone.
void stop_motion(actor_t& actor);

}  // namespace velkor::Interface
