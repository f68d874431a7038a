#pragma once
// The model of a puppet figure: the X file of resource kind 20 with its material extension,
// loaded through a field map, with its flags cleared so that only the holder decides when it is
// drawn.
#include <cstdint>

class CModel;

namespace velkor::puppet {

struct load_accelerator_storage_t;

inline constexpr std::uint32_t kPuppetMeshOptions = 0x110;

// One reference for the caller, or null when the file does not load. Option 1 forces a
// duplicate of an object already loaded. With a storage, its field map is used (made on first
// use) and emptied afterwards; without one, a map of the call's own.
CModel* load_puppet_model(const char* name, std::int32_t option, std::uint32_t mesh_options,
                          load_accelerator_storage_t* storage);
// Through the live load accelerator storage, when there is one.
CModel* load_puppet_model(const char* name, std::int32_t option, std::uint32_t mesh_options);

}  // namespace velkor::puppet
