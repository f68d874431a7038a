#pragma once
// A key's <value> element, shaped by what its tag holds.
#include <tinyxml2.h>

#include "tools/articulated_writer/articulated_description.h"
#include "tools/articulated_writer/attribute_tags.h"

namespace articulated_writer {

void AddKeyValue(tinyxml2::XMLElement* key, KeyValueKind kind, const KeyValue& value);

}  // namespace articulated_writer
