/*
 * Checks the text form of byte counts and the report that BuildMachineReport makes from a
 * SystemDescription. Each report test fills a description by hand, passes it in with a
 * MachineInfo, and compares the returned lines, the filled record or both. Whole lines are
 * compared with their exact blanks, so a change to a column width or a trailing blank breaks these
 * tests. The size texts live in a small ring of buffers, so each has to be compared before four
 * more are made.
 */
#include "app/system/machine_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace sysinfo = platform::sysinfo;

TEST(ByteSizeText, UnitsAndHundredthsFollowTheTable) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  // From MB up, two decimals come from the ten bits below the unit: 1572864 leaves 512 there, and
  // 512 * 25 >> 8 = 50. The rows sit on both sides of a unit change. UINT64_MAX is 15 whole EB
  // with a remainder of 1023, which is cut to 99 and not rounded up to 16.
  const Case cases[] = {
      {0, "0byte"},
      {1023, "1023byte"},
      {1024, "1KB"},
      {1536, "1KB"},  // no decimals for KB
      {1048575, "1023KB"},
      {1048576, "1.00MB"},
      {1572864, "1.50MB"},
      {1048576 + 1023 * 1024, "1.99MB"},  // hundredths truncate: 1023 * 25 >> 8 = 99
      {uint64_t(3) << 30, "3.00GB"},
      {(uint64_t(1) << 40) + (uint64_t(1) << 38), "1.25TB"},
      {uint64_t(1) << 50, "1.00PB"},
      {UINT64_MAX, "15.99EB"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(FormatByteSize(c.bytes), c.text) << c.bytes;
  }
}

TEST(ByteSizeText, SignedFormPrintsTheMagnitudeAfterAMinus) {
  EXPECT_STREQ(FormatSignedByteSize(-1572864), "-1.50MB");
  EXPECT_STREQ(FormatSignedByteSize(1023), "1023byte");
  // The magnitude of INT64_MIN is 2^63, one more than int64_t can hold, so it needs unsigned
  // arithmetic; 2^63 over 2^60 gives 8.00EB.
  EXPECT_STREQ(FormatSignedByteSize(INT64_MIN), "-8.00EB");
  const uint32_t count = 2048;
  EXPECT_STREQ(FormatByteSize32(&count), "2KB");
}

TEST(ByteSizeText, ATextSurvivesThreeMoreTextsOnTheSameThread) {
  // The pointer refers to a shared buffer and not to a copy, so three later calls have to land in
  // other buffers for the text to stay.
  const char* first = FormatByteSize(1);
  FormatByteSize(2);
  FormatByteSize(3);
  FormatByteSize(4);
  EXPECT_STREQ(first, "1byte");
  FormatByteSize(5);
  EXPECT_STREQ(first, "5byte");  // the ring of four buffers came round
}

SystemDescription FakeAmdMachine() {
  SystemDescription system;
  system.cpu.vendor_id = "AuthenticAMD";
  // The extra blanks are deliberate: the report trims both ends and squeezes each inner run to one
  // blank.
  system.cpu.model_name = "  AMD  Ryzen 7   5800X 8-Core Processor  ";
  system.cpu.family = 25;  // base 15 + extended 10
  system.cpu.model = 33;   // extended 2, base 1
  system.cpu.stepping = 0;
  // Older levels are listed beside newer ones because the feature line names just the highest: sse
  // to sse4_2 print as SSE4.2, avx and avx2 as AVX2, mmx with mmxext as MMX(AMD).
  system.cpu.flags = {"fpu", "tsc", "mmx", "sse", "sse2", "mmxext", "lm", "pni", "ssse3", "fma",
                      "sse4_1", "sse4_2", "avx", "sse4a", "3dnowprefetch", "bmi1", "avx2", "bmi2"};
  system.cpu.mhz = 3800.123;
  system.cpu.logical_threads = 16;
  system.cpu.physical_cores = 8;
  system.affinityMask = 0xFFFF;
  system.os.pretty_name = "Debian GNU/Linux 12 (bookworm)";
  system.os.sysname = "Linux";
  system.os.release = "6.1.0-18-amd64";
  system.os.machine = "x86_64";
  system.language = "ja_JP";
  system.memory.known = true;
  system.memory.total = uint64_t(16) << 30;
  system.memory.available = uint64_t(8) << 30;
  sysinfo::DriveDescription root;
  root.letter = 'C';
  root.type = sysinfo::kDriveFixed;
  root.fs_type = "ext4";
  root.label = "/";
  root.mount_point = "/";
  root.total = uint64_t(500) << 30;
  // 100 GB and half a GB, so that the free size has decimals to show: 100.50GB.
  root.free_total = (uint64_t(100) << 30) + (uint64_t(1) << 29);
  // The share has a mount point but no label or sizes, and its report line gives the type alone.
  sysinfo::DriveDescription share;
  share.letter = 'D';
  share.type = sysinfo::kDriveRemote;
  share.mount_point = "/mnt/share";
  sysinfo::DriveDescription disc;
  disc.letter = 'E';
  disc.type = sysinfo::kDriveCdRom;
  sysinfo::DriveDescription stick;
  stick.letter = 'F';
  stick.type = sysinfo::kDriveRemovable;
  system.drives = {root, share, disc, stick};
  system.systemDrive = 'C';
  system.temporaryDrive = 'C';
  return system;
}

TEST(MachineReport, WritesTheLinesOfARealMachineInOrder) {
  MachineInfo info;
  const std::vector<std::string> lines = BuildMachineReport(FakeAmdMachine(), &info);
  // The CPU ID line prints only the base parts, 0f and 01, although the description holds 25 and
  // 33. Continuation lines are indented by 17 blanks to reach the value column.
  const std::vector<std::string> expected = {
      "CPU Vendor:      AMD ",
      "CPU Feature:     FPU TimeStamp MMX(AMD) SSE4.2 AVX2 BMI2 FMA 3DNowPrefetch AMD64 ",
      "CPU ID:          Type:00 Family:0f Model:01 Stepping:00",
      "CPU Detected:    AMD Ryzen 7 5800X 8-Core Processor",
      "CPU Frequency:   3.80GHz",
      "CPU Number of    Physical cores:     8",
      "                 Logical threads:    16",
      "                 Logical processors: 16",
      "OS:              Debian GNU/Linux 12 (bookworm) (x86_64) 6.1.0-18-amd64",
      "User Language:   ja_JP",
      "Memory:          16.00GB",
      "Drive List:      C: HDD ext4 [/] 500.00GB(free: 100.50GB), system, temporary",
      "                 D: Remote Drive",
      "                 E: ODD",
      "                 F: Removable",
  };
  EXPECT_EQ(lines, expected);

  EXPECT_EQ(info.size, 600u);
  // The clock is in hundredths of a megahertz with the rest cut off: 3800.123 * 100 gives 380012.
  EXPECT_EQ(info.clock, 380012u);
  EXPECT_EQ(info.physicalCores, 8u);
  EXPECT_EQ(info.logicalThreads, 16u);
  EXPECT_EQ(info.logicalProcessors, 16u);
  EXPECT_STREQ(info.maker, "AMD ");
  EXPECT_STREQ(info.processorName, "AMD Ryzen 7 5800X 8-Core Processor");
  // Bit 4 is the CPUID position of the time stamp counter and bit 29 of the extended word that of
  // long mode, set here from "tsc" and "lm".
  EXPECT_EQ(info.features1 & (1u << 4), 1u << 4);
  EXPECT_EQ(info.extendedFeatures1 & (1u << 29), 1u << 29);
  EXPECT_EQ(info.memory.length, 64u);
  EXPECT_EQ(info.memory.totalPhys, uint64_t(16) << 30);
  // The load is the percentage in use: 8 of 16 GB are available, which leaves 50.
  EXPECT_EQ(info.memory.memoryLoad, 50u);
  // Drives are indexed by letter from A, so C is 2 and D is 3; A is not in the description and
  // stays absent.
  EXPECT_EQ(info.drives[2].present, 1);
  EXPECT_EQ(info.drives[2].flags, kDriveFixedOrRam | kDriveSystem | kDriveTemporary);
  EXPECT_EQ(info.drives[3].flags, 0);
  EXPECT_EQ(info.drives[0].present, 0);
  EXPECT_NE(info.windowsFlags & kOsVistaOrLater, 0u);
}

TEST(MachineReport, LogicalProcessorCountStopsAtTheFirstGapOfTheAffinityMask) {
  struct Case {
    uint64_t mask;
    uint32_t count;
  };
  // Counting starts at bit 0 and ends at the first clear bit, so 0b101 gives 1. The result is kept
  // between 1 and 32: an empty mask still counts one processor, and 64 set bits count 32.
  const Case cases[] = {{0, 1}, {0b1, 1}, {0b101, 1}, {0b11, 2}, {0b1111, 4}, {~uint64_t(0), 32}};
  for (const Case& c : cases) {
    SystemDescription system;
    system.affinityMask = c.mask;
    MachineInfo info;
    BuildMachineReport(system, &info);
    EXPECT_EQ(info.logicalProcessors, c.count) << c.mask;
  }
}

TEST(MachineReport, MakesUpANameWhenTheProcessorHasNoBrandString) {
  // With model_name left empty the name is made from vendor, family and model; a combination that
  // is not recognised prints its raw numbers instead.
  SystemDescription system;
  system.cpu.vendor_id = "GenuineIntel";
  system.cpu.family = 6;
  system.cpu.model = 8;
  system.cpu.stepping = 3;
  system.cpu.logical_threads = 1;
  MachineInfo info;
  std::vector<std::string> lines = BuildMachineReport(system, &info);
  EXPECT_STREQ(info.processorName, "Intel PentiumIII or Xeon or Celeron Processor");

  // The same record is filled again, so the second build has to replace the first name. The
  // unknown vendor's text ends in a blank of its own, hence the double blank in the expected name.
  system.cpu.vendor_id = "SomethingNew";
  system.cpu.family = 9;
  lines = BuildMachineReport(system, &info);
  EXPECT_STREQ(info.processorName, "Unknown  Unknown Processor (Type:00 Family:9, Model:8)");
  EXPECT_EQ(lines[0], "CPU Vendor:      Unknown ");
  EXPECT_EQ(lines[1], "CPU Feature:     ");
}

TEST(MachineReport, SmallMachineWritesNoProcessorCountsAndAnEmptyDriveList) {
  SystemDescription system;
  system.cpu.vendor_id = "GenuineIntel";
  system.cpu.model_name = "Intel(R) Core(TM) i5";
  system.cpu.family = 6;
  system.cpu.model = 0x9E;
  system.cpu.flags = {"fpu", "sse2", "lm"};  // no time stamp counter: no frequency line
  system.cpu.mhz = 3000.0;
  system.cpu.logical_threads = 1;
  system.affinityMask = 1;
  MachineInfo info;
  const std::vector<std::string> lines = BuildMachineReport(system, &info);
  // Each drive brings its own leading blank, so an empty list ends after 16 characters, one short
  // of the 17 that precede other values.
  const std::vector<std::string> expected = {
      "CPU Vendor:      Intel ",
      "CPU Feature:     FPU SSE2 Intel64 ",
      "CPU ID:          Type:00 Family:06 Model:0e Stepping:00",
      "CPU Detected:    Intel(R) Core(TM) i5",
      "OS:              Unknown OS Version 0.0.0 ",
      "User Language:   ",
      "Memory:          0byte",
      "Drive List:     ",
  };
  EXPECT_EQ(lines, expected);
  // The 3000 MHz of the description does not reach the record either when the tsc flag is absent.
  EXPECT_EQ(info.clock, 0u);
}

TEST(MachineReport, LongAndForeignTextsAreCutToTheirFieldsInCodePage932) {
  SystemDescription system;
  system.os.pretty_name = std::string(300, 'x');
  // Platform texts are UTF-8: eighteen kanji (36 bytes in code page 932), and a name with
  // characters code page 932 lacks.
  std::string kanji;
  for (int i = 0; i < 6; ++i) kanji += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  system.language = kanji;
  // The literal is split before "code" because a hex escape takes every hex digit that follows,
  // and the c would become part of \xAF.
  system.cpu.model_name = "\xC3\x9Cn\xC3\xAF" "code \xE2\x98\x83 CPU";
  system.cpu.logical_threads = 1;
  MachineInfo info;
  BuildMachineReport(system, &info);
  EXPECT_EQ(std::strlen(info.osName), 255u);
  // Thirty bytes are fifteen whole kanji; the sixteenth is dropped in one piece.
  EXPECT_EQ(std::strlen(info.userLanguage), 30u);  // never half a double-byte character
  EXPECT_STREQ(info.processorName, "?n?code ? CPU");
}

TEST(MachineReport, RamDriveOfTheTemporaryFolderIsReportedWithItsSizes) {
  SystemDescription system;
  sysinfo::DriveDescription root;
  root.letter = 'C';
  // No sizes are set for this drive, yet a fixed drive still prints them, as 0byte.
  root.type = sysinfo::kDriveFixed;
  root.fs_type = "overlay";
  root.label = "/";
  sysinfo::DriveDescription temp;
  temp.letter = 'D';
  temp.type = sysinfo::kDriveRamDisk;
  temp.fs_type = "tmpfs";
  temp.label = "/tmp";
  temp.total = 1 << 20;
  temp.free_total = 1 << 19;
  system.drives = {root, temp};
  system.systemDrive = 'C';
  system.temporaryDrive = 'D';
  MachineInfo info;
  const std::vector<std::string> lines = BuildMachineReport(system, &info);
  ASSERT_GE(lines.size(), 2u);
  // The drive lines come last, one for each drive, so they are found from the end whatever CPU and
  // OS lines precede them.
  EXPECT_EQ(lines[lines.size() - 2], "Drive List:      C: HDD overlay [/] 0byte(free: 0byte), system");
  EXPECT_EQ(lines.back(), "                 D: RAM Drive tmpfs [/tmp] 1.00MB(free: 512KB), temporary");
  EXPECT_EQ(info.drives[3].flags, kDriveFixedOrRam | kDriveTemporary);
}

}  // namespace
