#pragma once
// The name under which a box's held type appears in the text form of a CAny.
#include <string>

#include "vlib/any.h"

namespace any::detail {

// The run-time type name of the box, cleaned the way log lines show it:
// any::detail::any_body_t<foo::bar> gives foo::bar.
std::string BoxTypeName(const any_body_t<void>& body);

// The cleaning itself, on a demangled name: "class " and "struct " tags dropped where they
// start a word, the any_body_t wrapper unwrapped, and white space before a '>' and at the end
// removed.
std::string CleanTypeName(const std::string& name);

}  // namespace any::detail
