#pragma once
// A model carried at an attach point of the puppet. It shows while some motion that showed it
// still holds its request and the puppet is not fully transparent; a new accessory starts hidden.
#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/implement.h"
#include "puppet/locater/locater.h"
#include "vlib/text/basic_string.h"

class CModel;

namespace velkor::puppet {

struct implement_t::accessory_t {
  accessory_t() = default;
  // Loads the model by name only when there is an attach point to carry it.
  accessory_t(std::uint32_t slot, const velkor::string_t& name, std::unique_ptr<locater_t> attach);
  ~accessory_t();
  accessory_t(const accessory_t&) = delete;
  accessory_t& operator=(const accessory_t&) = delete;

  // Puts the model at the attach point and draws it, when visible.
  void update();
  // Shows or hides the model for the puppet's alpha (0 to 255).
  void render(std::uint32_t puppet_alpha);
  // Drops the released requests at the end of the list, up to the last one still held.
  void drop_released_show_requests();

  std::uint32_t slot = 0;
  velkor::string_t name;
  std::unique_ptr<locater_t> attach;
  // One count of the model, or null when it did not load.
  CModel* model = nullptr;
  std::vector<std::weak_ptr<std::int32_t>> show_requests;
  bool visible = false;
  // Positioned and drawn since it was last hidden.
  bool drawn = false;

 private:
  void position_and_draw();
};

}  // namespace velkor::puppet
