/*
 * Presents Linux mounts as lettered drives. ReadDrives parses the mount table, makes sure that a
 * root entry exists, lets ChooseDrives pick and classify the mounts, and then fills in the sizes
 * of fixed and RAM drives. ChooseDrives works only on its arguments, with the test for removable
 * devices passed in. Letters follow the order of selection from C, so they depend on the current
 * mount table, and GetDriveInfo builds the list anew on each call.
 */
#include "platform/sysinfo/drives.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/sysinfo/text_file.h"

namespace platform::sysinfo {
namespace {

constexpr char kFirstLetter = 'C';
constexpr char kLastLetter = 'Z';

// Mount tables write space, tab, newline and backslash as \040, \011, \012 and \134.
std::string DecodeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three characters after the backslash; a shorter or non-octal sequence is
    // copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        // "\040" gives 0 x 64 + 4 x 8 + 0 = 32, a space. The first digit stops at 3, so the value
        // fits in one byte.
        out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool IsRemoteFileSystem(const std::string& type) {
  static const std::set<std::string> kRemote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs",
                                               "9p", "afs", "ceph", "glusterfs", "fuse.sshfs",
                                               "sshfs", "davfs", "fuse.davfs2"};
  return kRemote.count(type) != 0;
}

bool IsOpticalFileSystem(const std::string& type) { return type == "iso9660" || type == "udf"; }

bool PathIsBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  // The character after the prefix must be a slash or the end: "/home/a" is below "/home", but
  // "/homework" is not. The root is handled above because its own name already ends in the slash.
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

bool BlockDeviceIsRemovable(const std::string& device) {
  std::error_code error;
  // Resolves links such as those under /dev/disk to the real device node, whose file name is the
  // key in /sys/class/block. A device that cannot be resolved counts as not removable.
  const std::filesystem::path resolved = std::filesystem::canonical(device, error);
  if (error) return false;
  const std::filesystem::path sys_entry =
      std::filesystem::canonical("/sys/class/block" / resolved.filename(), error);
  if (error) return false;
  // A partition's own entry has no "removable"; its disk (the parent entry) has.
  for (const auto& candidate : {sys_entry / "removable", sys_entry.parent_path() / "removable"}) {
    const std::string text = ReadSystemTextFile(candidate.c_str());
    if (!text.empty()) return text[0] == '1';
  }
  return false;
}

// File-system names of the statfs magic numbers the root is likely to have.
std::string FileSystemNameOfMagic(unsigned long magic) {
  switch (magic) {
    case 0xEF53: return "ext4";
    case 0x794C7630: return "overlay";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x2FC12FC1: return "zfs";
    case 0xF2F52010: return "f2fs";
    case 0x858458F6: return "ramfs";
    case 0x73717368: return "squashfs";
    case 0x65735546: return "fuse";
    case 0x6969: return "nfs";
    case 0x01021997: return "9p";
    default: return "unknown";
  }
}

}  // namespace

// Finds a device and file system type for a path that need not be a mount point itself, by
// comparing device numbers with the listed mounts. If none matches, the type comes from statfs and
// the device stays empty.
MountEntry MountEntryOfPath(const std::string& path, const std::vector<MountEntry>& mounts) {
  struct stat target {};
  if (stat(path.c_str(), &target) == 0) {
    // Any mount of the same device names it; one above the path (the longest) is preferred.
    const MountEntry* best = nullptr;
    bool best_above = false;
    for (const auto& entry : mounts) {
      struct stat mount_point {};
      if (stat(entry.mount_point.c_str(), &mount_point) != 0 || mount_point.st_dev != target.st_dev) continue;
      const bool above = PathIsBelow(path, entry.mount_point);
      // The first mount on the same device is taken as a fallback, and after that only a mount
      // above the path can replace it. Among those the longest wins, and on equal length the later
      // one, which covers the earlier.
      if (!best || (above && (!best_above || entry.mount_point.size() >= best->mount_point.size()))) {
        best = &entry;
        best_above = above;
      }
    }
    // The entry carries the requested path as its mount point, not that of the mount that matched.
    if (best) return {best->device, path, best->fs_type};
  }
  MountEntry made;
  made.mount_point = path;
  struct statfs stats {};
  made.fs_type = statfs(path.c_str(), &stats) == 0 ? FileSystemNameOfMagic(stats.f_type) : "unknown";
  return made;
}

std::vector<MountEntry> ParseMounts(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    MountEntry entry;
    // Only the first three fields are used; lines with fewer are skipped.
    if (!(fields >> entry.device >> entry.mount_point >> entry.fs_type)) continue;
    entry.device = DecodeMountField(entry.device);
    entry.mount_point = DecodeMountField(entry.mount_point);
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

std::vector<DriveDescription> ChooseDrives(const std::vector<MountEntry>& mounts,
                                           const std::string& temp_folder,
                                           bool (*is_removable)(const std::string& device)) {
  // The mount that holds the temporary folder: the longest mount point above it.
  const MountEntry* temp_mount = nullptr;
  for (const auto& entry : mounts) {
    // With the folder "/tmp/x" and mounts "/" and "/tmp", "/tmp" wins. The >= lets a later mount
    // on the same point replace an earlier one.
    if (PathIsBelow(temp_folder, entry.mount_point) &&
        (!temp_mount || entry.mount_point.size() >= temp_mount->mount_point.size())) {
      temp_mount = &entry;
    }
  }

  std::vector<DriveDescription> drives;
  std::set<std::string> devices_seen;
  std::set<std::string> mount_points_seen;
  auto add = [&](const MountEntry& entry, DriveType type) {
    // C to Z leaves 24 letters, and mounts beyond that are dropped. The letter is C plus the
    // number of drives so far, so a skipped mount leaves no gap.
    if (drives.size() >= size_t(kLastLetter - kFirstLetter + 1)) return;
    if (!mount_points_seen.insert(entry.mount_point).second) return;
    DriveDescription drive;
    drive.letter = char(kFirstLetter + drives.size());
    drive.type = type;
    drive.mount_point = entry.mount_point;
    drive.device = entry.device;
    drive.fs_type = entry.fs_type;
    drive.label = entry.mount_point;
    drives.push_back(std::move(drive));
  };

  // The root file system is always C:, whatever it is mounted from.
  for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
    // The search runs from the end because a later mount on "/" covers an earlier one. Adding the
    // root before the others is what gives it C.
    if (it->mount_point == "/") {
      // Marks the root's device as used, so that another mount of the same disk does not become a
      // second drive.
      devices_seen.insert(it->device);
      add(*it, kDriveFixed);
      break;
    }
  }
  for (const auto& entry : mounts) {
    if (entry.mount_point == "/") continue;
    // Remote types are tested first, since their device field names a server or share rather than
    // a /dev/ node. They skip the device check, so two mount points of one share become two
    // drives.
    if (IsRemoteFileSystem(entry.fs_type)) {
      add(entry, kDriveRemote);
    } else if (entry.device.rfind("/dev/", 0) == 0 && entry.fs_type != "squashfs") {
      // A disk mounted in several places (bind mounts) is one drive.
      if (!devices_seen.insert(entry.device).second) continue;
      if (IsOpticalFileSystem(entry.fs_type)) {
        add(entry, kDriveCdRom);
      } else if (is_removable && is_removable(entry.device)) {
        add(entry, kDriveRemovable);
      } else {
        add(entry, kDriveFixed);
      }
    } else if (&entry == temp_mount && entry.fs_type == "tmpfs") {
      // Of the tmpfs mounts, only the one holding the temporary folder becomes a drive; others,
      // such as /run or /dev/shm, get no letter. Pseudo file systems such as proc match no branch
      // either.
      add(entry, kDriveRamDisk);
    }
  }
  return drives;
}

std::vector<DriveDescription> ReadDrives() {
  std::vector<MountEntry> mounts = ParseMounts(ReadSystemTextFile("/proc/self/mounts"));
  const bool root_listed =
      std::any_of(mounts.begin(), mounts.end(), [](const MountEntry& entry) { return entry.mount_point == "/"; });
  // ChooseDrives can reserve C only for a listed root, so one is made when the table has none, for
  // example when /proc cannot be read.
  if (!root_listed) mounts.insert(mounts.begin(), MountEntryOfPath("/", mounts));
  std::vector<DriveDescription> drives = ChooseDrives(mounts, TemporaryFolder(), &BlockDeviceIsRemovable);
  for (auto& drive : drives) {
    // Remote, optical and removable drives are not queried and keep their default sizes; a statvfs
    // on a network mount can block while its server does not answer.
    if (drive.type != kDriveFixed && drive.type != kDriveRamDisk) continue;
    struct statvfs stats {};
    if (statvfs(drive.mount_point.c_str(), &stats) != 0) continue;
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0. For example, 1000
    // blocks of 4096 bytes give 4096000 bytes.
    const uint64_t unit = stats.f_frsize ? stats.f_frsize : stats.f_bsize;
    drive.total = uint64_t(stats.f_blocks) * unit;
    drive.free_total = uint64_t(stats.f_bfree) * unit;
    // f_bavail leaves out the blocks reserved for the superuser, so it can be smaller than the
    // free total.
    drive.free_to_user = uint64_t(stats.f_bavail) * unit;
  }
  return drives;
}

// Picks the drive with the longest mount point above the path, so a file on a disk mounted at
// "/home" gets that disk's letter and not C. The result is 0 when no drive contains the path.
char DriveLetterOfPath(const std::vector<DriveDescription>& drives, const std::string& path) {
  const DriveDescription* best = nullptr;
  for (const auto& drive : drives) {
    if (PathIsBelow(path, drive.mount_point) &&
        (!best || drive.mount_point.size() > best->mount_point.size())) {
      best = &drive;
    }
  }
  return best ? best->letter : 0;
}

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = (folder && *folder) ? folder : "/tmp";
  std::error_code error;
  // Mount points are matched as plain text, so links in the path are resolved first. The weak form
  // also accepts a folder that does not exist yet; on an error the path is used unresolved.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

}  // namespace platform::sysinfo

// Accepts either case of the letter. A letter without a drive returns the default DriveInfo, and
// remote, optical and removable drives fill in only the type.
DriveInfo GetDriveInfo(char drive_letter) {
  DriveInfo info;
  if (drive_letter >= 'a' && drive_letter <= 'z') drive_letter = char(drive_letter - 'a' + 'A');
  for (const auto& drive : platform::sysinfo::ReadDrives()) {
    if (drive.letter != drive_letter) continue;
    info.type = drive.type;
    if (drive.type == platform::sysinfo::kDriveFixed || drive.type == platform::sysinfo::kDriveRamDisk) {
      info.free_to_user = drive.free_to_user;
      info.total = drive.total;
      info.free_total = drive.free_total;
      info.volume_name = drive.label;
      info.file_system_name = drive.fs_type;
    }
    break;
  }
  return info;
}
