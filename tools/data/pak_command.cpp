// pak create OUT.pak DIR [--cp932] | pak list ARCHIVE | pak extract ARCHIVE DIR
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "tools/data/commands.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/pak_writer.h"

namespace cp = platform::codepage;

namespace {

int PakUsage() {
  std::fputs(
      "usage: marrowen-data pak create OUT.pak DIR [--cp932]\n"
      "       marrowen-data pak list ARCHIVE\n"
      "       marrowen-data pak extract ARCHIVE DIR\n",
      stderr);
  return 2;
}

int PakError(const char* format, const char* a, const char* b = "") {
  std::fputs("marrowen-data: pak: ", stderr);
  std::fprintf(stderr, format, a, b);
  std::fputc('\n', stderr);
  return 1;
}

int Create(int argc, char** argv) {
  if (argc != 2 && argc != 3) return PakUsage();
  PakNameEncoding encoding = PakNameEncoding::utf8;
  if (argc == 3) {
    if (std::strcmp(argv[2], "--cp932") != 0) return PakUsage();
    encoding = PakNameEncoding::cp932;
  }
  const std::wstring out = cp::file_name_to_wide(argv[0]);
  const std::wstring folder = cp::file_name_to_wide(argv[1]);
  if (out.empty() || folder.empty()) return PakError("paths must be UTF-8: %s %s", argv[0], argv[1]);
  if (!WritePakArchive(out.c_str(), folder.c_str(), encoding))
    return PakError("cannot pack \"%s\" into \"%s\"", argv[1], argv[0]);
  return 0;
}

bool OpenArchive(const char* path, PakFile& archive) {
  const std::wstring wide = cp::file_name_to_wide(path);
  return !wide.empty() && archive.open(wide.c_str());
}

int NotReadable(const char* path, const PakFile& archive) {
  return PakError("\"%s\" is not a readable archive: %s", path, archive.error().c_str());
}

int List(int argc, char** argv) {
  if (argc != 1) return PakUsage();
  PakFile archive;
  if (!OpenArchive(argv[0], archive)) return NotReadable(argv[0], archive);
  archive.walk([](const std::wstring& item_path, const PakEntry& entry) {
    const std::string path = cp::wide_to_file_name(item_path);
    if (entry.is_directory())
      std::printf("%12s %12s %20llu %s\\\n", "<dir>", "", static_cast<unsigned long long>(entry.last_write),
                  path.c_str());
    else
      std::printf("%12llu %12llu %20llu %s\n", static_cast<unsigned long long>(entry.size),
                  static_cast<unsigned long long>(entry.packed_size),
                  static_cast<unsigned long long>(entry.last_write), path.c_str());
    return true;
  });
  return 0;
}

// Splits a stored path into the parts it names; false unless every part is a plain name.
bool SafeParts(const std::wstring& path, std::vector<std::string>& parts) {
  parts.clear();
  size_t at = 0;
  for (;;) {
    const size_t slash = path.find(L'\\', at);
    const std::wstring part = path.substr(at, slash == std::wstring::npos ? std::wstring::npos : slash - at);
    if (part.empty() || part == L"." || part == L".." || part.find(L'/') != std::wstring::npos)
      return false;
    std::string native = cp::wide_to_file_name(part);
    if (native.empty()) return false;
    parts.push_back(std::move(native));
    if (slash == std::wstring::npos) return true;
    at = slash + 1;
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

void SetModificationTime(int fd, uint64_t file_time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  if (file_time == 0) return;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(static_cast<int64_t>(file_time / 10000000) - kSecondsFrom1601To1970);
  times[1].tv_nsec = static_cast<long>(file_time % 10000000) * 100;
  futimens(fd, times);
}

// The folders opened for the last entry, reused while entries stay in them (archives list a
// folder's entries together), so a deep tree costs no more than a shallow one.
struct OpenFolders {
  std::vector<std::string> names;
  std::vector<Descriptor> descriptors;
};

// Opens (creating when missing) the folder chain of the first `count` parts below `root` without
// following any link: a link or a file where a folder belongs is refused, so nothing lands
// outside the target. Returns the innermost folder's descriptor, or -1.
int OpenFolderChain(int root, const std::vector<std::string>& parts, size_t count, OpenFolders& open,
                    std::string& failure) {
  size_t kept = 0;
  while (kept < count && kept < open.names.size() && open.names[kept] == parts[kept]) ++kept;
  open.names.resize(kept);
  open.descriptors.resize(kept);
  for (size_t i = kept; i < count; ++i) {
    const int parent = i == 0 ? root : open.descriptors.back().get();
    if (::mkdirat(parent, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
      failure = std::string("cannot create folder \"") + parts[i] + "\": " + std::strerror(errno);
      return -1;
    }
    Descriptor next(::openat(parent, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      failure = (errno == ELOOP || errno == ENOTDIR)
                    ? "\"" + parts[i] + "\" exists and is not a folder (a link or a file); refusing to write through it"
                    : std::string("cannot open folder \"") + parts[i] + "\": " + std::strerror(errno);
      return -1;
    }
    open.names.push_back(parts[i]);
    open.descriptors.push_back(std::move(next));
  }
  return count == 0 ? root : open.descriptors[count - 1].get();
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes one entry as a new file in `folder`, inflating it piece by piece: a link of that name
// is refused, and an existing file is replaced rather than written into (it may be a hard link
// to a file elsewhere).
bool WriteNewFile(int folder, const std::string& name, PakFile& archive, const PakEntry& entry,
                  bool& damaged, std::string& failure) {
  damaged = false;
  struct stat info;
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(info.st_mode)) {
      failure = "\"" + name + "\" exists as a link; refusing to write through it";
      return false;
    }
    if (S_ISDIR(info.st_mode)) {
      failure = "\"" + name + "\" exists as a folder";
      return false;
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0) {
      failure = "cannot replace \"" + name + "\": " + std::strerror(errno);
      return false;
    }
  }
  Descriptor out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    failure = "cannot create \"" + name + "\": " + std::strerror(errno);
    return false;
  }
  bool written = true;
  const bool read = archive.read_stream(entry, [&](const uint8_t* data, size_t size) {
    written = WriteAll(out.get(), data, size);
    return written;
  });
  if (!written) {
    failure = "cannot write \"" + name + "\": " + std::strerror(errno);
    return false;
  }
  if (!read) {
    damaged = true;
    ::unlinkat(folder, name.c_str(), 0);  // no half file is left behind
    return false;
  }
  SetModificationTime(out.get(), entry.last_write);
  return true;
}

// The entry the game reads for each file path, by its position in the walk: of entries whose
// paths are equal without regard to case, the first, unless a later one was written later.
std::vector<bool> EntriesTheGameReads(const PakFile& archive, size_t& skipped, std::wstring& first_skipped) {
  std::vector<bool> read_by_game;
  std::unordered_map<std::wstring, std::pair<size_t, uint64_t>> chosen;
  archive.walk([&](const std::wstring& item_path, const PakEntry& entry) {
    const size_t position = read_by_game.size();
    read_by_game.push_back(!entry.is_directory());
    if (entry.is_directory()) return true;
    const auto [found, added] = chosen.try_emplace(ArchiveLowerCase(item_path), position, entry.last_write);
    if (added) return true;
    if (skipped++ == 0) first_skipped = item_path;
    if (found->second.second < entry.last_write) {
      read_by_game[found->second.first] = false;
      found->second = {position, entry.last_write};
    } else {
      read_by_game[position] = false;
    }
    return true;
  });
  return read_by_game;
}

int Extract(int argc, char** argv) {
  if (argc != 2) return PakUsage();
  PakFile archive;
  if (!OpenArchive(argv[0], archive)) return NotReadable(argv[0], archive);
  // The target folder itself is the user's choice and may be reached through a link; nothing
  // below it is.
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  if (error) return PakError("cannot create \"%s\"%s", argv[1]);
  Descriptor root(::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return PakError("cannot open \"%s\"%s", argv[1]);

  size_t skipped = 0;
  std::wstring first_skipped;
  const std::vector<bool> read_by_game = EntriesTheGameReads(archive, skipped, first_skipped);
  if (skipped > 0) {
    std::fprintf(stderr,
                 "marrowen-data: pak: %zu entr%s of a name already in \"%s\" skipped (first: \"%s\"); "
                 "each name is extracted as the game reads it\n",
                 skipped, skipped == 1 ? "y" : "ies", argv[0], cp::wide_to_file_name(first_skipped).c_str());
  }

  std::vector<std::string> parts;
  std::vector<std::pair<std::vector<std::string>, uint64_t>> folder_times;
  OpenFolders open;
  int result = 0;
  size_t position = 0;
  archive.walk([&](const std::wstring& item_path, const PakEntry& entry) {
    if (!entry.is_directory() && !read_by_game[position++]) return true;
    if (entry.is_directory()) ++position;
    const std::string shown = cp::wide_to_file_name(item_path);
    if (!SafeParts(item_path, parts)) {
      result = PakError("unsafe name \"%s\" in \"%s\"", shown.c_str(), argv[0]);
      return false;
    }
    std::string failure;
    const size_t folder_parts = entry.is_directory() ? parts.size() : parts.size() - 1;
    const int folder = OpenFolderChain(root.get(), parts, folder_parts, open, failure);
    if (folder < 0) {
      result = PakError("\"%s\": %s", shown.c_str(), failure.c_str());
      return false;
    }
    if (entry.is_directory()) {
      folder_times.emplace_back(parts, entry.last_write);
      return true;
    }
    bool damaged = false;
    if (!WriteNewFile(folder, parts.back(), archive, entry, damaged, failure)) {
      result = damaged ? PakError("damaged data of \"%s\" in \"%s\"", shown.c_str(), argv[0])
                       : PakError("\"%s\": %s", shown.c_str(), failure.c_str());
      return false;
    }
    return true;
  });
  if (result != 0) return result;
  // Folders last: writing their files changed their times.
  for (auto it = folder_times.rbegin(); it != folder_times.rend(); ++it) {
    std::string failure;
    const int folder = OpenFolderChain(root.get(), it->first, it->first.size(), open, failure);
    if (folder >= 0) SetModificationTime(folder, it->second);
  }
  return 0;
}

// Allocation failures anywhere below become an error, never an abort.
template <typename Command>
int Guarded(Command command, int argc, char** argv) {
  try {
    return command(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("marrowen-data: pak: out of memory\n", stderr);
    return 1;
  }
}

}  // namespace

int RunPakCommand(int argc, char** argv) {
  if (argc < 1) return PakUsage();
  if (std::strcmp(argv[0], "create") == 0) return Create(argc - 1, argv + 1);
  if (std::strcmp(argv[0], "list") == 0) return Guarded(List, argc - 1, argv + 1);
  if (std::strcmp(argv[0], "extract") == 0) return Guarded(Extract, argc - 1, argv + 1);
  return PakUsage();
}
