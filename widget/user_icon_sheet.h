#pragma once
// Icon sheets for font texts, described by image records.
#include <cstdint>
#include <memory>

#include "device/text/user_icon.h"

namespace velkor::widget {

// The sheet of image record `image_id`: its picture an interface image of the record's name,
// its cell edge the width of the record's source rectangle. Empty for an unknown id.
std::shared_ptr<D3DFont_UserIcon> MakeUserIcon(int32_t image_id);

}  // namespace velkor::widget
