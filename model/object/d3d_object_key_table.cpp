/*
 * Fills the sound slots of an animation set's key records and keeps their reference counts
 * balanced. RegisterKeyTable loads a table's sounds before storing it under its set name, and the
 * destructor later gives one reference back per sound. RecordOf leads a callback key's data
 * pointer back to its record.
 */
#include "model/object/d3d_object_key_table.h"

#include <cstddef>
#include <cstdio>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "model/object/d3d_object.h"
#include "platform/sound/sound_buffer.h"
#include "vlib/files/resource_names.h"

namespace {
constexpr int kSoundEffectKind = 8;
}

D3DObjectKeyTable::D3DObjectKeyTable(const D3DObjectKeyTable& other)
    : mode_(other.mode_), records_(other.records_) {
  for (D3DObjectKeyRecord& record : records_)
    if (record.sound) record.sound->AddRef();
}

D3DObjectKeyTable::~D3DObjectKeyTable() {
  // One hold of the lock spans both the liveness test and the release of each sound.
  SoundLockGuard guard(g_SoundLock);
  for (D3DObjectKeyRecord& record : records_) {
    // The engine may have gone first, taking every sound with it.
    if (record.sound && g_DirectSound && g_DirectSound->IsLive(record.sound)) record.sound->Release();
  }
}

void D3DObjectKeyTable::LoadSounds() {
  for (D3DObjectKeyRecord& record : records_) {
    if (record.entry.kind != 0) continue;
    DSSound* sound = nullptr;
    if (g_DirectSound) {
      char soundName[16];
      // Three digits are a minimum width: 7 gives "se007" and 1234 gives "se1234". An int prints
      // as at most 11 characters, so the name needs at most 14 bytes with its terminator.
      std::snprintf(soundName, sizeof soundName, "se%03d", static_cast<int>(record.entry.value));
      const char* path = GetResourcePathA(kSoundEffectKind, soundName);
      if (FAILED(g_DirectSound->CreateWaveBuffer(path, &sound, platform::sound::DSBCAPS_CTRLVOLUME, 0, 1.0f)))
        sound = nullptr;
    }
    record.sound = sound;
  }
}

const D3DObjectKeyRecord* D3DObjectKeyTable::RecordOf(const void* callbackData) {
  const auto* kind = static_cast<const char*>(callbackData);
  // Steps back from the kind field to its entry, then to the record around it. Only a pointer made
  // by CallbackData may come in.
  return reinterpret_cast<const D3DObjectKeyRecord*>(kind - offsetof(D3DObjectKeyEntry, kind) -
                                                     offsetof(D3DObjectKeyRecord, entry));
}

void D3DObject::RegisterKeyTable(const char* setName, D3DObjectKeyTable table) {
  if (!keyTables) keyTables = std::make_unique<std::map<std::string, D3DObjectKeyTable>>();
  // The first table under a name wins; a later one is dropped before its sounds are loaded.
  if (keyTables->contains(setName)) return;
  table.LoadSounds();
  // Moving hands over the record storage itself, so no reference is added and the source has none
  // left to release.
  keyTables->emplace(setName, std::move(table));
}
