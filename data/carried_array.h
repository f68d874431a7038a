#pragma once
// A saved member that the block writes in place as an array (not as binary) and that this build
// does not read yet: the array as loaded, written back in place by the next save.
#include <cstdint>
#include <vector>

class packed_node_t;

namespace velkor {
class tree_writer_t;
}

namespace velkor::data {

class carried_array_t {
 public:
  // Copies the array's values; scalars keep their exact encodings (shared strings become
  // inline strings, since the block is written without a string table).
  void assign(const packed_node_t& array);
  // Writes the array as the next value of `parent`.
  void write(tree_writer_t& parent) const;
  // A stand-alone array: its header, its values and its close.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_ = {0x08, 0x80};
};

}  // namespace velkor::data
