#include "vlib/files/pak_archive.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/file.h"
#include "platform/fs/find_files.h"
#include "platform/sync/recursive_lock.h"
#include "vlib/log.h"
#include "vlib/files/zf_container.h"

namespace fs = platform::fs;

namespace {

struct ArchiveNode;
using ArchiveDirectory = std::unordered_map<std::wstring, std::shared_ptr<ArchiveNode>>;

// Once published, a node and a directory never change again: a merge copies what it touches,
// so lookups and continued searches on an older tree stay valid while an index merges.
struct ArchiveNode {
  PakEntry entry;
  uint16_t archive = 0;
  std::shared_ptr<ArchiveDirectory> children;  // null: no children
};

const ArchiveDirectory& EmptyDirectory() {
  static const ArchiveDirectory empty;
  return empty;
}

constexpr uint32_t kReadChunk = 0x10000;

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t GetU64(const uint8_t* p) {
  return static_cast<uint64_t>(GetU32(p)) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
}

// Why a mount or an open failed: the step, the Windows error and the numbers that were wrong.
struct Failure {
  const char* step = "";
  uint32_t error = 0;
  std::string detail;
};

bool Fail(Failure& failure, const char* step, uint32_t error, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
bool Fail(Failure& failure, const char* step, uint32_t error, const char* format, ...) {
  failure.step = step;
  failure.error = error;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  failure.detail = text;
  return false;
}

// Everything a mount learns about an archive before its index is merged.
struct PakImage {
  PakHeader header;
  PakIndexInfo info;
  uint64_t file_size = 0;
  uint64_t data_base = 0;
  unsigned code_page = platform::codepage::kShiftJis;
  std::vector<uint8_t> index;  // inflated, exactly info.index_size bytes
};

// Visits the inflated index depth first: visit(entry, name bytes, depth) for every entry; a
// visitor that returns false stops the walk. Checks every entry, name and child count against
// the index and every file's data against the file.
template <typename Visit>
bool WalkIndex(const PakImage& image, Visit&& visit, Failure& failure) {
  const std::vector<uint8_t>& index = image.index;
  const size_t end = index.size();
  size_t cursor = 0;
  std::vector<uint32_t> remaining{image.info.root_count};
  while (!remaining.empty()) {
    if (remaining.back() == 0) {
      remaining.pop_back();
      continue;
    }
    --remaining.back();
    if (end - cursor < kPakEntrySize)
      return Fail(failure, "index", fs::kErrorBadFormat,
                  "entry at %zu runs past the index (%zu bytes)", cursor, end);
    // 0 offset, 8 size, 16 packed_size, 24 attributes, 28 reserved, 44 last_write, 52 name
    const uint8_t* record = index.data() + cursor;
    PakEntry entry;
    entry.offset = GetU64(record);
    entry.size = GetU64(record + 8);
    entry.packed_size = GetU64(record + 16);
    entry.attributes = GetU32(record + 24);
    entry.last_write = GetU64(record + 44);
    const size_t name_at = cursor + kPakEntrySize;
    const void* zero = std::memchr(index.data() + name_at, 0, end - name_at);
    if (!zero)
      return Fail(failure, "index", fs::kErrorBadFormat, "name at %zu has no terminator", name_at);
    const size_t name_end = static_cast<const uint8_t*>(zero) - index.data();
    const std::string_view name(reinterpret_cast<const char*>(index.data() + name_at),
                                name_end - name_at);
    cursor = name_end + 1;

    if (entry.is_directory()) {
      const auto children = static_cast<uint32_t>(entry.size);
      // Every child takes at least a record and a terminator.
      if (children > (end - cursor) / (kPakEntrySize + 1))
        return Fail(failure, "index", fs::kErrorBadFormat,
                    "directory at %zu claims %u children, %zu bytes remain", name_at -
                    kPakEntrySize, children, end - cursor);
      if (children != 0 && remaining.size() >= kPakMaxDepth)
        return Fail(failure, "index", fs::kErrorBadFormat, "directories nest deeper than %u",
                    kPakMaxDepth);
    } else {
      const uint64_t room = image.file_size - image.data_base;
      if (entry.offset > room || entry.packed_size > room - entry.offset)
        return Fail(failure, "index", fs::kErrorBadFormat,
                    "data %llu + %llu past the end (%llu bytes of data)",
                    static_cast<unsigned long long>(entry.offset),
                    static_cast<unsigned long long>(entry.packed_size),
                    static_cast<unsigned long long>(room));
      if (entry.size > MaxInflatedSize(entry.packed_size))
        return Fail(failure, "index", fs::kErrorBadFormat,
                    "size %llu cannot come from %llu packed bytes",
                    static_cast<unsigned long long>(entry.size),
                    static_cast<unsigned long long>(entry.packed_size));
    }
    if (!visit(entry, name, remaining.size() - 1)) return false;
    if (entry.is_directory()) remaining.push_back(static_cast<uint32_t>(entry.size));
  }
  return true;
}

// Reads bytes of the archive at an offset: a mount reads its file, the fuzzer a memory image.
// read(offset, destination, size, failure) -> bool

// Header, index information, inflated index; every size checked against the file.
template <typename Read>
bool LoadPakImage(Read&& read, uint64_t file_size, PakImage& image, Failure& failure) {
  image.file_size = file_size;
  uint8_t header[kPakHeaderSize];
  if (file_size < kPakHeaderSize)
    return Fail(failure, "header", fs::kErrorBadFormat, "file of %llu bytes",
                static_cast<unsigned long long>(file_size));
  if (!read(0, header, kPakHeaderSize, failure)) return false;
  // 0 magic, 4 header_size, 6 reserved, 8 version_minor, 10 version_major, 12 reserved
  image.header.header_size = GetU16(header + 4);
  image.header.version_minor = GetU16(header + 8);
  image.header.version_major = GetU16(header + 10);
  if (std::memcmp(header, "PAK\0", 4) != 0)
    return Fail(failure, "header", fs::kErrorBadFormat, "magic %02X %02X %02X %02X", header[0],
                header[1], header[2], header[3]);
  if (image.header.version_major != 0)
    return Fail(failure, "header", fs::kErrorBadFormat, "version %u.%u",
                image.header.version_major, image.header.version_minor);

  const uint64_t info_at = image.header.header_size;
  if (info_at + kPakIndexInfoSize > file_size)
    return Fail(failure, "header", fs::kErrorBadFormat,
                "index information at %llu past the end (%llu bytes)",
                static_cast<unsigned long long>(info_at),
                static_cast<unsigned long long>(file_size));
  uint8_t info[kPakIndexInfoSize];
  if (!read(info_at, info, kPakIndexInfoSize, failure)) return false;
  // 0 index_offset, 4 reserved, 8 root_count, 12 index_size, 16 index_packed_size, 20 reserved
  image.info.index_offset = GetU32(info);
  image.info.root_count = GetU32(info + 8);
  image.info.index_size = GetU32(info + 12);
  image.info.index_packed_size = GetU32(info + 16);

  const uint64_t packed_at = info_at + image.info.index_offset;
  if (packed_at > file_size || image.info.index_packed_size > file_size - packed_at)
    return Fail(failure, "header", fs::kErrorBadFormat,
                "packed index %llu + %u past the end (%llu bytes)",
                static_cast<unsigned long long>(packed_at), image.info.index_packed_size,
                static_cast<unsigned long long>(file_size));
  if (image.info.index_size > MaxInflatedSize(image.info.index_packed_size))
    return Fail(failure, "header", fs::kErrorBadFormat,
                "index of %u bytes cannot come from %u packed bytes", image.info.index_size,
                image.info.index_packed_size);
  image.data_base = packed_at + image.info.index_packed_size;
  image.code_page = image.header.version_minor != 0 ? platform::codepage::kUtf8
                                                     : platform::codepage::kShiftJis;

  std::vector<uint8_t> packed(image.info.index_packed_size);
  if (!packed.empty() && !read(packed_at, packed.data(), image.info.index_packed_size, failure))
    return false;
  // One spare byte: zlib refuses a null output pointer even for an empty index.
  image.index.resize(static_cast<size_t>(image.info.index_size) + 1);
  _CZip zip;
  int result = zip.begin_decompress();
  uint32_t produced = 0;
  if (result == Z_OK) {
    zip.set_input(packed.data(), image.info.index_packed_size);
    result = zip.flush(image.index.data(), image.info.index_size, Z_FINISH, &produced);
  }
  if (result != Z_STREAM_END || produced != image.info.index_size)
    return Fail(failure, "inflate", fs::kErrorBadFormat, "%s(%d), %u of %u bytes",
                ZlibResultName(result), result, produced, image.info.index_size);
  image.index.resize(image.info.index_size);
  return WalkIndex(image, [](const PakEntry&, std::string_view, size_t) { return true; }, failure);
}

bool DecodeName(std::string_view bytes, unsigned code_page, std::wstring& out) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
    out.assign(bytes.begin(), bytes.end());
    return true;
  }
  return platform::codepage::to_wide(bytes, code_page, out);
}

struct DecodedEntry {
  PakEntry entry;
  std::wstring name;  // lower-case
};

bool DecodeIndex(const PakImage& image, std::vector<DecodedEntry>& out, Failure& failure) {
  out.clear();
  return WalkIndex(
      image,
      [&](const PakEntry& entry, std::string_view name, size_t) {
        std::wstring wide;
        if (!DecodeName(name, image.code_page, wide))
          return Fail(failure, "name", fs::kErrorBadFormat, "entry %zu: bytes not in code page %u",
                      out.size(), image.code_page);
        for (wchar_t& c : wide) c = ArchiveLowerChar(c);
        out.push_back({entry, std::move(wide)});
        return true;
      },
      failure);
}

// Merges one archive's entries into a copy of a tree. Only objects this merge made are
// changed in place; everything else is copied (shallowly) before it changes.
class TreeMerge {
 public:
  TreeMerge(const std::vector<DecodedEntry>& entries, uint16_t archive)
      : entries_(entries), archive_(archive) {}

  // Merges `count` entries from `cursor` into `directory`; returns the cursor behind them.
  size_t merge(size_t cursor, std::shared_ptr<ArchiveDirectory>& directory, uint32_t count) {
    make_fresh(directory);
    for (uint32_t i = 0; i < count && cursor < entries_.size(); ++i) {
      const DecodedEntry& decoded = entries_[cursor++];
      auto found = directory->find(decoded.name);
      if (decoded.entry.is_directory()) {
        // Directories of the same path in several archives become one directory.
        if (found == directory->end())
          found = directory->emplace(decoded.name, new_node(decoded)).first;
        else
          make_fresh(found->second);
        cursor = merge(cursor, found->second->children, static_cast<uint32_t>(decoded.entry.size));
      } else if (found == directory->end()) {
        directory->emplace(decoded.name, new_node(decoded));
      } else if (found->second->entry.last_write < decoded.entry.last_write) {
        found->second = new_node(decoded);
      }
    }
    return cursor;
  }

 private:
  std::shared_ptr<ArchiveNode> new_node(const DecodedEntry& decoded) {
    auto node = std::make_shared<ArchiveNode>();
    node->entry = decoded.entry;
    node->archive = archive_;
    fresh_.insert(node.get());
    return node;
  }
  void make_fresh(std::shared_ptr<ArchiveDirectory>& directory) {
    if (directory && fresh_.count(directory.get())) return;
    directory = directory ? std::make_shared<ArchiveDirectory>(*directory)
                          : std::make_shared<ArchiveDirectory>();
    fresh_.insert(directory.get());
  }
  void make_fresh(std::shared_ptr<ArchiveNode>& node) {
    if (fresh_.count(node.get())) return;
    node = std::make_shared<ArchiveNode>(*node);
    fresh_.insert(node.get());
  }

  const std::vector<DecodedEntry>& entries_;
  uint16_t archive_;
  std::unordered_set<const void*> fresh_;
};

// Inflates the first `want` bytes of an entry's data into `destination`, reading the packed
// data in chunks through `buffer` (kReadChunk bytes). read(offset, destination, size) -> bool.
template <typename Read>
bool InflateEntry(Read&& read, uint64_t data_base, const PakEntry& entry, uint8_t* destination,
                  uint32_t want, uint8_t* buffer, int& zlib_result) {
  zlib_result = Z_OK;
  if (want == 0) return true;
  _CZip zip;
  zlib_result = zip.begin_decompress();
  if (zlib_result != Z_OK) return false;
  uint64_t offset = data_base + entry.offset;
  uint64_t remaining = entry.packed_size;
  uint32_t delivered = 0;
  while (delivered < want && remaining > 0 && zlib_result != Z_STREAM_END) {
    const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, kReadChunk));
    if (!read(offset, buffer, chunk)) return false;
    offset += chunk;
    remaining -= chunk;
    zip.set_input(buffer, chunk);
    while (zip.input_left() > 0 && delivered < want) {
      uint32_t produced = 0;
      zlib_result = zip.flush(destination + delivered, want - delivered, Z_NO_FLUSH, &produced);
      delivered += produced;
      if (zlib_result < 0) return false;
      if (zlib_result == Z_STREAM_END) break;
    }
  }
  // A stream that ends, or data that runs out, before the entry's size is damaged.
  if (delivered < want) {
    if (zlib_result >= 0) zlib_result = Z_DATA_ERROR;
    return false;
  }
  return true;
}

struct MountedArchive {
  _CFile file;
  PakHeader header;
  PakIndexInfo info;
  uint64_t data_base = 0;
};

// The process-wide archive state. It lives until the process ends (index threads may still
// run while static objects go away), so it is made once and never destroyed.
struct ArchiveRegistry {
  platform::sync::RecursiveLock index_lock;  // held for the whole merge of one archive
  platform::sync::RecursiveLock read_lock;   // the archive list and every archived read
  std::vector<std::unique_ptr<MountedArchive>> archives;
  std::vector<uint8_t> input_buffer = std::vector<uint8_t>(kReadChunk);
  std::vector<std::shared_ptr<platform::sync::Event>> ready_events;

  std::shared_ptr<ArchiveDirectory> snapshot() {
    std::lock_guard<std::mutex> lock(tree_lock_);
    return root_;
  }
  void publish(std::shared_ptr<ArchiveDirectory> root) {
    std::lock_guard<std::mutex> lock(tree_lock_);
    root_ = std::move(root);
  }

 private:
  std::mutex tree_lock_;  // guards only the pointer to the current tree
  std::shared_ptr<ArchiveDirectory> root_;
};

ArchiveRegistry& Registry() {
  static ArchiveRegistry& registry = *new ArchiveRegistry;
  return registry;
}

// Made (locks and read buffer) during static initialisation, before an index thread exists.
[[maybe_unused]] static ArchiveRegistry& registry_made_before_main = Registry();

// Reads from a _CFile for LoadPakImage and InflateEntry.
struct FileReader {
  _CFile& file;
  bool operator()(uint64_t offset, void* destination, uint32_t size, Failure& failure) const {
    if (!file.seek(static_cast<int64_t>(offset)))
      return Fail(failure, "_CFile::seek", file.last_error, "to %llu",
                  static_cast<unsigned long long>(offset));
    uint32_t got = 0;
    if (!file.read(destination, size, &got))
      return Fail(failure, "_CFile::read", file.last_error, "%u bytes at %llu", size,
                  static_cast<unsigned long long>(offset));
    if (got != size)
      return Fail(failure, "_CFile::read", fs::kErrorHandleEof, "%u of %u bytes at %llu", got,
                  size, static_cast<unsigned long long>(offset));
    return true;
  }
  bool operator()(uint64_t offset, void* destination, uint32_t size) const {
    Failure ignored;
    return (*this)(offset, destination, size, ignored);
  }
};

bool OpenPakFile(const wchar_t* path, _CFile& file, PakImage& image, Failure& failure) {
  if (!file.open(path, fs::kGenericRead, fs::kShareRead, fs::kOpenExisting,
                 fs::kFlagRandomAccess | fs::kAttributeNormal))
    return Fail(failure, "_CFile::open", file.last_error, "%s", "");
  uint64_t file_size = 0;
  uint32_t error = 0;
  if (!file.handle.size(file_size, error)) return Fail(failure, "size", error, "%s", "");
  return LoadPakImage(FileReader{file}, file_size, image, failure);
}

void LogFailure(const char* routine, const Failure& failure, const wchar_t* path) {
  LogPrintfW(L"%s:%s: error. %lu%s%s \"%ls\"", routine, failure.step,
             static_cast<unsigned long>(failure.error), failure.detail.empty() ? "" : " ",
             failure.detail.c_str(), path ? path : L"(NULL)");
}

// Decodes the index outside the index lock, then merges it under the lock and publishes the
// new tree. False when a name does not decode: nothing of that archive is merged, and the
// archive leaves the list (its file is closed; its number stays taken while later archives
// hold numbers above it, since their tree nodes name them by position).
bool MergeArchiveIndex(PakImage image, uint16_t archive, const std::wstring& path) {
  std::vector<DecodedEntry> entries;
  Failure failure;
  const bool decoded = DecodeIndex(image, entries, failure);
  image.index = {};
  ArchiveRegistry& registry = Registry();
  if (!decoded) {
    LogFailure("MountArchive", failure, path.c_str());
    platform::sync::LockGuard lock(registry.read_lock);
    if (archive < registry.archives.size()) registry.archives[archive].reset();
    while (!registry.archives.empty() && !registry.archives.back()) registry.archives.pop_back();
    return false;
  }
  platform::sync::LockGuard lock(registry.index_lock);
  std::shared_ptr<ArchiveDirectory> root = registry.snapshot();
  TreeMerge(entries, archive).merge(0, root, image.info.root_count);
  registry.publish(std::move(root));
  return true;
}

}  // namespace

// Where a search stands: a tree, the directory searched and a position in it.
struct ArchiveSearchState {
  std::shared_ptr<const ArchiveDirectory> root;  // keeps the searched tree alive
  const ArchiveDirectory* directory = &EmptyDirectory();
  ArchiveDirectory::const_iterator position = EmptyDirectory().end();
};

namespace {

void LowerCaseInto(std::wstring_view text, std::wstring& out) {
  out.assign(text);
  for (wchar_t& c : out) c = ArchiveLowerChar(c);
}

bool HasWildcard(std::wstring_view text) {
  return text.find_first_of(L"*?") != std::wstring_view::npos;
}

// FindArchiveFile on a given tree; `folder_prefix` is the lower-cased program folder.
bool FindInTree(std::shared_ptr<const ArchiveDirectory> root, std::wstring_view folder_prefix,
                ArchiveFindData& record, const wchar_t* path) {
  if (path) {
    // A record used again keeps its search state and text, unless a copy of it shares the state.
    if (!record.state || record.state.use_count() != 1) record.state = std::make_shared<ArchiveSearchState>();
    ArchiveSearchState* state = record.state.get();
    state->root = std::move(root);
    state->directory = state->root ? state->root.get() : &EmptyDirectory();
    state->position = state->directory->begin();

    thread_local std::wstring lower;
    thread_local std::wstring part;
    LowerCaseInto(path, lower);
    size_t at = 0;
    if (!folder_prefix.empty() && lower.compare(0, folder_prefix.size(), folder_prefix) == 0)
      at = folder_prefix.size();
    while (at < lower.size() && lower[at] == L'\\') ++at;
    for (size_t slash; (slash = lower.find(L'\\', at)) != std::wstring::npos; at = slash + 1) {
      part.assign(lower, at, slash - at);
      const auto found = state->directory->find(part);
      if (found == state->directory->end()) {
        state->position = state->directory->end();
        return false;
      }
      const ArchiveNode& node = *found->second;
      state->directory = node.children ? node.children.get() : &EmptyDirectory();
      state->position = state->directory->begin();
    }
    record.pattern.assign(lower, at);
  } else {
    ArchiveSearchState* state = record.state.get();
    if (!state || state->position == state->directory->end()) return false;
    ++state->position;
  }

  ArchiveSearchState& state = *record.state;
  const ArchiveDirectory& directory = *state.directory;
  if (state.position != directory.begin() || HasWildcard(record.pattern)) {
    std::wstring candidate;
    for (; state.position != directory.end(); ++state.position) {
      candidate = state.position->first;
      if (candidate.find(L'.') == std::wstring::npos) candidate += L'.';
      if (Match(record.pattern, candidate)) break;
    }
  } else {
    state.position = directory.find(record.pattern);
  }
  if (state.position == directory.end()) return false;
  record.name = state.position->first;
  record.size = state.position->second->entry.size;
  record.last_write = state.position->second->entry.last_write;
  return true;
}

}  // namespace

wchar_t ArchiveLowerChar(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;        // Latin-1
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;     // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                   // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;                   // Cyrillic with marks
  if (c >= 0x2160 && c <= 0x216F) return c + 0x10;                 // Roman numerals
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;                 // full-width Latin
  return c;
}

std::wstring ArchiveLowerCase(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = ArchiveLowerChar(c);
  return lower;
}

// '*' matches any run (tried shortest first), '?' one character. Backtracking to the last '*'
// only gives the same answers as trying every split, without its exponential cost.
bool Match(std::wstring_view pattern, std::wstring_view name) {
  size_t p = 0, n = 0;
  size_t star = std::wstring_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || ArchiveLowerChar(pattern[p]) == ArchiveLowerChar(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool MountArchive(const wchar_t* path, platform::sync::Event* ready) {
  ArchiveRegistry& registry = Registry();
  auto archive = std::make_unique<MountedArchive>();
  PakImage image;
  Failure failure;
  const bool opened = path ? OpenPakFile(path, archive->file, image, failure)
                           : Fail(failure, "path", fs::kErrorInvalidParameter, "%s", "null");
  if (!opened) {
    LogFailure("MountArchive", failure, path);
    if (ready) ready->set();
    return false;
  }
  archive->header = image.header;
  archive->info = image.info;
  archive->data_base = image.data_base;

  uint16_t number = 0;
  {
    platform::sync::LockGuard lock(registry.read_lock);
    if (registry.archives.size() > 0xFFFF) {
      Fail(failure, "archive list", fs::kErrorTooManyOpenFiles, "%zu archives",
           registry.archives.size());
      LogFailure("MountArchive", failure, path);
      if (ready) ready->set();
      return false;
    }
    registry.archives.push_back(std::move(archive));
    number = static_cast<uint16_t>(registry.archives.size() - 1);
  }

  const std::wstring name(path);
  if (!ready) {
    // Waiting for the index thread to end is the same as merging here.
    return MergeArchiveIndex(std::move(image), number, name);
  }
  auto job = std::make_shared<PakImage>(std::move(image));
  try {
    std::thread([job, number, ready, name] {
      MergeArchiveIndex(std::move(*job), number, name);
      ready->set();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    // No thread to be had: merge here instead.
  }
  const bool merged = MergeArchiveIndex(std::move(*job), number, name);
  ready->set();
  return merged;
}

bool MountArchives(const wchar_t* pattern) {
  if (!pattern) return false;
  // A relative pattern (a narrow resource path whose program folder code page 932 cannot
  // carry) lies below the program folder.
  std::wstring pattern_text(pattern);
  if (!pattern_text.empty() && pattern_text[0] != L'/') pattern_text.insert(0, GetProgramFolder());
  const size_t slash = pattern_text.find_last_of(L"\\/");
  const std::wstring folder =
      slash == std::wstring::npos ? std::wstring() : pattern_text.substr(0, slash + 1);

  fs::FileFinder finder;
  fs::FoundFile found;
  uint32_t error = 0;
  bool result = false;
  for (bool more = finder.first(platform::codepage::wide_to_file_name(pattern_text), found, error);
       more; more = finder.next(found, error)) {
    auto ready = std::make_shared<platform::sync::Event>(true, false);
    Registry().ready_events.push_back(ready);
    const std::wstring path = folder + platform::codepage::file_name_to_wide(found.name);
    result = MountArchive(path.c_str(), ready.get());
    if (!result) break;
  }
  return result;
}

bool FindArchiveFile(ArchiveFindData& record, const wchar_t* path) {
  if (!path) return FindInTree(nullptr, {}, record, nullptr);
  // The lower-cased folder is kept for the folder text it was made from.
  thread_local std::wstring folder;
  thread_local std::wstring folder_lower;
  const std::wstring& program_folder = GetProgramFolder();
  if (folder_lower.empty() || folder != program_folder) {
    folder = program_folder;
    LowerCaseInto(folder, folder_lower);
  }
  return FindInTree(Registry().snapshot(), folder_lower, record, path);
}

namespace {

// A lookup that is not continued: the thread keeps the record's storage, and the tree is let go
// when the lookup ends.
class OneLookup {
 public:
  OneLookup() : record_(kept()) {}
  ~OneLookup() {
    if (record_.state) record_.state->root.reset();
  }
  OneLookup(const OneLookup&) = delete;
  OneLookup& operator=(const OneLookup&) = delete;

  ArchiveFindData& record() { return record_; }

 private:
  static ArchiveFindData& kept() {
    thread_local ArchiveFindData record;
    return record;
  }
  ArchiveFindData& record_;
};

}  // namespace

bool FindArchiveEntry(const wchar_t* path, FileFindData* info) {
  OneLookup lookup;
  ArchiveFindData& record = lookup.record();
  if (!FindArchiveFile(record, path)) return false;
  if (info) {
    info->name = record.name;
    info->size = record.size;
    info->last_write = record.last_write;
  }
  return true;
}

bool ReadArchiveFile(const wchar_t* path, void* destination, uint32_t max_size,
                     uint32_t* size_out) {
  OneLookup lookup;
  ArchiveFindData& record = lookup.record();
  if (!FindArchiveFile(record, path)) return false;
  const ArchiveNode& node = *record.state->position->second;
  const auto size = static_cast<uint32_t>(node.entry.size);
  if (!destination) {
    if (size_out) *size_out = size;
    return true;
  }
  if (size_out) *size_out = 0;
  // A directory has no data to read, as on disk.
  if (node.entry.is_directory()) return false;
  const uint32_t want = std::min(max_size, size);

  ArchiveRegistry& registry = Registry();
  // The seek belongs under the lock too: the file position is shared by every reader.
  platform::sync::LockGuard lock(registry.read_lock);
  if (node.archive >= registry.archives.size()) return false;
  if (!registry.archives[node.archive]) return false;
  MountedArchive& archive = *registry.archives[node.archive];
  int zlib_result = Z_OK;
  if (!InflateEntry(FileReader{archive.file}, archive.data_base, node.entry,
                    static_cast<uint8_t*>(destination), want, registry.input_buffer.data(),
                    zlib_result)) {
    if (zlib_result != Z_OK)
      LogPrintfW(L"ReadArchiveFile:inflate: error. %s(%d) \"%ls\"", ZlibResultName(zlib_result),
                 zlib_result, path);
    return false;
  }
  if (size_out) *size_out = want;
  return true;
}

size_t MountedArchiveCount() {
  ArchiveRegistry& registry = Registry();
  platform::sync::LockGuard lock(registry.read_lock);
  return static_cast<size_t>(std::count_if(registry.archives.begin(), registry.archives.end(),
                                            [](const auto& archive) { return archive != nullptr; }));
}

const std::vector<std::shared_ptr<platform::sync::Event>>& ArchiveReadyEvents() {
  return Registry().ready_events;
}

PakFile::PakFile() = default;
PakFile::~PakFile() = default;

bool PakFile::open(const wchar_t* path) {
  items_.clear();
  error_.clear();
  PakImage image;
  Failure failure;
  bool decoded = false;
  try {
    if (!OpenPakFile(path, file_, image, failure)) {
      LogFailure("PakFile::open", failure, path);
      error_ = failure.detail.empty() ? failure.step : failure.step + (": " + failure.detail);
      return false;
    }
    header_ = image.header;
    code_page_ = image.code_page;
    data_base_ = image.data_base;
    // The length of the path up to each open folder; a path is checked before anything is joined.
    std::vector<size_t> lengths;
    decoded = WalkIndex(
        image,
        [&](const PakEntry& entry, std::string_view name, size_t depth) {
          std::wstring wide;
          if (!DecodeName(name, image.code_page, wide))
            return Fail(failure, "name", fs::kErrorBadFormat, "entry %zu: bytes not in code page %u",
                        items_.size(), image.code_page);
          lengths.resize(depth);
          const size_t length = (depth == 0 ? 0 : lengths.back() + 1) + wide.size();
          if (length > kPakMaxPathLength)
            return Fail(failure, "name", fs::kErrorFilenameTooLong,
                        "entry %zu: path of %zu characters, more than %zu", items_.size(), length,
                        kPakMaxPathLength);
          items_.push_back({std::string(name), static_cast<uint32_t>(depth), entry});
          if (entry.is_directory()) lengths.push_back(length);
          return true;
        },
        failure);
  } catch (const std::bad_alloc&) {
    Fail(failure, "index", fs::kErrorNotEnoughMemory, "out of memory after %zu entries", items_.size());
    decoded = false;
  }
  if (!decoded) {
    LogFailure("PakFile::open", failure, path);
    error_ = failure.detail.empty() ? failure.step : failure.step + (": " + failure.detail);
    items_.clear();
    items_.shrink_to_fit();
    file_.close();
    return false;
  }
  return true;
}

bool PakFile::walk(const Visit& visit) const {
  std::wstring path;
  std::vector<size_t> folder_ends;  // where each open folder's path ends in `path`
  std::wstring name;
  for (const Item& item : items_) {
    folder_ends.resize(item.depth);
    path.resize(folder_ends.empty() ? 0 : folder_ends.back());
    if (!folder_ends.empty()) path += L'\\';
    DecodeName(item.name, code_page_, name);  // open() checked that it decodes
    path += name;
    if (!visit(path, item.entry)) return false;
    if (item.entry.is_directory()) folder_ends.push_back(path.size());
  }
  return true;
}

bool PakFile::read(const PakEntry& entry, std::vector<uint8_t>& out) {
  out.clear();
  if (entry.is_directory() || !file_.is_open() || entry.size > UINT32_MAX) return false;
  out.resize(static_cast<size_t>(entry.size));
  std::vector<uint8_t> buffer(kReadChunk);
  int zlib_result = Z_OK;
  // The index check bounds entry.size by its packed data, which lies inside the file.
  return InflateEntry(FileReader{file_}, data_base_, entry, out.data(),
                      static_cast<uint32_t>(entry.size), buffer.data(), zlib_result);
}

bool PakFile::read_stream(const PakEntry& entry, const Sink& sink) {
  if (entry.is_directory() || !file_.is_open()) return false;
  if (entry.size == 0) return true;
  std::vector<uint8_t> input(kReadChunk);
  std::vector<uint8_t> output(kReadChunk);
  _CZip zip;
  int zlib_result = zip.begin_decompress();
  if (zlib_result != Z_OK) return false;
  const FileReader read{file_};
  uint64_t offset = data_base_ + entry.offset;
  uint64_t remaining = entry.packed_size;
  uint64_t delivered = 0;
  while (delivered < entry.size && remaining > 0 && zlib_result != Z_STREAM_END) {
    const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, kReadChunk));
    if (!read(offset, input.data(), chunk)) return false;
    offset += chunk;
    remaining -= chunk;
    zip.set_input(input.data(), chunk);
    // Output may still wait inside the inflater after the input is taken: go on while the last
    // call filled the whole piece.
    bool filled = true;
    while ((zip.input_left() > 0 || filled) && delivered < entry.size) {
      const auto want = static_cast<uint32_t>(std::min<uint64_t>(entry.size - delivered, kReadChunk));
      uint32_t produced = 0;
      zlib_result = zip.flush(output.data(), want, Z_NO_FLUSH, &produced);
      if (zlib_result == Z_BUF_ERROR && produced == 0) {
        zlib_result = Z_OK;  // it needs more input
        break;
      }
      if (zlib_result < 0) return false;
      if (produced > 0 && !sink(output.data(), produced)) return false;
      delivered += produced;
      filled = produced == want;
      if (zlib_result == Z_STREAM_END) break;
    }
  }
  // A stream that ends, or data that runs out, before the entry's size is damaged.
  return delivered == entry.size;
}

bool InspectArchiveImage(const uint8_t* data, size_t size) {
  const auto read = [&](uint64_t offset, void* destination, uint32_t count) {
    if (offset > size || count > size - offset) return false;
    std::memcpy(destination, data + offset, count);
    return true;
  };
  PakImage image;
  Failure failure;
  std::vector<DecodedEntry> entries;
  if (!LoadPakImage([&](uint64_t offset, void* destination, uint32_t count,
                        Failure&) { return read(offset, destination, count); },
                    size, image, failure) ||
      !DecodeIndex(image, entries, failure))
    return false;
  std::shared_ptr<ArchiveDirectory> root;
  TreeMerge(entries, 0).merge(0, root, image.info.root_count);

  // Look every root name up, walk the root with a wildcard, and read every root file.
  std::vector<uint8_t> buffer(kReadChunk), out;
  ArchiveFindData record;
  for (bool found = FindInTree(root, {}, record, L"*"); found;
       found = FindInTree(root, {}, record, nullptr)) {
    ArchiveFindData exact;
    FindInTree(root, {}, exact, record.name.c_str());
    const PakEntry& entry = record.state->position->second->entry;
    if (entry.is_directory()) continue;
    out.resize(static_cast<uint32_t>(entry.size));
    int zlib_result = Z_OK;
    InflateEntry(read, image.data_base, entry, out.data(), static_cast<uint32_t>(entry.size),
                 buffer.data(), zlib_result);
  }
  return true;
}
