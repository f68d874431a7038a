#pragma once
// The pass callback a model holder installs on its model, with the puppet as its user data.
#include <cstdint>

class CModel;

namespace velkor::puppet {

int model_draw_callback(CModel* model, int phase, std::int32_t draw_group, std::int32_t sub_layer,
                        std::uint32_t pass_mask, void* pass_context, void* puppet);

}  // namespace velkor::puppet
