/*
 * Publishes one shared storage through a weak reference, so it lives exactly as long as somebody
 * holds it.
 */
#include "puppet/load_accelerator.h"

#include "model/field/field_map.h"

namespace velkor::puppet {
namespace {

std::weak_ptr<load_accelerator_storage_t>& live_storage() {
  static std::weak_ptr<load_accelerator_storage_t> storage;
  return storage;
}

}  // namespace

load_accelerator_storage_t::~load_accelerator_storage_t() {
  if (map != nullptr) map->Release();
}

std::shared_ptr<load_accelerator_storage_t> get_load_accelerator() { return live_storage().lock(); }

// The caller must keep the result: the static reference owns nothing, and once the last holder
// lets go, the next call makes a fresh storage.
std::shared_ptr<load_accelerator_storage_t> acquire_load_accelerator() {
  std::shared_ptr<load_accelerator_storage_t> storage = get_load_accelerator();
  if (!storage) {
    storage = std::make_shared<load_accelerator_storage_t>();
    live_storage() = storage;
  }
  return storage;
}

}  // namespace velkor::puppet
