/*
 * Reads binary X file data objects defensively. A reader locks its object on construction, and one
 * offset moves forward through the locked bytes, so members must be read in the order they are
 * stored. The typed reads funnel into Take, which copies and advances, while String scans the
 * bytes itself. Failures return false through LogBadData, letting a caller log and bail out in one
 * statement.
 */
#include "platform/gfx/mesh_load/xfile_data_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gfx_mesh_load {

bool LogBadData(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "X file load: %s\n", text);
  return false;
}

std::string DataName(ID3DXFileData* data) {
  // The first call asks only for the size, the second fills a buffer of that size. Cutting at the
  // first zero byte drops a counted terminator: "Box" reported as 4 bytes ends as 3 characters.
  size_t size = 0;
  if (FAILED(data->GetName(nullptr, &size)) || size == 0) return {};
  std::string name(size, '\0');
  if (FAILED(data->GetName(name.data(), &size))) return {};
  name.resize(std::strlen(name.c_str()));
  return name;
}

GUID DataType(ID3DXFileData* data) {
  GUID type{};
  if (FAILED(data->GetType(&type))) return GUID{};
  return type;
}

bool ChildrenOf(ID3DXFileData* data, const char* what, std::vector<ComPtr<ID3DXFileData>>& children) {
  size_t count = 0;
  if (FAILED(data->GetChildren(&count))) return LogBadData("%s: its children cannot be counted", what);
  // Earlier contents are dropped only once the count is known; a child that fails later leaves
  // those before it in the list.
  children.clear();
  for (size_t i = 0; i < count; ++i) {
    ComPtr<ID3DXFileData> child;
    if (FAILED(data->GetChild(i, child.put()))) return LogBadData("%s: child %zu cannot be read", what, i);
    children.push_back(std::move(child));
  }
  return true;
}

XDataReader::XDataReader(ID3DXFileData* data, const char* what) : data_(data), what_(what) {
  const void* bytes = nullptr;
  if (SUCCEEDED(data_->Lock(&size_, &bytes))) {
    bytes_ = static_cast<const uint8_t*>(bytes);
  } else {
    // With size 0 a read of one byte or more fails its bounds check, and the null pointer keeps
    // the destructor from unlocking what was never locked.
    data_ = nullptr;
    size_ = 0;
  }
}

XDataReader::~XDataReader() {
  if (data_) data_->Unlock();
}

bool XDataReader::Take(void* out, size_t bytes, const char* field) {
  // Comparing with what is left, not adding to the offset, cannot overflow. A failed read leaves
  // the offset where it was.
  if (bytes > Left())
    return LogBadData("%s: %s needs %zu bytes at offset %zu of %zu", what_, field, bytes, at_, size_);
  std::memcpy(out, bytes_ + at_, bytes);
  at_ += bytes;
  return true;
}

bool XDataReader::Dword(uint32_t& value, const char* field) { return Take(&value, 4, field); }
bool XDataReader::Word(uint16_t& value, const char* field) { return Take(&value, 2, field); }

bool XDataReader::Floats(float* values, size_t count, const char* field) {
  // Dividing here keeps count * 4 below from wrapping for a huge count. With 10 bytes left, 2
  // floats pass and 3 fail.
  if (count > Left() / 4)
    return LogBadData("%s: %s needs %zu floats at offset %zu of %zu bytes", what_, field, count, at_, size_);
  return Take(values, count * 4, field);
}

bool XDataReader::String(std::string& value, const char* field) {
  const void* end = Left() ? std::memchr(bytes_ + at_, '\0', Left()) : nullptr;
  if (!end) return LogBadData("%s: %s at offset %zu of %zu has no end", what_, field, at_, size_);
  const size_t length = static_cast<const uint8_t*>(end) - (bytes_ + at_);
  value.assign(reinterpret_cast<const char*>(bytes_ + at_), length);
  // Steps over the terminator too: "ab" at offset 4 has length 2, so the next read starts at 7.
  at_ += length + 1;
  return true;
}

bool XDataReader::Count(uint32_t& count, size_t itemBytes, const char* field) {
  if (!Dword(count, field)) return false;
  // An item size of 0 skips the check and avoids dividing by zero. With 20 bytes left and 8-byte
  // items, 2 passes and 3 fails.
  if (itemBytes && count > Left() / itemBytes)
    return LogBadData("%s: %s %u needs %zu bytes each, %zu left", what_, field, count, itemBytes, Left());
  return true;
}

}  // namespace gfx_mesh_load
