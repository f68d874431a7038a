#pragma once
// The puppet loader's shared cache, kept by whoever wants loaded figures to stay fast to load.
#include <memory>
#include <vector>

namespace velkor::Interface {

// Appends a handle on the loader's cache, made when none lives.
void keep_puppet_load_cache(std::vector<std::shared_ptr<void>>& keep);

}  // namespace velkor::Interface
