#pragma once
// Record-table files ("FLD1": size, record size and count, then the records) written by tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The four little-endian bytes of a word.
std::string U32(uint32_t value);

std::string FldFile(const void* records, size_t record_size, size_t count);

template <class Record>
std::string FldFile(const std::vector<Record>& records) {
  return FldFile(records.data(), sizeof(Record), records.size());
}

}  // namespace test_support
