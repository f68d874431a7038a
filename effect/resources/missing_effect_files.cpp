/*
 * Remembers which file names were already reported missing, in separate lists for textures and
 * sounds.
 */
#include "effect/resources/missing_effect_files.h"

#include <algorithm>

#include "vlib/files/file_layer.h"

namespace efEffect {

void CMissingEffectFiles::ForgetIfFolderChanged() {
  const std::wstring& folder = GetProgramFolder();
  if (folder == programFolder_) return;
  names_.clear();
  programFolder_ = folder;
}

bool CMissingEffectFiles::FirstMiss(const char* name) {
  // Runs before the search, so that a name reported under the old program folder counts as new.
  ForgetIfFolderChanged();
  if (name == nullptr || std::find(names_.begin(), names_.end(), name) != names_.end()) return false;
  // Names are appended, so the first is the oldest. Once dropped, it is reported again at its next
  // miss.
  if (names_.size() >= kMostMissingEffectFiles) names_.erase(names_.begin());
  names_.emplace_back(name);
  return true;
}

void CMissingEffectFiles::Found(const char* name) {
  if (names_.empty() || name == nullptr) return;
  const auto it = std::find(names_.begin(), names_.end(), name);
  // Does nothing for a name that was never reported, so callers may announce each file they find.
  if (it != names_.end()) names_.erase(it);
}

void CMissingEffectFiles::Clear() { names_.clear(); }

CMissingEffectFiles& MissingEffectTextures() {
  static CMissingEffectFiles textures;
  return textures;
}

CMissingEffectFiles& MissingEffectSounds() {
  static CMissingEffectFiles sounds;
  return sounds;
}

}  // namespace efEffect
