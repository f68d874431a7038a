#pragma once
// Icon sheets for font texts: sheets described by image records, sheets named by interface
// image, and the shared sheets without image that keep list menu texts from falling back on the
// script's default sheet.
#include <cstdint>
#include <memory>

#include "device/text/user_icon.h"

namespace velkor::widget {

// The sheet of image record `image_id`: its picture an interface image of the record's name,
// its cell edge the width of the record's source rectangle. Empty for an unknown id.
std::shared_ptr<D3DFont_UserIcon> MakeUserIcon(int32_t image_id);

// The sheet of the interface image `name` (resource kind 17) cut into cells of `cell_size`.
std::shared_ptr<D3DFont_UserIcon> MakeNamedUserIcon(const char* name, int cell_size);

// The sheet without image of 16 x 16 cells of `size` pixels, made on first use and shared by
// every font of that size; its icon codes take no room and draw nothing.
std::shared_ptr<D3DFont_UserIcon> DefaultUserIcon(int size);

}  // namespace velkor::widget
