/*
 * Each accessor returns a function-local static, so the object is ready at its first use whatever
 * the order of static initialisation; callers must hold FontLock while they use the containers or
 * the icon sheet pointer.
 */
#include "device/text/d3d_font_registry.h"

platform::sync::RecursiveLock& FontLock() {
  static constinit platform::sync::RecursiveLock lock;
  return lock;
}

std::vector<D3DFont*>& FontList() {
  static std::vector<D3DFont*> fonts;
  return fonts;
}

std::vector<std::weak_ptr<D3DFont::SSharedObject>>& SharedFontObjects() {
  static std::vector<std::weak_ptr<D3DFont::SSharedObject>> objects;
  return objects;
}

std::shared_ptr<D3DFont_UserIcon>& DefaultIconSheet() {
  static std::shared_ptr<D3DFont_UserIcon> sheet;
  return sheet;
}

std::map<int, std::shared_ptr<D3DFont::SSharedObject>>& SharedFontObjectsById() {
  static std::map<int, std::shared_ptr<D3DFont::SSharedObject>> objects;
  return objects;
}
