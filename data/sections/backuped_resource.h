#pragma once
// The battle's loaded models, effects and puppets kept alive across a rebuild of the battle
// system: the scripts hold them as one userdata (the global "btl_backuped_resource") until
// they drop it and the collector releases every reference.
#include <memory>
#include <vector>

#include "lua/full_userdata.h"

struct btl_backuped_resource_t : velkor::lua::full_userdata_t {
  explicit btl_backuped_resource_t(std::vector<std::shared_ptr<void>>&& held) : resources(std::move(held)) {}
  // No methods for scripts.
  void fill_methods(lua_State*, int, int, int) override {}

  std::vector<std::shared_ptr<void>> resources;
};

namespace velkor::data {

// The vector is moved in and left empty.
std::shared_ptr<btl_backuped_resource_t> make_backuped_resource(std::vector<std::shared_ptr<void>>&& resources);

}  // namespace velkor::data
