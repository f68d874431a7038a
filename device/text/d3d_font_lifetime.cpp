/*
 * Releases the listed fonts together, refills the textures of live shared objects, and picks an
 * installed face from a list of names.
 */
#include "device/text/d3d_font.h"
#include "device/text/d3d_font_registry.h"
#include "platform/text/face_names.h"

void DestroyAllFonts() {
  std::vector<D3DFont*> fonts;
  {
    platform::sync::LockGuard guard(FontLock());
    // The walk needs a copy, because a Release that deletes its font also removes it from the
    // original list.
    fonts = FontList();
  }
  for (D3DFont* font : fonts) font->Release();
  platform::sync::LockGuard guard(FontLock());
  DefaultIconSheet().reset();
  SharedFontObjectsById().clear();
}

void RestoreFontTextures(int phase, int succeeded, void*) {
  if (phase != 1 || !succeeded) return;
  std::vector<std::shared_ptr<D3DFont::SSharedObject>> live;
  {
    platform::sync::LockGuard guard(FontLock());
    // Strong references keep the objects alive while they are uploaded outside the lock.
    for (const auto& weak : SharedFontObjects())
      if (auto object = weak.lock()) live.push_back(std::move(object));
  }
  for (const auto& object : live) {
    if (object->sheet) {
      // An upload copies only dirty regions, so everything is marked to refill the whole video
      // texture.
      object->sheet->MarkAllDirty();
      object->sheet->Upload();
    }
    object->cache.MarkAllDirty();
    object->cache.Upload();
    object->dirty = false;
  }
}

const char* FindInstalledFont(const char* const* names, int count) {
  if (!names || count <= 0) return nullptr;
  for (int i = 0; i < count - 1; ++i)
    if (names[i] && platform::text::IsFaceAvailable(names[i])) return names[i];
  // The last name is the fallback and is returned without a check.
  return names[count - 1];
}
