#pragma once
// The names of effect files reported missing, so that each is reported once: an effect that asks
// for its texture or sound every frame would otherwise write a log line a frame for as long as it
// stands. The file is still looked for (quietly: a sound each time, a texture again once the
// effect list is cleared), so one that appears later loads. Forgotten when the program folder
// changes; at most kMostMissingEffectFiles names are kept, the oldest dropped first.
#include <cstddef>
#include <string>
#include <vector>

namespace efEffect {

inline constexpr size_t kMostMissingEffectFiles = 256;

class CMissingEffectFiles {
 public:
  // True when `name` was not reported missing yet; it is from now on.
  bool FirstMiss(const char* name);
  // The file is there (again): a later miss is reported anew.
  void Found(const char* name);
  void Clear();

 private:
  void ForgetIfFolderChanged();

  std::wstring programFolder_;
  std::vector<std::string> names_;
};

CMissingEffectFiles& MissingEffectTextures();
CMissingEffectFiles& MissingEffectSounds();

}  // namespace efEffect
