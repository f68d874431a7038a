#pragma once
// The figure path of a model record: its folder and name, upper-cased.
#include "vlib/text/basic_string.h"

namespace velkor::Interface {

struct actorinf_t;

// "OBJ\<name>" when the first figure parameter is below 0, else "ENEMY\<name>". A name with ".."
// parts is resolved lexically; one that would leave the data folder gives the empty string and
// one log line.
velkor::string_t actor_path(const actorinf_t& record);

}  // namespace velkor::Interface
