#include "widget/user_icon_sheet.h"

#include <cstring>
#include <string>

#include "vlib/info_lookups.h"
#include "vlib/resource_names.h"
#include "vlib/rounding.h"

namespace velkor::widget {

std::shared_ptr<D3DFont_UserIcon> MakeUserIcon(int32_t image_id) {
  const imageinf_t* record = find_imageinf(image_id);
  if (record == nullptr) return nullptr;
  const std::string name(record->name, strnlen(record->name, sizeof record->name));
  const int cell = truncate_to_int32(static_cast<double>(record->right - record->left));
  return std::make_shared<D3DFont_UserIcon>(GetResourcePathA(17, name.c_str()), cell);
}

}  // namespace velkor::widget
