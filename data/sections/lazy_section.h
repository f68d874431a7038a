#pragma once
// A save section: the bytes it was loaded from (or last saved as) and a live container that is
// decoded from them on first access. A section that nobody changed is saved as the very bytes
// it was loaded from.
//
// Codec: static void clear(Container&)                         the new-game contents
//        static void decode(Container&, const packed_node_t&)  fills from a parsed root
//        static std::vector<uint8_t> encode(const Container&)  the stored form
// A codec of a section saved often may add
//        static void encode_into(const Container&, std::vector<uint8_t>& out)
// which replaces `out` with the stored form, so the section's bytes keep their storage.
#include <cstdint>
#include <vector>

#include "vlib/tree/packed_value.h"

namespace velkor::data {

template <class Container, class Codec>
class lazy_section_t {
 public:
  using container_type = Container;

  // The container, decoded from the stored bytes on first access after start, load or clear.
  Container& get() {
    if (!decoded_) {
      Codec::clear(container_);
      if (stored_valid_ && !stored_.empty()) {
        const std::uint8_t* position = stored_.data();
        const packed_node_t root =
            packed_node_t::read(position, stored_.data() + stored_.size(), false);
        Codec::decode(container_, root);
      }
      decoded_ = true;
    }
    return container_;
  }

  // get() for a change: the next save encodes the container again.
  Container& modify() {
    Container& container = get();
    stored_valid_ = false;
    return container;
  }

  // The stored bytes, re-encoded first when the container changed since.
  const std::vector<std::uint8_t>& encoded() {
    if (!stored_valid_) {
      if constexpr (requires(std::vector<std::uint8_t>& out) { Codec::encode_into(container_, out); }) {
        Codec::encode_into(get(), stored_);
      } else {
        stored_ = Codec::encode(get());
      }
      stored_valid_ = true;
    }
    return stored_;
  }

  // Takes saved bytes; the next access decodes them.
  void set_stored(const std::uint8_t* first, const std::uint8_t* last) {
    stored_.assign(first, last);
    stored_valid_ = true;
    decoded_ = false;
  }

  // The new-game contents, to be encoded at the next save.
  void clear() {
    Codec::clear(container_);
    decoded_ = true;
    stored_valid_ = false;
  }

  // For writers that change the container after get() themselves.
  void mark_changed() { stored_valid_ = false; }

  bool decoded() const { return decoded_; }
  bool stored_valid() const { return stored_valid_; }
  const std::vector<std::uint8_t>& stored() const { return stored_; }

 private:
  Container container_{};
  bool decoded_ = false;
  std::vector<std::uint8_t> stored_;
  bool stored_valid_ = false;
};

// Copies saved bytes into a section: the slice becomes current and the section not decoded.
template <class Section>
void load_section_slice(Section& section, const std::uint8_t* first, const std::uint8_t* last) {
  section.set_stored(first, last);
}

}  // namespace velkor::data
