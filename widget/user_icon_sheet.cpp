/*
 * Creates icon sheets from an image record or a resource name, and keeps one shared default sheet
 * per size for the life of the process.
 */
#include "widget/user_icon_sheet.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/sync/recursive_lock.h"
#include "vlib/records/info_lookups.h"
#include "vlib/files/resource_names.h"
#include "vlib/math/rounding.h"

namespace velkor::widget {
namespace {

platform::sync::RecursiveLock& DefaultSheetLock() {
  static platform::sync::RecursiveLock lock;
  return lock;
}

std::map<int, std::shared_ptr<D3DFont_UserIcon>>& DefaultSheets() {
  static std::map<int, std::shared_ptr<D3DFont_UserIcon>> sheets;
  return sheets;
}

}  // namespace

std::shared_ptr<D3DFont_UserIcon> MakeUserIcon(int32_t image_id) {
  const imageinf_t* record = find_imageinf(image_id);
  if (record == nullptr) return nullptr;
  // The name field may be filled to its end without a terminator, so the length is capped at the
  // field's size.
  const std::string name(record->name, strnlen(record->name, sizeof record->name));
  // The cell size is the width of the record's rectangle, with any fraction cut off.
  const int cell = truncate_to_int32(static_cast<double>(record->right - record->left));
  return std::make_shared<D3DFont_UserIcon>(GetResourcePathA(17, name.c_str()), cell);
}

std::shared_ptr<D3DFont_UserIcon> MakeNamedUserIcon(const char* name, int cell_size) {
  return std::make_shared<D3DFont_UserIcon>(GetResourcePathA(17, name != nullptr ? name : ""), cell_size);
}

std::shared_ptr<D3DFont_UserIcon> DefaultUserIcon(int size) {
  // Held across lookup and creation, so two threads asking for the same size get the same sheet.
  platform::sync::LockGuard guard(DefaultSheetLock());
  // A reference to the map's slot, so the assignment below stores the new sheet for later calls.
  std::shared_ptr<D3DFont_UserIcon>& sheet = DefaultSheets()[size];
  if (!sheet) sheet = std::make_shared<D3DFont_UserIcon>(nullptr, 16, 16, size);
  return sheet;
}

}  // namespace velkor::widget
