#pragma once
// PAK archives: mounting, the merged directory tree of all archives, lookups and reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync/event.h"
#include "vlib/files/file_layer.h"

struct ArchiveSearchState;  // where a search stands in the directory tree

// The lookup record: the found entry, plus the state that a continued (null-path) search needs.
struct ArchiveFindData : FileFindData {
  std::wstring pattern;
  std::shared_ptr<ArchiveSearchState> state;
};

// Beyond what the format itself rules out, the reader refuses:
// - reading an archived folder: ReadArchiveFile fails for it (its size is a child count), as
//   reading a folder on disk fails;
// - more than 65,536 archives: tree nodes name their archive by a 16-bit list position;
// - an archive with a name that does not decode in its code page: none of its entries is
//   merged, MountArchive (or its ready event) reports the failure, and the archive leaves the
//   list, so an archive that cannot be indexed is never read from.
bool MountArchive(const wchar_t* path, platform::sync::Event* ready);
bool MountArchives(const wchar_t* pattern);
bool FindArchiveFile(ArchiveFindData& record, const wchar_t* path);
// FindArchiveFile for one path that no search continues from; `info` may be null.
bool FindArchiveEntry(const wchar_t* path, FileFindData* info);
bool ReadArchiveFile(const wchar_t* path, void* destination, uint32_t max_size, uint32_t* size_out);

// Archives in the list now (an archive that could not be indexed is not counted).
size_t MountedArchiveCount();

// One event per archive mounted through MountArchives, set when its index is merged.
const std::vector<std::shared_ptr<platform::sync::Event>>& ArchiveReadyEvents();

// --- The archive format -------------------------------------------------------------------
//
// Header, 16 bytes at offset 0:
//   0  4 bytes  magic "PAK\0"
//   4  u16      header_size: file offset of the index information
//   6  u16      reserved
//   8  u16      version_minor: names are UTF-8 when non-zero, else code page 932
//   10 u16      version_major: must be 0
//   12 u32      reserved
// Index information, 24 bytes at header_size:
//   0  u32      index_offset: offset of the packed index from header_size
//   4  u32      reserved
//   8  u32      root_count: entries at the root level
//   12 u32      index_size: size of the inflated index
//   16 u32      index_packed_size
//   20 u32      reserved
// The packed index (raw deflate) lies at header_size + index_offset; file data follows it at
// data_base = header_size + index_offset + index_packed_size.
// Inflated index, depth first; each entry is 52 bytes followed by its zero-terminated name:
//   0  u64      offset of the packed data from data_base
//   8  u64      size: unpacked size, or for a directory the number of child entries that follow
//   16 u64      packed_size (raw deflate)
//   24 u32      attributes (0x10: directory)
//   28 16 bytes reserved
//   44 u64      last_write (FILETIME)
inline constexpr uint32_t kPakHeaderSize = 16;
inline constexpr uint32_t kPakIndexInfoSize = 24;
inline constexpr uint32_t kPakEntrySize = 52;
inline constexpr uint32_t kPakDirectoryAttribute = 0x10;
// Deeper trees than any Windows path can hold are damage.
inline constexpr uint32_t kPakMaxDepth = 256;

struct PakHeader {
  uint16_t header_size = kPakHeaderSize;
  uint16_t version_minor = 0;
  uint16_t version_major = 0;
};

struct PakIndexInfo {
  uint32_t index_offset = kPakIndexInfoSize;
  uint32_t root_count = 0;
  uint32_t index_size = 0;
  uint32_t index_packed_size = 0;
};

struct PakEntry {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t packed_size = 0;
  uint32_t attributes = 0;
  uint64_t last_write = 0;
  bool is_directory() const { return (attributes & kPakDirectoryAttribute) != 0; }
};

// Lower-cases one character as the archive lookups do (ASCII, Latin-1, Greek, Cyrillic,
// Roman numerals, full-width Latin), the same whatever the process locale.
wchar_t ArchiveLowerChar(wchar_t c);
std::wstring ArchiveLowerCase(std::wstring_view text);

// Wildcard match of `*` and `?` without regard to case.
bool Match(std::wstring_view pattern, std::wstring_view name);

// The longest joined path the data tool accepts from an archive, in characters (the longest
// path Windows itself can name). Nested folders with long names would otherwise multiply into
// paths of many megabytes.
inline constexpr size_t kPakMaxPathLength = 32767;

// One archive opened on its own, outside the process-wide tree: the data tool lists and
// extracts archives with it. Entries keep their own names; full paths are built while walking,
// one at a time, so memory stays in proportion to the archive.
class PakFile {
 public:
  struct Item {
    std::string name;  // bytes as stored
    uint32_t depth;    // 0 at the root
    PakEntry entry;
  };
  // Gets each entry's path (names as stored, joined by backslashes); false stops the walk.
  using Visit = std::function<bool(const std::wstring& path, const PakEntry& entry)>;

  PakFile();
  ~PakFile();
  PakFile(const PakFile&) = delete;
  PakFile& operator=(const PakFile&) = delete;

  // Checks the archive and decodes its index; false (with a log line and error()) for a damaged
  // archive, a name that does not decode, a path past kPakMaxPathLength or too little memory.
  bool open(const wchar_t* path);
  const PakHeader& header() const { return header_; }
  const std::vector<Item>& items() const { return items_; }
  // Entries in index order (depth first); false when `visit` stopped it.
  bool walk(const Visit& visit) const;
  // Inflates one file's data; false when the data is damaged or cannot be read.
  bool read(const PakEntry& entry, std::vector<uint8_t>& out);
  // Inflates one file's data piece by piece into `sink` (pieces of at most 64 KiB), so that
  // memory stays small whatever the entry's size; false when the data is damaged, cannot be
  // read, or `sink` returns false.
  using Sink = std::function<bool(const uint8_t* data, size_t size)>;
  bool read_stream(const PakEntry& entry, const Sink& sink);
  // Why open() failed.
  const std::string& error() const { return error_; }

 private:
  _CFile file_;
  PakHeader header_;
  unsigned code_page_ = 0;
  uint64_t data_base_ = 0;
  std::vector<Item> items_;
  std::string error_;
};

// Checks and decodes an archive image held in memory and merges it into a private tree,
// then looks a few paths up in it. The fuzzer's entry; false for a damaged image.
bool InspectArchiveImage(const uint8_t* data, size_t size);
