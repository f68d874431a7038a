#pragma once
// The face records of the puppet table (".f"): the material whose texture the faces replace and
// one slot per face, holding an image name, an animation of images, or nothing.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "puppet/implement.h"
#include "vlib/text/basic_string.h"

namespace velkor::puppet {

struct implement_t::face_frame_t {
  double duration = 0.0;       // seconds
  std::int32_t image = -1;     // index into the animation's image names
};

struct implement_t::face_animation_t {
  std::vector<velkor::string_t> images;
  std::vector<face_frame_t> frames;
};

struct implement_t::face_table_t {
  // An image name is a slot of kind 1; an animation or nothing, of kind 0.
  using slot_t = std::variant<std::monostate, velkor::string_t, std::unique_ptr<face_animation_t>>;

  std::vector<slot_t> slots;
  velkor::string_t material;
};

}  // namespace velkor::puppet
