#pragma once
// The title's data files: resources of the data kind ("data\", ".dat"), loose or archived.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the data resource `name` exists.
bool TitleDataFileExists(const char* name);
// The whole data resource; false when it cannot be found or read.
bool ReadTitleDataFile(const char* name, std::vector<uint8_t>* bytes);
// The text of a fixed field: up to its first zero, never beyond the field.
std::string FixedFieldText(const uint8_t* field, size_t size);
