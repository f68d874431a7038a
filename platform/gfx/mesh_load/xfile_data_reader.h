#pragma once
// The locked bytes of one data object read member by member. Every read is checked against the
// bytes left; a count is checked against the bytes its items need before anyone allocates for
// it. A failed read logs one line naming the object and the bad number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/xfile/xfile.h"

namespace gfx_mesh_load {

// One "X file load: ..." line on the error stream; always false.
bool LogBadData(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The object's name ("" when it has none or it cannot be read).
std::string DataName(ID3DXFileData* data);
GUID DataType(ID3DXFileData* data);
// Every child of `data` (references included), or false (logged) when one cannot be had.
bool ChildrenOf(ID3DXFileData* data, const char* what, std::vector<ComPtr<ID3DXFileData>>& children);

class XDataReader {
 public:
  // Locks `data` for the reader's life; `what` names the object in log lines.
  XDataReader(ID3DXFileData* data, const char* what);
  ~XDataReader();
  XDataReader(const XDataReader&) = delete;
  XDataReader& operator=(const XDataReader&) = delete;

  bool Dword(uint32_t& value, const char* field);
  bool Word(uint16_t& value, const char* field);
  bool Floats(float* values, size_t count, const char* field);
  bool String(std::string& value, const char* field);
  // A count whose items take at least `itemBytes` each of what is left.
  bool Count(uint32_t& count, size_t itemBytes, const char* field);
  size_t Left() const { return size_ - at_; }
  const char* What() const { return what_; }

 private:
  bool Take(void* out, size_t bytes, const char* field);

  ID3DXFileData* data_;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
  const char* what_;
};

}  // namespace gfx_mesh_load
