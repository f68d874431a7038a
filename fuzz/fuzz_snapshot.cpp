// Slot pictures: any bytes must be refused or give back a plain BMP no larger than the file,
// for the slot named by the first byte; a picture that reads takes a new slot and reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/format/snapshot_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int slot = data[0] % 112;
  ++data;
  --size;
  velkor::save::SnapshotContents contents;
  if (!velkor::save::ParseSnapshotFile(data, size, slot, contents)) return 0;
  if (contents.bmp.size() + velkor::save::kSnapshotBlockSize != size) std::abort();
  std::vector<uint8_t> renumbered(data, data + size);
  size_t at = 0;
  if (!velkor::save::LocateSnapshotBlock(renumbered.data(), renumbered.size(), at)) std::abort();
  renumbered[at + 12] = static_cast<uint8_t>((slot + 1) % 111);
  renumbered[at + 13] = renumbered[at + 14] = renumbered[at + 15] = 0;
  velkor::save::SealSnapshotBlock(renumbered.data() + at);
  if (!velkor::save::ParseSnapshotFile(renumbered.data(), renumbered.size(), (slot + 1) % 111, contents)) std::abort();
  return 0;
}
