/*
 * Turns a sound name into decoded samples held in one process-wide cache. A lookup first checks
 * the program folder, then searches the kept entries, and only after a miss resolves a path and
 * decodes the file. A running clock stamps each hit and load, and the entry with the smallest
 * stamp is dropped first. The byte total has to follow every insertion and removal, because the
 * eviction loop relies on it.
 */
#include "effect/effect_sound_cache.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "effect/resources/missing_effect_files.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace efEffect {
namespace {

constexpr int kSoundEffectResourceKind = 8;  // "sound\%s" .ogg, falling back to .wav

struct effect_sound_cache_t {
  std::wstring programFolder;
  // Entries keep their strings' storage when replaced, so a warm cache allocates nothing.
  std::vector<cached_effect_sound_t> entries;
  // Sum of `bytes` over `entries` alone; the sound in `uncached` is not counted.
  size_t bytes = 0;
  uint64_t clock = 0;
  // Holds the last sound too large to keep, until the next such sound overwrites it.
  cached_effect_sound_t uncached;
};

effect_sound_cache_t& Cache() {
  static effect_sound_cache_t cache;
  return cache;
}

// Checked on each lookup, since a name may lead to another file under a new folder. `uncached` can
// stay, as Find never searches it.
void ForgetIfFolderChanged(effect_sound_cache_t& cache) {
  const std::wstring& folder = GetProgramFolder();
  if (folder == cache.programFolder) return;
  cache.entries.clear();
  cache.bytes = 0;
  cache.programFolder = folder;
}

cached_effect_sound_t* Find(effect_sound_cache_t& cache, const char* name) {
  for (cached_effect_sound_t& entry : cache.entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Needs at least one entry, as min_element gives end() for none. Order carries no meaning here, so
// the oldest is swapped to the back and popped without shifting the rest.
void DropLeastRecentlyUsed(effect_sound_cache_t& cache) {
  auto oldest = std::min_element(cache.entries.begin(), cache.entries.end(),
                                 [](const cached_effect_sound_t& a, const cached_effect_sound_t& b) {
                                   return a.lastUse < b.lastUse;
                                 });
  cache.bytes -= oldest->bytes;
  std::swap(*oldest, cache.entries.back());
  cache.entries.pop_back();
}

}  // namespace

const cached_effect_sound_t* FindOrLoadEffectSound(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  effect_sound_cache_t& cache = Cache();
  ForgetIfFolderChanged(cache);
  if (cached_effect_sound_t* kept = Find(cache, name)) {
    kept->lastUse = ++cache.clock;
    return kept;
  }

  std::string path = GetResourcePathA(kSoundEffectResourceKind, name);
  CMissingEffectFiles& missing = MissingEffectSounds();
  if (!FindFileInfo(path.c_str(), nullptr, nullptr)) {
    if (missing.FirstMiss(name)) LogPrintf("PlayEffectSound: \"%s\" not found; the sound is left out", path.c_str());
    return nullptr;
  }
  missing.Found(name);
  void* data = nullptr;
  platform::sound::WaveFormat format;
  const uint32_t bytes = DecodeSoundFile(path.c_str(), &format, &data, 0, 1.0f);
  // Takes the block before the size test, so the early return below still releases it.
  SoundBlock samples(data);
  if (bytes == 0) return nullptr;

  cached_effect_sound_t* slot = &cache.uncached;
  if (bytes <= kMostCachedEffectSoundBytes) {
    // With 30 MB kept, a 4 MB sound drops entries until at most 28 MB remain. The size test above
    // guarantees that an empty cache has room, so the loop can end there.
    while (!cache.entries.empty() &&
           (cache.entries.size() >= kMostCachedEffectSounds || cache.bytes + bytes > kMostCachedEffectSoundBytes)) {
      DropLeastRecentlyUsed(cache);
    }
    if (cache.entries.capacity() == 0) cache.entries.reserve(kMostCachedEffectSounds);
    slot = &cache.entries.emplace_back();
    cache.bytes += bytes;
  }
  slot->name.assign(name);
  slot->path = std::move(path);
  slot->format = format;
  slot->samples = std::move(samples);
  slot->bytes = bytes;
  slot->lastUse = ++cache.clock;
  return slot;
}

void ClearEffectSoundCache() {
  MissingEffectSounds().Clear();
  effect_sound_cache_t& cache = Cache();
  cache.entries.clear();
  cache.bytes = 0;
  cache.uncached = {};
}

size_t CachedEffectSoundCount() { return Cache().entries.size(); }
size_t CachedEffectSoundBytes() { return Cache().bytes; }
bool IsEffectSoundCached(const char* name) { return name != nullptr && Find(Cache(), name) != nullptr; }

}  // namespace efEffect
