/*
 * Supplies the file handling under the record tables: script keys, bounded reads of an image in
 * memory, the matching append functions, and loading and saving the image as a whole. RecordReader
 * checks the bytes left before it moves, so a read that fails leaves its position unchanged. The
 * layout of the fields in an image is up to the callers.
 */
#include "script/records/record_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "vlib/text/cp932_case.h"
#include "vlib/text/cp932_file_part.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/safe_save.h"

std::string ScriptRecordKey(const char* script_path) {
  std::string title = FilePartCp932(script_path ? script_path : "");
  // Only the last extension goes: "a.b.txt" gives "a.b". A null path gives an empty key.
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.resize(dot);
  return title;
}

bool SameScriptRecordKey(const std::string& a, const std::string& b) { return SameIgnoringCaseCp932(a, b); }

bool RecordReader::U32(uint32_t* value) {
  if (left_ < 4) return false;
  *value = data_[0] | (data_[1] << 8) | (data_[2] << 16) | (static_cast<uint32_t>(data_[3]) << 24);
  data_ += 4;
  left_ -= 4;
  return true;
}

bool RecordReader::Name(std::string* name) {
  const void* zero = std::memchr(data_, 0, left_);
  if (!zero) return false;
  const size_t length = static_cast<const uint8_t*>(zero) - data_;
  name->assign(reinterpret_cast<const char*>(data_), length);
  // The extra byte is the zero that ends the name; an empty name is valid and takes just that
  // byte.
  data_ += length + 1;
  left_ -= length + 1;
  return true;
}

bool RecordReader::Bytes(size_t count, std::vector<uint8_t>* out) {
  if (count > left_) return false;
  out->assign(data_, data_ + count);
  data_ += count;
  left_ -= count;
  return true;
}

void AppendU32(std::vector<uint8_t>& image, uint32_t value) {
  // Lowest byte first, as U32 reads it: 0x01020304 is stored as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) image.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendName(std::vector<uint8_t>& image, const std::string& name) {
  image.insert(image.end(), name.begin(), name.end());
  image.push_back(0);
}

bool ReadRecordFile(const wchar_t* path, std::vector<uint8_t>* image, bool* exists) {
  image->clear();
  FileFindData found{};
  *exists = path && FindFileInfoW(path, &found, nullptr);
  // A missing file is a success with an empty image; false is kept for a file that was found but
  // did not load.
  if (!*exists) return true;
  uint32_t size = 0;
  void* data = LoadWholeFile(path, &size, 0);
  if (!data) return false;
  // Frees the loaded buffer on every way out, also when the copy into the image throws.
  std::unique_ptr<void, decltype(&std::free)> held(data, &std::free);
  image->assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  return true;
}

bool WriteRecordFile(const wchar_t* path, const std::vector<uint8_t>& image) {
  return SaveFile(path, StandardWriter(image.data(), static_cast<uint32_t>(image.size())), false);
}

std::wstring RecordFilePath(int number) {
  const wchar_t* path = GetResourcePathW(1, number);
  return path ? path : L"";
}
