#pragma once
// What the save and load menus know of each save slot without reading its body: a copy of the
// body's header, the file time and whether the slot exists; and the menu command ids that
// name the slots.
#include <array>
#include <cstdint>

namespace velkor::save {

#pragma pack(push, 4)
// The first 208 bytes of a save body; texts are code page 932, zero-terminated.
struct SaveHeader {
  uint32_t size = 208;
  uint32_t version = 5;
  uint32_t filled = 0;
  uint32_t ProductVer = 0;
  char ProductName[64] = {};
  char caption[64] = {};
  char filename[32] = {};
  char label[32] = {};
};

struct SaveSlotTime {
  uint32_t low = 0;
  uint32_t high = 0;
};

struct SaveSlotInfo {
  SaveHeader header;
  SaveSlotTime time;
  uint8_t exists = 0;
};
#pragma pack(pop)
static_assert(sizeof(SaveHeader) == 208);
static_assert(sizeof(SaveSlotInfo) == 220);

// Slots 0 to 99, the special slots 100 to 109 and the interrupt slot 110.
inline constexpr int kSaveSlotCount = 111;
using SaveSlotInfoTable = std::array<SaveSlotInfo, kSaveSlotCount>;

// The process's slot table; every record starts empty (header size 208, version 5).
SaveSlotInfoTable& save_slot_info_table();

inline constexpr int kFirstSaveCommand = 40400;  // 40400..40510 save to slots 0..110
inline constexpr int kFirstLoadCommand = 40200;  // 40200..40310 load slots 0..110

// The slot a save or load command names, or -1 for any other id.
int save_slot_for_command(int command);
int load_slot_for_command(int command);

}  // namespace velkor::save
