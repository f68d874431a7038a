/*
 * Finds title data resources by name, loads them whole into a byte vector and cuts text out of
 * fixed-size fields.
 */
#include "script/title/title_data_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

bool TitleDataFileExists(const char* name) {
  const char* path = GetResourcePathA(4, name);
  if (!path) return false;
  FileFindDataA found{};
  return FindFileInfo(path, &found, nullptr);
}

bool ReadTitleDataFile(const char* name, std::vector<uint8_t>* bytes) {
  const char* path = GetResourcePathA(4, name);
  if (!path) return false;
  uint32_t size = 0;
  void* data = LoadWholeFile(path, &size, 0);
  if (!data) return false;
  // The loaded buffer belongs to the caller; the holder frees it even if the copy below throws. On
  // the failures above, bytes is left untouched.
  std::unique_ptr<void, decltype(&std::free)> held(data, &std::free);
  const auto* begin = static_cast<const uint8_t*>(data);
  bytes->assign(begin, begin + size);
  return true;
}

// Without a zero the whole field is the text, so no terminator is required: the bytes A, B, 0, C
// give "AB".
std::string FixedFieldText(const uint8_t* field, size_t size) {
  const void* end = std::memchr(field, 0, size);
  const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - field) : size;
  return std::string(reinterpret_cast<const char*>(field), length);
}
