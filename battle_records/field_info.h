#pragma once
// Field-information records of the stage fields ("btField") by model path, with the record of
// empty name as the default, and the folder-and-file form of a model path used as their key.
#include <string>
#include <string_view>

#include "vlib/text/basic_string.h"
#include "vlib/records/fld_table_records.h"

namespace velkor {

// The model path as "folder\file" (the folder's trailing backslash removed); a path without a
// folder part stands for both. At most 32767 bytes.
std::string split_model_path(std::string_view path);

}  // namespace velkor

namespace velkor::stratum {

// split_model_path of the path; the empty (null) string for an empty result.
basic_string_t<char> normalize_model_path(const char* path);

// A copy of the record of that name (any letter case); a NaN value takes the default record's.
// Null, empty, unknown and over-long names give the default record.
fieldinf_t find_field_info(const char* name);

// The record whose name is empty, or an all-zero record while the table has none.
const fieldinf_t& default_field_info();

}  // namespace velkor::stratum
