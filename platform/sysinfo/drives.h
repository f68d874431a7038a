#pragma once
// The mounted file systems, presented as the drive letters the game's reports expect: the root
// file system is C:, then every further disk, network share, optical disc and the RAM disk that
// holds the temporary folder, in mount order, up to Z:.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sysinfo {

enum DriveType : uint32_t {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

struct MountEntry {
  std::string device;
  std::string mount_point;
  std::string fs_type;
};

struct DriveDescription {
  char letter = 0;            // 'C'..'Z'
  DriveType type = kDriveUnknown;
  std::string mount_point;
  std::string device;
  std::string fs_type;        // the file-system name
  std::string label;          // the volume name: the mount point
  uint64_t total = 0;         // sizes only for fixed and RAM drives
  uint64_t free_total = 0;
  uint64_t free_to_user = 0;
};

// Entries of a mounts table (/proc/self/mounts), octal escapes decoded.
std::vector<MountEntry> ParseMounts(const std::string& text);

// Which mounts become drives, in letter order. `is_removable` tells whether a block device is
// removable; `temp_folder` is the temporary folder (a tmpfs holding it becomes a RAM drive).
std::vector<DriveDescription> ChooseDrives(const std::vector<MountEntry>& mounts,
                                           const std::string& temp_folder,
                                           bool (*is_removable)(const std::string& device));

// The mount holding `path`, found by the path's own device number: the mounts table only names it
// (device and file-system type). In a chroot or a container the process's root is often not in the
// table at all; the entry is then made from the path itself (no device, the type from statfs).
MountEntry MountEntryOfPath(const std::string& path, const std::vector<MountEntry>& mounts);

// The drives of this machine, with their sizes.
std::vector<DriveDescription> ReadDrives();

// The letter of the drive holding `path` (the longest mount point that contains it); 0 when none.
char DriveLetterOfPath(const std::vector<DriveDescription>& drives, const std::string& path);

// The temporary folder: $TMPDIR, else /tmp.
std::string TemporaryFolder();

}  // namespace platform::sysinfo

struct DriveInfo {
  uint32_t type = platform::sysinfo::kDriveNoRootDir;
  uint64_t free_to_user = 0;
  uint64_t total = 0;
  uint64_t free_total = 0;
  std::string volume_name;
  std::string file_system_name;
};

// The drive type of a letter; for fixed and RAM drives also the sizes and names (zero sizes and
// empty names otherwise). A letter without a drive has the type "no root folder" (1).
DriveInfo GetDriveInfo(char drive_letter);
