/*
 * Moves the shared references into one shared object and leaves the caller's vector explicitly
 * empty.
 */
#include "data/sections/backuped_resource.h"

namespace velkor::data {

std::shared_ptr<btl_backuped_resource_t> make_backuped_resource(std::vector<std::shared_ptr<void>>&& resources) {
  auto backup = std::make_shared<btl_backuped_resource_t>(std::move(resources));
  resources.clear();
  return backup;
}

}  // namespace velkor::data
