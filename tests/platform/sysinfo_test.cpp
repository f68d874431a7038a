/*
 * Checks what the program learns about its host: processor, memory, operating system, language,
 * drives and system libraries. Most tests hand a piece of text in the format of a Linux system
 * file to a parser, so the expected fields do not depend on the machine; a few query the running
 * system and then assert little more than presence and bounds. The drive tests go in two steps:
 * ParseMounts turns table text into entries, and ChooseDrives turns entries into lettered drives.
 * The test for removable devices is passed in as a function, so each case decides the answer
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sysinfo/cpu_info.h"
#include "platform/sysinfo/drives.h"
#include "platform/sysinfo/memory_info.h"
#include "platform/sysinfo/os_info.h"
#include "platform/sysinfo/system_library.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::sysinfo;

// The later blocks carry a conflicting model name and flag set, which exposes a parser that lets
// them overwrite the first. Threads 0 and 1 share package 0 and core 0, so four threads give only
// three cores.
constexpr const char* kTwoCoreCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "model\t\t: 158\n"
    "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
    "stepping\t: 10\n"
    "cpu MHz\t\t: 3192.000\n"
    "physical id\t: 0\n"
    "core id\t\t: 0\n"
    "flags\t\t: fpu tsc mmx sse sse2 lm\n"
    "\n"
    "processor\t: 1\n"
    "vendor_id\t: GenuineIntel\n"
    "model name\t: something else\n"
    "physical id\t: 0\n"
    "core id\t\t: 0\n"
    "flags\t\t: avx512f\n"
    "\n"
    "processor\t: 2\n"
    "physical id\t: 0\n"
    "core id\t\t: 1\n"
    "\n"
    "processor\t: 3\n"
    "physical id\t: 1\n"
    "core id\t\t: 1\n";

TEST(CpuInfo, FirstProcessorDescribesTheChipAndCoresAreDistinctPackageCorePairs) {
  const CpuDescription cpu = ParseCpuInfo(kTwoCoreCpuInfo);
  EXPECT_EQ(cpu.vendor_id, "GenuineIntel");
  EXPECT_EQ(cpu.model_name, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
  EXPECT_EQ(cpu.family, 6);
  EXPECT_EQ(cpu.model, 158);
  EXPECT_EQ(cpu.stepping, 10);
  EXPECT_DOUBLE_EQ(cpu.mhz, 3192.0);
  EXPECT_EQ(cpu.logical_threads, 4);
  EXPECT_EQ(cpu.physical_cores, 3);  // (0,0), (0,1), (1,1)
  EXPECT_TRUE(cpu.has_flag("tsc"));
  EXPECT_FALSE(cpu.has_flag("avx512f"));  // the second processor's flags are not the chip's
}

TEST(CpuInfo, DamagedOrForeignTextLeavesFieldsUnknown) {
  const CpuDescription arm = ParseCpuInfo(
      "processor\t: 0\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd\nCPU implementer\t: 0x41\n"
      "cpu family\t: -3\nmodel\t: 99999999999\ncpu MHz\t: nonsense\nno colon here\n:\n");
  // One processor line counts as a thread, but without physical and core ids no core can be
  // counted. The negative family and the model too large for an int both end as -1, while an
  // unreadable clock ends as 0.0.
  EXPECT_EQ(arm.logical_threads, 1);
  EXPECT_EQ(arm.physical_cores, 0);
  EXPECT_TRUE(arm.vendor_id.empty());
  EXPECT_EQ(arm.family, -1);
  EXPECT_EQ(arm.model, -1);
  EXPECT_EQ(arm.mhz, 0.0);

  const CpuDescription empty = ParseCpuInfo("");
  EXPECT_EQ(empty.logical_threads, 0);
}

TEST(CpuInfo, ThisMachineHasAProcessorAndAnAffinityMask) {
  const CpuDescription cpu = ReadCpuDescription();
  EXPECT_GE(cpu.logical_threads, 1);
  // A running process may use at least one processor, so a mask of zero can only mean that the
  // query failed.
  EXPECT_NE(ProcessAffinityMask(), 0u);
}

TEST(MemInfo, ReadsKilobyteValuesAsBytes) {
  const MemoryDescription memory = ParseMemInfo(
      "MemTotal:       16384000 kB\nMemFree:         1000 kB\nMemAvailable:    8192000 kB\n"
      "SwapTotal:       2048 kB\nSwapFree:        1024 kB\n");
  EXPECT_TRUE(memory.known);
  // The product is 16,777,216,000, beyond 32 bits, so the suffix keeps the expected value in
  // 64-bit arithmetic.
  EXPECT_EQ(memory.total, 16384000ull * 1024);
  EXPECT_EQ(memory.available, 8192000ull * 1024);
  EXPECT_EQ(memory.swap_total, 2048ull * 1024);
  EXPECT_EQ(memory.swap_free, 1024ull * 1024);
}

TEST(MemInfo, OverflowingOrNegativeOrInconsistentNumbersAreNotBelieved) {
  const MemoryDescription memory = ParseMemInfo(
      "MemTotal: 99999999999999999999 kB\nMemFree: -5 kB\nSwapTotal: 10 kB\nSwapFree: 20 kB\n");
  // The total is above the largest 64-bit number, so it counts as absent rather than wrapping to a
  // plausible size. Free swap of 20 kB against a total of 10 kB must come out equal to the total.
  EXPECT_FALSE(memory.known);
  EXPECT_EQ(memory.total, 0u);
  EXPECT_EQ(memory.available, 0u);
  EXPECT_EQ(memory.swap_free, memory.swap_total);

  // Without MemAvailable (old kernels) the free memory stands in, never above the total.
  const MemoryDescription old = ParseMemInfo("MemTotal: 100 kB\nMemFree: 400 kB\n");
  EXPECT_EQ(old.available, old.total);
}

TEST(OsRelease, PrettyNameOrNameAndVersion) {
  struct Case {
    const char* text;
    const char* name;
  };
  // PRETTY_NAME wins even when NAME comes first; without it NAME and VERSION are joined by a
  // space. Quotes of either kind, escapes and a trailing carriage return are removed, but a lone
  // quote has no partner and stays as text.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"NAME=Fedora\nVERSION=\"39 (Workstation)\"\n", "Fedora 39 (Workstation)"},
      {"# comment\nPRETTY_NAME='Single quoted'\r\n", "Single quoted"},
      {"PRETTY_NAME=\"Escaped \\\"quote\\\"\"\n", "Escaped \"quote\""},
      {"PRETTY_NAME=\"\n", "\""},
      {"garbage without equals\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseOsReleaseName(c.text), c.name) << c.text;
}

TEST(OsRelease, ThisSystemHasAKernel) {
  const OsDescription os = ReadOsDescription();
  EXPECT_FALSE(os.sysname.empty());
  EXPECT_FALSE(os.release.empty());
}

TEST(UserLanguage, TakesTheLocaleNameWithoutCodeSet) {
  const test_support::SavedEnvironment saved_environment;
  // LC_ALL takes precedence over the other locale variables, so setting it alone decides the
  // result on every host. Both the code set after the dot and the modifier after the @ must go.
  setenv("LC_ALL", "ja_JP.UTF-8@variant", 1);
  EXPECT_EQ(UserLanguageName(), "ja_JP");
}

bool NothingRemovable(const std::string&) { return false; }
bool UsbIsRemovable(const std::string& device) { return device == "/dev/sdb1"; }

TEST(Drives, RootIsCAndEveryOtherDiskShareAndDiscFollowsInMountOrder) {
  // Ten mounts lead to six drives: proc, the tmpfs on /dev/shm and the squashfs image are dropped,
  // and /srv/bind repeats /dev/sda2, which /home already stands for. Home is listed before the
  // root here, yet the root must still get C.
  const std::vector<MountEntry> mounts = ParseMounts(
      "proc /proc proc rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "/dev/sda2 /srv/bind ext4 rw 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "/dev/sr0 /media/cd iso9660 ro 0 0\n"
      "/dev/sdb1 /media/My\\040Stick vfat rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n");
  ASSERT_EQ(mounts.size(), 10u);
  // The mounts table writes a space as the octal escape \040, since plain spaces separate its
  // fields.
  EXPECT_EQ(mounts[7].mount_point, "/media/My Stick");

  // The second argument lies below /tmp, and that is what lets the tmpfs mounted there count as a
  // drive.
  const std::vector<DriveDescription> drives = ChooseDrives(mounts, "/tmp/x", &UsbIsRemovable);
  struct Expected {
    char letter;
    DriveType type;
    const char* mount_point;
  };
  const Expected expected[] = {
      {'C', kDriveFixed, "/"},           {'D', kDriveFixed, "/home"},
      {'E', kDriveRemote, "/mnt/nfs"},   {'F', kDriveCdRom, "/media/cd"},
      {'G', kDriveRemovable, "/media/My Stick"}, {'H', kDriveRamDisk, "/tmp"},
  };
  // The loop runs over drives but also indexes expected, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].letter, expected[i].letter) << i;
    EXPECT_EQ(drives[i].type, expected[i].type) << i;
    EXPECT_EQ(drives[i].mount_point, expected[i].mount_point) << i;
  }
  // The path lies below both / and /tmp; the deeper mount decides.
  EXPECT_EQ(DriveLetterOfPath(drives, "/tmp/x"), 'H');
  EXPECT_EQ(DriveLetterOfPath(drives, "/home/user"), 'D');
  EXPECT_EQ(DriveLetterOfPath(drives, "/homework"), 'C');  // not below /home
  EXPECT_EQ(DriveLetterOfPath(drives, "relative"), 0);
}

TEST(Drives, TmpfsOutsideTheTemporaryFolderAndSurplusMountsAreLeftOut) {
  // The root is kept although its device is not a /dev node. With it there are 41 candidates for
  // the 24 letters from C to Z, so only 23 of the 40 disks find room.
  std::string table = "overlay / overlay rw 0 0\ntmpfs /run tmpfs rw 0 0\n";
  for (int i = 0; i < 40; ++i) {
    table += "/dev/vd" + std::to_string(i) + " /mnt/" + std::to_string(i) + " ext4 rw 0 0\n";
  }
  const std::vector<DriveDescription> drives = ChooseDrives(ParseMounts(table), "/var/tmp", &NothingRemovable);
  ASSERT_EQ(drives.size(), 24u);  // C..Z
  EXPECT_EQ(drives.front().type, kDriveFixed);
  EXPECT_EQ(drives.front().fs_type, "overlay");
  EXPECT_EQ(drives.back().letter, 'Z');
  EXPECT_EQ(drives[1].mount_point, "/mnt/0");
}

TEST(Drives, MalformedLinesAndEscapesAreSafe) {
  const std::vector<MountEntry> mounts = ParseMounts("onlyone\n/dev/a /x\\04 ext4\n/dev/b /y\\ z ext4\n\n");
  // The line with a single field and the blank line yield no entry. In the others, \04 is one
  // digit short of an octal escape and stays as written, and the backslash before the space does
  // not keep the space from ending the field.
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].mount_point, "/x\\04");
  EXPECT_EQ(mounts[1].mount_point, "/y\\");
}

TEST(Drives, GetDriveInfoOfTheRootDriveHasSizes) {
  // The lower-case letter must find drive C as well.
  const DriveInfo root = GetDriveInfo('c');
  EXPECT_EQ(root.type, kDriveFixed);
  EXPECT_GT(root.total, 0u);
  EXPECT_LE(root.free_total, root.total);
  // File systems may reserve blocks for the superuser, so a user's share can be smaller than the
  // free total but never larger.
  EXPECT_LE(root.free_to_user, root.free_total);
  EXPECT_EQ(root.volume_name, "/");
  EXPECT_EQ(GetDriveInfo('A').type, kDriveNoRootDir);
}

// In a chroot or some containers the mounts table has no entry for the process's root: the root
// drive must still be found from "/" itself.
TEST(Drives, RootMissingFromTheMountsTableIsFoundFromThePathItself) {
  const MountEntry unlisted = MountEntryOfPath("/", ParseMounts("proc /proc proc rw 0 0\n"));
  // The table offers only proc, so the type has to come from the path itself and must not be
  // borrowed from that entry.
  EXPECT_EQ(unlisted.mount_point, "/");
  EXPECT_FALSE(unlisted.fs_type.empty());
  EXPECT_NE(unlisted.fs_type, "proc");

  const std::vector<DriveDescription> drives =
      ChooseDrives({unlisted, {"proc", "/proc", "proc"}}, "/tmp", &NothingRemovable);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front().letter, 'C');
  EXPECT_EQ(drives.front().type, kDriveFixed);
  EXPECT_EQ(drives.front().label, "/");

  // A listed mount with the root's own device names it.
  const MountEntry named = MountEntryOfPath("/", ParseMounts("/dev/root / rootfs-name rw 0 0\n"));
  // No real file system is called rootfs-name, so seeing it proves that the values came from the
  // table.
  EXPECT_EQ(named.device, "/dev/root");
  EXPECT_EQ(named.fs_type, "rootfs-name");
}

TEST(SystemLibrary, LoadsOnlyBareNamesFromTheSystemFolders) {
  uint32_t error = 0;
  EXPECT_EQ(LoadSystemLibrary(nullptr, &error), nullptr);
  EXPECT_EQ(error, kErrorBadArguments);
  EXPECT_EQ(LoadSystemLibrary("", &error), nullptr);
  EXPECT_EQ(error, kErrorBadArguments);
  // A name with a path in it is a bad argument, whereas d3d9.dll below is a proper bare name that
  // is merely not found; callers can tell the two apart by the error.
  EXPECT_EQ(LoadSystemLibrary("../lib/libc.so.6", &error), nullptr);
  EXPECT_EQ(error, kErrorBadArguments);
  EXPECT_EQ(LoadSystemLibrary("d3d9.dll", &error), nullptr);
  EXPECT_EQ(error, kErrorModuleNotFound);

  void* libm = LoadSystemLibrary("libm.so.6", &error);
  ASSERT_NE(libm, nullptr);
  // The variable still held the module-not-found code of the previous call, so this shows that
  // success resets it.
  EXPECT_EQ(error, 0u);
  EXPECT_NE(FindSystemLibrarySymbol(libm, "cos"), nullptr);
  EXPECT_EQ(FindSystemLibrarySymbol(libm, "Direct3DCreate9On12Ex"), nullptr);
  FreeSystemLibrary(libm);
}

}  // namespace
