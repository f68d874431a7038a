#pragma once
// Where an image record's picture comes from: names written with the sprite folder prefix
// "..\sprite\" (any letter case) are sprite resources, every other name an interface image.
#include <string>

#include "vlib/records/fld_table_records.h"

namespace velkor::widget {

// The resource path of the record's image; the name is read within its 32 bytes.
std::string image_path(const imageinf_t& record);
// The same in a buffer of GetResourcePathA, good until this thread asks for eight more paths.
const char* image_resource_path(const imageinf_t& record);

}  // namespace velkor::widget
