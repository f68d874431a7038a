#pragma once
// The condition icons over a unit's head, and the emotion marks of the mark auras.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "interface/icon/patapata_images.h"

namespace velkor::Interface {

class conditions_t final : public patapata_images_t {
 public:
  conditions_t(std::weak_ptr<patapata_images_t> self, core::core_t* containers, std::weak_ptr<actor_t> actor,
               const std::vector<std::int32_t>& image_ids);

  float icon_scale(float length) override;
  std::array<float, 2> icon_offset(float scale, float height) override;
};

class manpu_t final : public patapata_images_t {
 public:
  manpu_t(std::weak_ptr<patapata_images_t> self, core::core_t* containers, std::weak_ptr<actor_t> actor,
          std::vector<std::int32_t>&& image_ids, const float& size);

  float icon_scale(float length) override;
  std::array<float, 2> icon_offset(float scale, float height) override;

  // The mark's size factor, set by its aura.
  float size;
  float unit_scale;
};

// Made through the pre-shared maker and entered into the core's containers; the list must not
// be empty.
std::shared_ptr<conditions_t> make_conditions(core::core_t& core, const std::shared_ptr<actor_t>& actor,
                                              const std::vector<std::int32_t>& image_ids);
std::shared_ptr<manpu_t> make_manpu(core::core_t& core, const std::shared_ptr<actor_t>& actor,
                                    std::vector<std::int32_t> image_ids, float size);

// Hands the mark auras the emotion-mark maker and size setter.
void install_mark_hooks();

}  // namespace velkor::Interface
