#pragma once
// Turns a motion's parts, once, into a timeline of strictly rising start times ending in an end
// marker, and fills its timing marks.
#include "puppet/implement.h"

namespace velkor::puppet {

// Does nothing to a motion already compiled. `holder` gives the lengths of holder motions.
void compile_motion(implement_t::anime_inf_t& motion, holder_motions_t* holder);

}  // namespace velkor::puppet
