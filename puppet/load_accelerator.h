#pragma once
// What the battle keeps while it lives so that the model holders' loads share their working
// state; one live instance at most, reached through a process-wide weak reference.
#include <memory>

class CFieldMap;

namespace velkor::puppet {

struct load_accelerator_storage_t {
  load_accelerator_storage_t() = default;
  ~load_accelerator_storage_t();
  load_accelerator_storage_t(const load_accelerator_storage_t&) = delete;
  load_accelerator_storage_t& operator=(const load_accelerator_storage_t&) = delete;

  // Set by a model holder while it loads through the storage.
  bool used = false;
  // The field map every model holder's load goes through, made by the first; one reference.
  CFieldMap* map = nullptr;
};

// The live storage, or none.
std::shared_ptr<load_accelerator_storage_t> get_load_accelerator();
// The live storage, made and published when there is none.
std::shared_ptr<load_accelerator_storage_t> acquire_load_accelerator();

}  // namespace velkor::puppet
