/*
 * Gathers a description of the machine, turns it into a fixed-layout record and a set of log
 * lines, and keeps the record for the process. ReadSystemDescription asks the platform layer;
 * BuildMachineReport zeroes the record and lets the processor, system and drive sections fill it
 * in turn while they append their lines; GetMachineInfo does both once, logs the lines and stores
 * the result in a static. Texts from the platform pass through Utf8ToAnsi and then CopyAnsi into
 * the record's fixed arrays. Byte sizes are written into rotating per-thread buffers.
 */
#include "app/system/machine_report.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/codepage/codepage.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"

namespace {

namespace sysinfo = platform::sysinfo;

// ---- processor tables ---------------------------------------------------------------------------

struct Vendor {
  const char* id;
  const char* maker;
};
// A vendor's position here is its number, used by kModelTable's first column and the constants
// below, so a new entry goes at the end and moves kVendorUnknown, which is one past the last
// index. The makers end in a space because the made-up processor name puts the model straight
// after them.
constexpr Vendor kVendors[] = {
    {"GenuineIntel", "Intel "},        {"AuthenticAMD", "AMD "},
    {"CyrixInstead", "Cyrix "},        {"CentaurHauls", "IDT/Centaur "},
    {"RiseRiseRise", "Rise "},         {"NexGenDriven", "NexGen "},
    {"GenuineTMx86", "Transmeta "},    {"UMC UMC UMC ", "UMC "},
    {"SiS SiS SiS ", "SiS "},          {"Geode by NSC", "National Semiconductor "},
    {"VIA VIA VIA ", "VIA Technologies "},
};
constexpr uint32_t kVendorIntel = 0;
constexpr uint32_t kVendorAmd = 1;
constexpr uint32_t kVendorUnknown = 11;
constexpr const char* kUnknownMaker = "Unknown ";

constexpr const char* kTypeSuffixes[] = {"", " OverDrive", " Dual", " ???"};

// Null marks an index without a name. TableProcessorName lets an index from 1 to 15 replace the
// model table's answer, so such an index yields no name at all.
constexpr const char* kBrandIndexNames[16] = {
    nullptr,       "Celeron",  "PentiumIII",         "PentiumIII Xeon or Celeron",
    "PentiumIII",  nullptr,    "PentiumIII mobile",  "Celeron mobile",
    "Pentium4",    "Pentium4", "Pentium4",           "Pentium4 Xeon",
    nullptr,       nullptr,    "Pentium4 Xeon",      nullptr,
};

struct ModelRow {
  uint32_t vendor;
  uint32_t family;
  uint32_t highestModel;
  const char* name;
};
// Rows of one vendor and family must stay in ascending highestModel order because the first row
// that reaches the model wins. Intel family 6 model 4, for instance, passes the rows for 1 and 3
// and takes the row for 5.
constexpr ModelRow kModelTable[] = {
    {0, 4, 1, "Intel486(tm) DX"}, {0, 4, 2, "Intel486 SX"}, {0, 4, 3, "IntelDX2"},
    {0, 4, 4, "Intel486SL"}, {0, 4, 5, "IntelSX2"}, {0, 4, 7, "Write-Back Enhanced IntelDX2"},
    {0, 4, 8, "IntelDX4"}, {0, 5, 3, "Pentium"}, {0, 5, 4, "Pentium with MMX technology"},
    {0, 6, 1, "Pentium Pro"}, {0, 6, 3, "PentiumII"}, {0, 6, 5, "PentiumII or Celeron or Xeon"},
    {0, 6, 6, "Celeron w/128KB L2"}, {0, 6, 7, "PentiumIII or Xeon"},
    {0, 6, 8, "PentiumIII or Xeon or Celeron"}, {0, 6, 10, "PentiumIII Xeon"},
    {0, 6, 11, "PentiumIII"}, {0, 15, 2, "Pentium4"},
    {1, 4, 0, "Am486 or Am5x86"}, {1, 5, 3, "K5"}, {1, 5, 7, "K6"}, {1, 5, 8, "K6-2"},
    {1, 5, 9, "K6-III"}, {1, 6, 0, "K7 ES"}, {1, 6, 2, "Athlon"}, {1, 6, 3, "Dulon"},
    {1, 6, 6, "Athlon"}, {1, 6, 7, "Dulon"},
    {2, 4, 4, "MediaGX"}, {2, 5, 2, "6x86"}, {2, 5, 4, "GXm"}, {2, 6, 0, "6x86MX or MII"},
    {2, 6, 6, "III"},
    {3, 5, 4, "WinChip C6"}, {3, 5, 8, "WinChip 2"}, {3, 5, 9, "WinChip 3"},
    {4, 5, 2, "mP6"}, {4, 5, 9, "mP6-II"},
    {5, 5, 0, "Nx586"},
    {6, 5, 4, "Crusoe"}, {6, 15, 2, "Efficeon"}, {6, 15, 3, "Efficeon"},
    {kVendorUnknown, 0, 0, "Unknown"},
};

// Where each processor flag that the report looks at lives in the CPUID words.
enum class Word { Leaf1Edx, Leaf1Ecx, Leaf7Ebx, ExtEdx, ExtEcx };
struct FlagBit {
  const char* flag;  // as Linux names it
  Word word;
  int bit;
};
// Linux calls SSE3 "pni". A flag not listed here leaves its bit at zero in the record, whatever
// the processor supports.
constexpr FlagBit kFlagBits[] = {
    {"fpu", Word::Leaf1Edx, 0},       {"tsc", Word::Leaf1Edx, 4},
    {"mmx", Word::Leaf1Edx, 23},      {"sse", Word::Leaf1Edx, 25},
    {"sse2", Word::Leaf1Edx, 26},     {"pni", Word::Leaf1Ecx, 0},
    {"ssse3", Word::Leaf1Ecx, 9},     {"fma", Word::Leaf1Ecx, 12},
    {"sse4_1", Word::Leaf1Ecx, 19},   {"sse4_2", Word::Leaf1Ecx, 20},
    {"avx", Word::Leaf1Ecx, 28},      {"bmi1", Word::Leaf7Ebx, 3},
    {"avx2", Word::Leaf7Ebx, 5},      {"bmi2", Word::Leaf7Ebx, 8},
    {"avx512f", Word::Leaf7Ebx, 16},  {"mmxext", Word::ExtEdx, 22},
    {"lm", Word::ExtEdx, 29},         {"3dnowext", Word::ExtEdx, 30},
    {"3dnow", Word::ExtEdx, 31},      {"sse4a", Word::ExtEcx, 6},
    {"3dnowprefetch", Word::ExtEcx, 8}, {"fma4", Word::ExtEcx, 16},
};

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }
bool Bit64(uint64_t word, uint32_t bit) { return (word >> bit) & 1u; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 1023 bytes is cut by vsnprintf, which still ends the buffer with a null.
std::string Format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// UTF-8 from the platform layer into code page 932; a character the code page lacks becomes '?'.
std::string Utf8ToAnsi(const std::string& text) {
  std::string out;
  for (wchar_t c : platform::codepage::utf8_to_wide(text)) {
    std::string converted;
    if (platform::codepage::from_wide(std::wstring_view(&c, 1), platform::codepage::kAnsi, converted)) {
      out += converted;
    } else {
      out += '?';
    }
  }
  return out;
}

// Copies at most size - 1 bytes without splitting a double-byte character of code page 932.
void CopyAnsi(char* destination, size_t size, const std::string& text) {
  size_t length = 0;
  while (length < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[length]);
    const size_t step = IsCp932LeadByte(lead) ? 2 : 1;
    // Stops before a character that would not fit whole, and before a lead byte at the very end of
    // the text whose second byte is missing. With size 4 and two double-byte characters the first
    // is copied and the second dropped, since 2 + 2 exceeds 3.
    if (length + step > size - 1 || length + step > text.size()) break;
    length += step;
  }
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// Leading and trailing white space removed, every run of white space reduced to its last
// character.
std::string CleanBrandString(const std::string& text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // For "  A \tB " the leading blanks are skipped, the blank before the tab is dropped, the tab
    // is kept and the last blank ends the loop, which leaves "A", a tab and "B".
    if (is_space(text[i])) {
      if (out.empty()) continue;                                // leading
      if (i + 1 < text.size() && is_space(text[i + 1])) continue;  // not the last of its run
      bool only_space_after = true;
      for (size_t j = i + 1; j < text.size(); ++j) only_space_after = only_space_after && is_space(text[j]);
      if (only_space_after) break;  // trailing
    }
    out += text[i];
  }
  return out;
}

std::string TrimmedText(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// ---- the report, section by section --------------------------------------------------------------

struct CpuWords {
  uint32_t signature = 0;  // leaf 1 EAX
};

// The CPUID words as the processor would give them, rebuilt from the description.
CpuWords RebuildCpuWords(const sysinfo::CpuDescription& cpu, MachineInfo* info) {
  // Bits are only added here, so the record must have been zeroed before, as BuildMachineReport
  // does.
  for (const FlagBit& entry : kFlagBits) {
    if (!cpu.has_flag(entry.flag)) continue;
    const uint32_t mask = 1u << entry.bit;
    switch (entry.word) {
      case Word::Leaf1Edx: info->features1 |= mask; break;
      case Word::Leaf1Ecx: info->features2 |= mask; break;
      case Word::Leaf7Ebx: info->structuredFeatures |= mask; break;
      case Word::ExtEdx: info->extendedFeatures1 |= mask; break;
      case Word::ExtEcx: info->extendedFeatures2 |= mask; break;
    }
  }
  // Linux prints the family with the extended family added (base 15 + extended) and the model
  // with the extended model in its high bits.
  CpuWords words;
  const uint32_t family = cpu.family < 0 ? 0 : uint32_t(cpu.family);
  const uint32_t model = cpu.model < 0 ? 0 : uint32_t(cpu.model);
  const uint32_t stepping = cpu.stepping < 0 ? 0 : uint32_t(cpu.stepping) & 0xF;
  const uint32_t base_family = family >= 15 ? 15 : family;
  const uint32_t extended_family = family >= 15 ? (family - 15) & 0xFF : 0;
  // Family 6, model 158 and stepping 10 give 0x906EA: model 158 is 0x9E, whose 9 goes to bit 16
  // and whose E goes to bit 4. Family 23 splits into base 15 and extended 8. The type bits 12 and
  // 13 stay zero.
  words.signature = (extended_family << 20) | ((model >> 4 & 0xF) << 16) | (base_family << 8) |
                    ((model & 0xF) << 4) | stepping;
  return words;
}

// Reads the words RebuildCpuWords stored, so it must run after it. Each if/else ladder names only
// the first level that matches, strongest first: a processor with both SSE4.2 and SSE2 is listed
// with SSE4.2 alone.
std::string FeatureLine(const MachineInfo& info, uint32_t vendor) {
  const uint32_t edx = info.features1, ecx = info.features2, l7 = info.structuredFeatures;
  const uint32_t xedx = info.extendedFeatures1, xecx = info.extendedFeatures2;
  const bool amd = vendor == kVendorAmd;
  std::string line = "CPU Feature:     ";
  if (Bit(edx, 0)) line += "FPU ";
  if (Bit(edx, 4)) line += "TimeStamp ";
  if (amd && Bit(xedx, 22)) {
    line += "MMX(AMD) ";
  } else if (Bit(edx, 23)) {
    line += "MMX ";
  }
  if (Bit(ecx, 20)) {
    line += "SSE4.2 ";
  } else if (Bit(ecx, 19)) {
    line += "SSE4.1 ";
  } else if (amd && Bit(xecx, 6)) {
    line += "SSE4A ";
  } else if (Bit(ecx, 9)) {
    line += "SSSE3 ";
  } else if (Bit(ecx, 0)) {
    line += "SSE3 ";
  } else if (Bit(edx, 26)) {
    line += "SSE2 ";
  } else if (Bit(edx, 25)) {
    line += "SSE ";
  }
  if (Bit(l7, 16)) {
    line += "AVX-512 ";
  } else if (Bit(l7, 5)) {
    line += "AVX2 ";
  } else if (Bit(ecx, 28)) {
    line += "AVX ";
  }
  if (Bit(l7, 8)) {
    line += "BMI2 ";
  } else if (Bit(l7, 3)) {
    line += "BMI1 ";
  }
  if (Bit(ecx, 12)) line += "FMA ";
  if (amd && Bit(xecx, 16)) line += "FMA4 ";
  if (vendor == kVendorIntel) {
    if (Bit(xedx, 29)) line += "Intel64 ";
  } else if (amd) {
    if (Bit(xedx, 30)) {
      line += "3DNow!(Ex) ";
    } else if (Bit(xedx, 31)) {
      line += "3DNow! ";
    }
    if (Bit(xecx, 8)) line += "3DNowPrefetch ";
    if (Bit(xedx, 29)) line += "AMD64 ";
  } else {
    if (Bit(xedx, 29)) line += "x86-64 ";
  }
  return line;
}

// Returns null when no name is found, and the caller then makes up an "Unknown Processor" text. A
// brand index of 0 leaves the model table's answer standing.
const char* TableProcessorName(uint32_t vendor, uint32_t family, uint32_t model, uint32_t brand_index) {
  const char* name = nullptr;
  for (const ModelRow& row : kModelTable) {
    if (row.vendor == vendor && row.family == family && row.highestModel >= model) {
      name = row.name;
      break;
    }
  }
  if (brand_index >= 1 && brand_index <= 15) name = kBrandIndexNames[brand_index];
  return name;
}

// Needs logicalProcessors set beforehand, since the counts at its end read it. RebuildCpuWords
// comes first because the feature line and the clock test use the words it stores.
void ReportProcessor(const SystemDescription& system, MachineInfo* info,
                     std::vector<std::string>& lines) {
  const sysinfo::CpuDescription& cpu = system.cpu;
  const CpuWords words = RebuildCpuWords(cpu, info);
  info->brandIndex = 0;  // Linux does not give the brand index

  const std::string name = CleanBrandString(cpu.model_name);
  CopyAnsi(info->processorName, sizeof info->processorName, Utf8ToAnsi(name));

  uint32_t vendor = kVendorUnknown;
  for (uint32_t i = 0; i < std::size(kVendors); ++i) {
    if (cpu.vendor_id == kVendors[i].id) vendor = i;
  }
  const char* maker = vendor == kVendorUnknown ? kUnknownMaker : kVendors[vendor].maker;
  CopyAnsi(info->maker, sizeof info->maker, maker);
  lines.push_back(Format("CPU Vendor:      %s", maker));
  lines.push_back(FeatureLine(*info, vendor));

  // These are the base fields alone, without the extended family and model, which is the form
  // kModelTable uses. Family 6 model 158 is therefore logged as Family:06 Model:0e.
  const uint32_t type = (words.signature >> 12) & 3;
  const uint32_t family = (words.signature >> 8) & 0xF;
  const uint32_t model = (words.signature >> 4) & 0xF;
  const uint32_t stepping = words.signature & 0xF;
  lines.push_back(Format("CPU ID:          Type:%02x Family:%02x Model:%02x Stepping:%02x", type,
                         family, model, stepping));

  // Only an empty brand string leads here. Intel family 6 model 3 then gives "Intel PentiumII
  // Processor".
  if (info->processorName[0] == '\0') {
    const char* table_name = TableProcessorName(vendor, family, model, info->brandIndex);
    const std::string made_up =
        table_name ? Format("%s%s%s Processor", maker, table_name, kTypeSuffixes[type])
                   : Format("%s Unknown Processor (Type:%02d Family:%d, Model:%d)", maker, int(type),
                            int(family), int(model));
    CopyAnsi(info->processorName, sizeof info->processorName, made_up);
  }
  lines.push_back(Format("CPU Detected:    %s", info->processorName));

  // A count that is not known is stored as 1, so a zero in the record means that this section did
  // not run.
  info->physicalCores = cpu.physical_cores > 0 ? uint32_t(cpu.physical_cores) : 1;
  info->logicalThreads = cpu.logical_threads > 0 ? uint32_t(cpu.logical_threads) : 1;

  // The upper bound keeps the conversion to uint32_t in range, as converting a larger double is
  // undefined. Without the time-stamp bit or a positive speed the clock stays 0 and no line is
  // written.
  if (Bit(info->features1, 4) && cpu.mhz > 0.0 && cpu.mhz * 100.0 < 4294967295.0) {
    info->clock = uint32_t(cpu.mhz * 100.0 + 0.5);
    const int clock = int(info->clock);
    // Below 100000 hundredths, which is 1000 MHz, the text is in MHz: 93333 gives 933.33MHz. From
    // there on it is in GHz with further digits cut off: 240000 gives 2.40GHz.
    if (info->clock < 100000) {
      lines.push_back(Format("CPU Frequency:   %d.%02dMHz", clock / 100, clock % 100));
    } else {
      lines.push_back(Format("CPU Frequency:   %d.%02dGHz", clock / 100000, (clock / 1000) % 100));
    }
  }

  if (info->logicalProcessors > 1 || info->physicalCores > 1 || info->logicalThreads > 1) {
    std::string line = "CPU Number of    ";
    const char* prefix = "";
    // The heading waits in line until the first count above 1 is written, and later lines begin
    // with blanks of the same width. One core, two threads and one logical processor give a single
    // line, the heading followed by "Logical threads:    2".
    auto add = [&](const char* format, uint32_t count) {
      if (count <= 1) return;
      line += Format(format, prefix, int(count));
      lines.push_back(line);
      line.clear();
      prefix = "                 ";
    };
    add("%sPhysical cores:     %d", info->physicalCores);
    add("%sLogical threads:    %d", info->logicalThreads);
    add("%sLogical processors: %d", info->logicalProcessors);
  }
}

void ReportSystem(const SystemDescription& system, MachineInfo* info, std::vector<std::string>& lines) {
  // No Windows here; the flags describe a current system (composition always on).
  info->windowsFlags = kOsVistaOrLater | kOsWindows7OrLater | kOsWindows8OrLater |
                       kOsWindows81OrLater | kOsWindows10OrLater;
  std::string joined;
  auto join = [&joined](const std::string& value) {
    const std::string trimmed = TrimmedText(value);
    if (trimmed.empty()) return;
    if (!joined.empty()) joined += ' ';
    joined += trimmed;
  };
  join(system.os.pretty_name.empty() ? system.os.sysname : system.os.pretty_name);
  if (!TrimmedText(system.os.machine).empty()) join("(" + TrimmedText(system.os.machine) + ")");
  join(system.os.release);
  std::string name = Utf8ToAnsi(joined);
  if (name.empty()) {
    int major = 0, minor = 0, build = 0;
    // Numbers that sscanf cannot read keep their 0, so an empty release gives 0.0.0.
    std::sscanf(system.os.release.c_str(), "%d.%d.%d", &major, &minor, &build);
    name = Format("Unknown OS Version %d.%d.%d %s", major, minor, build, "");
  }
  CopyAnsi(info->osName, sizeof info->osName, name);
  lines.push_back(Format("OS:              %s", info->osName));

  CopyAnsi(info->userLanguage, sizeof info->userLanguage, Utf8ToAnsi(system.language));
  lines.push_back(Format("User Language:   %s", info->userLanguage));

  MemoryStatusRecord& memory = info->memory;
  memory.length = sizeof(MemoryStatusRecord);
  // When the memory is not known, the sizes stay zero from BuildMachineReport's memset and the
  // line reads 0byte.
  if (system.memory.known) {
    memory.totalPhys = system.memory.total;
    memory.availPhys = system.memory.available;
    // Guards the division. With 16 GB in total and 4 GB available the load is 75; a fraction is
    // cut off.
    if (memory.totalPhys > 0) {
      memory.memoryLoad =
          uint32_t(double(memory.totalPhys - memory.availPhys) * 100.0 / double(memory.totalPhys));
    }
    memory.totalPageFile = memory.totalPhys + system.memory.swap_total;
    memory.availPageFile = memory.availPhys + system.memory.swap_free;
    memory.totalVirtual = uint64_t(1) << 47;  // the user address space of x86-64
    memory.availVirtual = memory.totalVirtual;
  }
  lines.push_back(Format("Memory:          %s", FormatByteSize(memory.totalPhys)));
}

void ReportDrives(const SystemDescription& system, MachineInfo* info, std::vector<std::string>& lines) {
  std::string line = "Drive List:     ";
  bool written = false;
  // Walking the letters rather than the list puts the lines in order from A to Z, however the
  // platform sorted the drives. If two entries share a letter, the later one is used.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const sysinfo::DriveDescription* drive = nullptr;
    for (const auto& candidate : system.drives) {
      if (candidate.letter == letter) drive = &candidate;
    }
    if (drive == nullptr) continue;
    DriveRecord& record = info->drives[letter - 'A'];
    record.present = 1;
    if (letter == system.systemDrive) record.flags |= kDriveSystem;
    if (letter == system.temporaryDrive) record.flags |= kDriveTemporary;
    const bool fixed = drive->type == sysinfo::kDriveFixed || drive->type == sysinfo::kDriveRamDisk;
    // Linux has no page file: swap is reported with the memory.
    if (fixed) record.flags |= kDriveFixedOrRam;

    std::string suffix;
    if (record.flags & kDriveSystem) suffix += ", system";
    if (record.flags & kDriveTemporary) suffix += ", temporary";
    if (record.flags & kDrivePageFile) suffix += ", pagefile";

    // The first drive found shares its line with the heading; the ones after it get blanks of the
    // heading's width.
    const char* prefix = written ? "                " : "";
    switch (drive->type) {
      case sysinfo::kDriveRemovable:
        line += Format("%s %c: %s%s", prefix, letter, letter <= 'C' ? "FDD" : "Removable", suffix.c_str());
        break;
      case sysinfo::kDriveFixed:
      case sysinfo::kDriveRamDisk: {
        const std::string total = FormatByteSize(drive->total);
        const std::string free_space = FormatByteSize(drive->free_total);
        line += Format("%s %c: %s %s [%s] %s(free: %s)%s", prefix, letter,
                       drive->type == sysinfo::kDriveFixed ? "HDD" : "RAM Drive",
                       Utf8ToAnsi(drive->fs_type).c_str(), Utf8ToAnsi(drive->label).c_str(),
                       total.c_str(), free_space.c_str(), suffix.c_str());
        break;
      }
      case sysinfo::kDriveRemote:
        line += Format("%s %c: Remote Drive%s", prefix, letter, suffix.c_str());
        break;
      case sysinfo::kDriveCdRom:
        line += Format("%s %c: ODD%s", prefix, letter, suffix.c_str());
        break;
      default:
        line += Format("%s %c: Unknown Drive%s", prefix, letter, suffix.c_str());
        break;
    }
    lines.push_back(line);
    line.clear();
    written = true;
  }
  // With no drive found the heading is logged alone.
  if (!written) lines.push_back(line);
}

// GetMachineInfo hands out this object's address. It is written only inside the call_once there,
// so readers need no lock once that call has returned.
MachineInfo machineInfo{};
std::once_flag machineInfoFilled;

}  // namespace

SystemDescription ReadSystemDescription() {
  SystemDescription system;
  system.cpu = sysinfo::ReadCpuDescription();
  system.affinityMask = sysinfo::ProcessAffinityMask();
  system.os = sysinfo::ReadOsDescription();
  system.language = sysinfo::UserLanguageName();
  system.memory = sysinfo::ReadMemoryDescription();
  system.drives = sysinfo::ReadDrives();
  // Both letters are looked up in the drive list, so the list has to be read first.
  system.systemDrive = sysinfo::DriveLetterOfPath(system.drives, "/");
  system.temporaryDrive = sysinfo::DriveLetterOfPath(system.drives, sysinfo::TemporaryFolder());
  return system;
}

std::vector<std::string> BuildMachineReport(const SystemDescription& system, MachineInfo* info) {
  // The sections set feature and drive bits with |= and leave fields they cannot fill untouched,
  // so both rely on this zeroing. It also means that MachineInfo must stay a plain record of
  // numbers and char arrays.
  std::memset(info, 0, sizeof *info);
  info->size = sizeof(MachineInfo);
  info->logicalProcessors = 1;
  // Counts the set bits that follow bit 0 and stops at the first gap or at 32. Mask 0b1011 gives
  // 2, since bit 2 is clear. Bit 0 itself is not tested, so a zero mask still gives 1.
  while (info->logicalProcessors < 32 && Bit64(system.affinityMask, info->logicalProcessors)) {
    ++info->logicalProcessors;
  }
  std::vector<std::string> lines;
  // Without any processor entry there is nothing a processor query could have answered.
  if (system.cpu.logical_threads > 0) ReportProcessor(system, info, lines);
  ReportSystem(system, info, lines);
  ReportDrives(system, info, lines);
  return lines;
}

const MachineInfo* GetMachineInfo() {
  // Concurrent first callers wait here until the record is complete. If the work throws, the flag
  // stays unset and the next call tries again.
  std::call_once(machineInfoFilled, [] {
    const SystemDescription system = ReadSystemDescription();
    std::vector<std::string> lines;
    MachineInfo info{};
    lines = BuildMachineReport(system, &info);
    LogPrintf("\r\n[Information]");
    for (const std::string& line : lines) LogPrintf("%s", line.c_str());
    machineInfo = info;
  });
  return &machineInfo;
}

// Asks the platform on each call instead of using the cached record, so it neither needs the
// report nor triggers it.
uint64_t GetTotalPhysicalMemory() { return sysinfo::ReadMemoryDescription().total; }

// ---- byte sizes -----------------------------------------------------------------------------------

namespace {

constexpr const char* kByteUnits[] = {"byte", "KB", "MB", "GB", "TB", "PB", "EB"};

// Rotating four buffers lets one expression hold up to four size texts at once. They belong to the
// thread, so no lock is needed, but a text must not be kept beyond the thread's life.
char* NextByteSizeBuffer() {
  thread_local char buffers[4][32];
  thread_local unsigned next = 0;
  char* buffer = buffers[next];
  next = (next + 1) % 4;
  return buffer;
}

void FormatByteSizeInto(char* buffer, const char* sign, uint64_t value) {
  size_t unit = 0;
  uint64_t remainder = 0;
  while (value >= 1024 && unit + 1 < std::size(kByteUnits)) {
    remainder = value % 1024;
    value /= 1024;
    ++unit;
  }
  // Bytes and KB drop the remainder, so 1536 bytes reads 1KB.
  if (unit <= 1) {
    std::snprintf(buffer, 32, "%s%" PRIu64 "%s", sign, value, kByteUnits[unit]);
  } else {
    // The shift gives remainder * 100 / 1024, rounded down. 1572864 bytes becomes 1536 and then 1
    // with remainder 512, and 512 * 25 >> 8 is 50, hence 1.50MB. The largest remainder, 1023,
    // gives 99, so two digits are enough.
    std::snprintf(buffer, 32, "%s%" PRIu64 ".%02" PRIu64 "%s", sign, value, (remainder * 25) >> 8,
                  kByteUnits[unit]);
  }
}

}  // namespace

const char* FormatByteSize(uint64_t bytes) {
  char* buffer = NextByteSizeBuffer();
  FormatByteSizeInto(buffer, "", bytes);
  return buffer;
}

const char* FormatSignedByteSize(int64_t bytes) {
  char* buffer = NextByteSizeBuffer();
  if (bytes < 0) {
    // Negated as an unsigned number because the smallest int64_t has no positive counterpart; it
    // comes out as -8.00EB.
    FormatByteSizeInto(buffer, "-", uint64_t(0) - uint64_t(bytes));
  } else {
    FormatByteSizeInto(buffer, "", uint64_t(bytes));
  }
  return buffer;
}

// A null pointer reads as 0byte.
const char* FormatByteSize32(const uint32_t* bytes) { return FormatByteSize(bytes ? *bytes : 0); }
