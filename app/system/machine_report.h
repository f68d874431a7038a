#pragma once
// The description of the machine that the start-up writes to the log once ("[Information]")
// and keeps for the rest of the process (processor counts for the loader pool, system flags for
// the screen disguise, the launcher's settings page), and the short byte-size texts it uses.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sysinfo/cpu_info.h"
#include "platform/sysinfo/drives.h"
#include "platform/sysinfo/memory_info.h"
#include "platform/sysinfo/os_info.h"

// The memory status record (the layout of the system's extended memory status).
struct MemoryStatusRecord {
  uint32_t length;  // 64
  uint32_t memoryLoad;  // percent of physical memory in use
  uint64_t totalPhys;
  uint64_t availPhys;
  uint64_t totalPageFile;  // commit limit: physical memory plus swap
  uint64_t availPageFile;
  uint64_t totalVirtual;
  uint64_t availVirtual;
  uint64_t availExtendedVirtual;
};
static_assert(sizeof(MemoryStatusRecord) == 64);

struct DriveRecord {
  uint16_t flags;    // bit 0 fixed or RAM drive, 1 system, 2 temporary, 3 page file
  uint16_t present;  // bit 0
};

inline constexpr uint16_t kDriveFixedOrRam = 1 << 0;
inline constexpr uint16_t kDriveSystem = 1 << 1;
inline constexpr uint16_t kDriveTemporary = 1 << 2;
inline constexpr uint16_t kDrivePageFile = 1 << 3;

// Windows-version flags: each bit also set when a higher one is.
inline constexpr uint32_t kOsVistaOrLater = 1 << 0;
inline constexpr uint32_t kOsWindows7OrLater = 1 << 1;
inline constexpr uint32_t kOsWindows8OrLater = 1 << 2;
inline constexpr uint32_t kOsWindows81OrLater = 1 << 3;
inline constexpr uint32_t kOsWindows10OrLater = 1 << 4;

struct MachineInfo {
  uint32_t size;  // 600
  uint32_t features1;           // CPUID leaf 1 EDX
  uint32_t features2;           // CPUID leaf 1 ECX
  uint32_t structuredFeatures;  // CPUID leaf 7 EBX
  uint32_t extendedFeatures1;   // CPUID leaf 0x80000001 EDX
  uint32_t extendedFeatures2;   // CPUID leaf 0x80000001 ECX
  uint32_t reserved[3];
  uint32_t clock;  // hundredths of MHz, 0 when not known
  uint32_t brandIndex;
  char maker[16];
  char processorName[64];
  uint32_t logicalProcessors;  // consecutive processors of the affinity mask, 1..32
  uint32_t physicalCores;
  uint32_t logicalThreads;
  uint32_t windowsFlags;
  char osName[256];
  char userLanguage[32];
  MemoryStatusRecord memory;
  DriveRecord drives[26];  // A..Z
};
static_assert(sizeof(MachineInfo) == 600);

// What the report is made from, as the platform layer describes this machine.
struct SystemDescription {
  platform::sysinfo::CpuDescription cpu;
  uint64_t affinityMask = 0;
  platform::sysinfo::OsDescription os;
  std::string language;
  platform::sysinfo::MemoryDescription memory;
  std::vector<platform::sysinfo::DriveDescription> drives;
  char systemDrive = 0;     // letter of the root file system
  char temporaryDrive = 0;  // letter of the drive holding the temporary folder
};

SystemDescription ReadSystemDescription();

// Fills `info` from `system` and returns the report's log lines (code page 932) after the
// "[Information]" heading. No DirectX runtime exists here, so its line never appears.
std::vector<std::string> BuildMachineReport(const SystemDescription& system, MachineInfo* info);

// Fills the record and writes the report on the first call; the same record afterwards.
const MachineInfo* GetMachineInfo();

uint64_t GetTotalPhysicalMemory();

// "1023byte", "1KB", "1.50MB": units byte, KB, MB, GB, TB, PB, EB; hundredths from MB up.
// Each text stays valid until four more have been made on the same thread.
const char* FormatByteSize(uint64_t bytes);
const char* FormatSignedByteSize(int64_t bytes);
const char* FormatByteSize32(const uint32_t* bytes);
