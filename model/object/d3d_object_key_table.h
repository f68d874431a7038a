#pragma once
// The key table of an animation set as the file gives it: a playback mode and 12-byte entries
// (tick time, kind, value; kind 0 is a sound key whose value names sound "se%03d"). In memory
// each entry keeps its loaded sound beside the record, so that a callback key's data (the
// address of the kind) still shows the pair (kind, value).
#include <cstddef>
#include <cstdint>
#include <vector>

class DSSound;

struct D3DObjectKeyEntry {
  uint32_t time;
  uint32_t kind;
  uint32_t value;
};
static_assert(sizeof(D3DObjectKeyEntry) == 12);

struct D3DObjectKeyRecord {
  D3DObjectKeyEntry entry;
  DSSound* sound = nullptr;
};

class D3DObjectKeyTable {
 public:
  D3DObjectKeyTable(uint32_t mode, std::vector<D3DObjectKeyRecord> records)
      : mode_(mode), records_(std::move(records)) {}
  // A copy adds one reference to each sound.
  D3DObjectKeyTable(const D3DObjectKeyTable& other);
  D3DObjectKeyTable(D3DObjectKeyTable&& other) noexcept = default;
  D3DObjectKeyTable& operator=(const D3DObjectKeyTable&) = delete;
  ~D3DObjectKeyTable();

  // Loads the sound of every sound key (null without a sound engine or when it fails).
  void LoadSounds();

  uint32_t mode() const { return mode_; }
  const std::vector<D3DObjectKeyRecord>& records() const { return records_; }
  // What a callback key of entry `i` carries.
  void* CallbackData(size_t i) { return &records_[i].entry.kind; }

  // The record whose kind field `callbackData` points at.
  static const D3DObjectKeyRecord* RecordOf(const void* callbackData);

 private:
  uint32_t mode_;
  std::vector<D3DObjectKeyRecord> records_;
};
