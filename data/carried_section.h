#pragma once
// A save section whose contents this build does not read yet: it keeps the saved bytes and
// writes them back unchanged, and a new game leaves it empty (saved as an empty payload, which
// loads as the cleared section).
#include <cstdint>
#include <vector>

namespace velkor::data {

class carried_section_t {
 public:
  const std::vector<std::uint8_t>& encoded() {
    stored_valid_ = true;
    return stored_;
  }
  void set_stored(const std::uint8_t* first, const std::uint8_t* last) {
    stored_.assign(first, last);
    stored_valid_ = true;
  }
  void clear() {
    stored_.clear();
    stored_valid_ = false;
  }
  bool stored_valid() const { return stored_valid_; }
  const std::vector<std::uint8_t>& stored() const { return stored_; }

 private:
  std::vector<std::uint8_t> stored_;
  bool stored_valid_ = false;
};

}  // namespace velkor::data
