#pragma once
// What the battle keeps while it lives so that the model holders' loads share their working
// state; one live instance at most, reached through a process-wide weak reference.
#include <memory>

namespace velkor::puppet {

struct load_accelerator_storage_t {
  // Set by a model holder while it loads through the storage.
  bool used = false;
};

// The live storage, or none.
std::shared_ptr<load_accelerator_storage_t> get_load_accelerator();
// The live storage, made and published when there is none.
std::shared_ptr<load_accelerator_storage_t> acquire_load_accelerator();

}  // namespace velkor::puppet
