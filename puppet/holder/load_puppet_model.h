#pragma once
// The model of a puppet figure: the X file of resource kind 20, with its flags cleared so that
// only the holder decides when it is drawn.
#include <cstdint>

class CModel;

namespace velkor::puppet {

inline constexpr std::uint32_t kPuppetMeshOptions = 0x110;

// One reference for the caller, or null when the file does not load. Option 1 forces a
// duplicate of an object already loaded.
CModel* load_puppet_model(const char* name, std::int32_t option, std::uint32_t mesh_options);

}  // namespace velkor::puppet
