#pragma once
// Fields of the fixed-size data records read by byte offset, as the rules name them.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velkor::battle::logic {

template <class Record>
std::int32_t int_at(const Record* record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}
template <class Record>
float float_at(const Record* record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}
template <class Record>
std::uint8_t byte_at(const Record* record, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(record)[offset];
}

}  // namespace velkor::battle::logic
