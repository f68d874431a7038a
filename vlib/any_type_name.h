#pragma once
// The name under which a box's held type appears in the text form of a CAny.
#include <string>

#include "vlib/any.h"

namespace any::detail {

// The run-time type name of the box, cleaned the way log lines show it:
// any::detail::any_body_t<foo::bar> gives foo::bar.
std::string BoxTypeName(const any_body_t<void>& body);

}  // namespace any::detail
