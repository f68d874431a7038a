/*
 * Builds a PAK archive in memory, either from a list of items or from a folder on disk, and saves
 * it. The folder walk reads every file into an item with a backslash-joined path. The builder
 * hangs the items on a tree keyed by lower-case name, then walks that tree depth first to fill two
 * buffers, the index and the packed file data. The header goes in front once both are complete.
 * Tree nodes point into the caller's item list, so that list must stay unchanged during a build.
 */
#include "vlib/files/pak_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/file.h"
#include "platform/fs/find_files.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/safe_save.h"
#include "vlib/files/zf_container.h"

namespace fs = platform::fs;
namespace cp = platform::codepage;

namespace {

// One name in the tree. A node owns its children but only borrows `item`. A file node always has
// an item, because files are created only for the last part of a path.
struct WriterNode {
  std::wstring name;
  std::string encoded;
  bool is_directory = true;
  uint64_t last_write = 0;
  const PakSourceItem* item = nullptr;  // null for a folder that only holds other items
  std::map<std::wstring, std::unique_ptr<WriterNode>> children;  // by lower-case name
};

// The Put helpers write the low byte first, whatever the byte order of the machine: 0x0102 becomes
// 02 01.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Packs everything in one call. The buffer is sized by zlib's upper bound, so Z_FINISH can reach
// the end of the stream without a second round; any other result counts as failure. Sizes must fit
// 32 bits because the stream wrapper takes 32-bit counts.
bool DeflateRaw(const void* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (size > UINT32_MAX) return false;
  out.resize(deflateBound(nullptr, static_cast<uLong>(size)) + 16);
  if (out.size() > UINT32_MAX) return false;
  _CZip zip;
  if (zip.begin_compress(Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  zip.set_input(data, static_cast<uint32_t>(size));
  uint32_t produced = 0;
  const int result = zip.flush(out.data(), static_cast<uint32_t>(out.size()), Z_FINISH, &produced);
  out.resize(produced);
  return result == Z_STREAM_END;
}

bool FailItem(const char* why, const std::wstring& path) {
  LogPrintfW(L"BuildPakImage:name: error. %s \"%ls\"", why, path.c_str());
  return false;
}

bool EncodeName(const std::wstring& name, PakNameEncoding encoding, std::string& out) {
  return cp::from_wide(name, encoding == PakNameEncoding::utf8 ? cp::kUtf8 : cp::kShiftJis, out);
}

// Walks down from the root one path part at a time, creating nodes that don't exist yet. "a\b.txt"
// makes folder "a" with a null item, then file "b.txt" with its item. A later folder item "a" is
// still accepted and supplies the time stamp.
bool AddItem(WriterNode& root, const PakSourceItem& item, PakNameEncoding encoding) {
  std::vector<std::wstring> parts;
  // Empty parts are kept here so that the check below can refuse them: "a\" splits into "a" and
  // "".
  for (size_t at = 0;;) {
    const size_t slash = item.path.find(L'\\', at);
    parts.push_back(item.path.substr(at, slash == std::wstring::npos ? std::wstring::npos : slash - at));
    if (slash == std::wstring::npos) break;
    at = slash + 1;
  }
  if (parts.size() > kPakMaxDepth) return FailItem("too deep", item.path);
  WriterNode* directory = &root;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::wstring& part = parts[i];
    if (part.empty() || part == L"." || part == L"..")
      return FailItem("empty, \".\" or \"..\" part", item.path);
    const bool last = i + 1 == parts.size();
    const std::wstring lower = ArchiveLowerCase(part);
    auto found = directory->children.find(lower);
    if (found == directory->children.end()) {
      auto node = std::make_unique<WriterNode>();
      node->name = part;
      if (!EncodeName(part, encoding, node->encoded) || node->encoded.empty())
        return FailItem(encoding == PakNameEncoding::utf8 ? "not UTF-8" : "not in code page 932",
                        item.path);
      // A part with more parts after it must be a folder, whatever the item itself is.
      node->is_directory = !last || item.is_directory;
      found = directory->children.emplace(lower, std::move(node)).first;
    } else if (found->second->name != part) {
      // Archive lookups ignore case, so "Data" and "data" could not be told apart. This also
      // refuses "data\y" after "Data\x".
      return FailItem("differs from another name only in case", item.path);
    } else if (last && (!found->second->is_directory || !item.is_directory || found->second->item)) {
      // The one repeat allowed is a folder item for a folder that so far exists only because other
      // paths run through it.
      return FailItem("given twice", item.path);
    } else if (!last && !found->second->is_directory) {
      return FailItem("a file and a folder of the same name", item.path);
    }
    if (last) {
      found->second->item = &item;
      found->second->last_write = item.last_write;
    }
    directory = found->second.get();
  }
  return true;
}

// Appends the children of `directory` to the index, depth first, and their data to `data`.
bool WriteChildren(const WriterNode& directory, std::vector<uint8_t>& index,
                   std::vector<uint8_t>& data) {
  // The map is ordered by lower-case name, but the index is ordered by encoded bytes, so "B"
  // (0x42) comes before "a" (0x61). The order of the input items has no effect on the result.
  std::vector<const WriterNode*> children;
  for (const auto& child : directory.children) children.push_back(child.second.get());
  std::sort(children.begin(), children.end(),
            [](const WriterNode* a, const WriterNode* b) { return a->encoded < b->encoded; });
  std::vector<uint8_t> packed;
  for (const WriterNode* child : children) {
    uint64_t offset = 0, size = 0, packed_size = 0;
    if (child->is_directory) {
      // Direct children only, not all descendants; a reader needs this count to know where the
      // folder's entries end.
      size = child->children.size();
    } else {
      const std::string& bytes = child->item->data;
      if (!DeflateRaw(bytes.data(), bytes.size(), packed)) {
        LogPrintfW(L"BuildPakImage:deflate: error. \"%ls\"", child->name.c_str());
        return false;
      }
      // Must be taken before the data is appended. If the first file packs to 10 bytes, it gets
      // offset 0 and the second gets 10.
      offset = data.size();
      size = bytes.size();
      packed_size = packed.size();
      data.insert(data.end(), packed.begin(), packed.end());
    }
    // 0 offset, 8 size, 16 packed_size, 24 attributes, 28 reserved, 44 last_write, 52 name
    PutU64(index, offset);
    PutU64(index, size);
    PutU64(index, packed_size);
    PutU32(index, child->is_directory ? kPakDirectoryAttribute : fs::kAttributeNormal);
    index.insert(index.end(), 16, 0);
    PutU64(index, child->last_write);
    index.insert(index.end(), child->encoded.begin(), child->encoded.end());
    index.push_back(0);
    // The children must follow their folder's entry at once, before its next sibling. AddItem's
    // limit on parts also bounds this recursion.
    if (child->is_directory && !WriteChildren(*child, index, data)) return false;
  }
  return true;
}

// Reads the file in one call. A file that shrinks after its size was taken gives a short read and
// fails, rather than being stored with a tail of zeros.
bool ReadWholeFile(const std::wstring& path, std::string& out) {
  _CFile file;
  uint64_t size = 0;
  uint32_t error = 0;
  if (!file.open(path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting,
                 fs::kFlagSequentialScan | fs::kAttributeNormal)) {
    LogPrintfW(L"CollectPakItems:_CFile::open: error. %lu \"%ls\"",
               static_cast<unsigned long>(file.last_error), path.c_str());
    return false;
  }
  if (!file.handle.size(size, error)) {
    LogPrintfW(L"CollectPakItems:size: error. %lu \"%ls\"", static_cast<unsigned long>(error),
               path.c_str());
    return false;
  }
  if (size > UINT32_MAX) {
    LogPrintfW(L"CollectPakItems:size: error. %llu \"%ls\"", static_cast<unsigned long long>(size),
               path.c_str());
    return false;
  }
  out.resize(size);
  uint32_t got = 0;
  if (!file.read(out.data(), static_cast<uint32_t>(size), &got) || got != size) {
    LogPrintfW(L"CollectPakItems:_CFile::read: error. %lu \"%ls\"",
               static_cast<unsigned long>(file.last_error), path.c_str());
    return false;
  }
  return true;
}

// `folder` is the path on disk, `prefix` the path inside the archive, empty or ending in a
// backslash. Items at depth d have d + 1 parts, so the deepest level allowed, 255, gives 256
// parts, just what AddItem accepts.
bool CollectFolder(const std::wstring& folder, const std::wstring& prefix, size_t depth,
                   std::vector<PakSourceItem>& items) {
  if (depth >= kPakMaxDepth) {
    LogPrintfW(L"CollectPakItems:folder: error. deeper than %u \"%ls\"", kPakMaxDepth, folder.c_str());
    return false;
  }
  fs::FileFinder finder;
  fs::FoundFile found;
  uint32_t error = 0;
  bool more = finder.first(cp::wide_to_file_name(folder + L"/*"), found, error);
  // An empty folder has no matches; a missing one (or a file) is an error.
  if (!more && error != fs::kErrorFileNotFound) {
    LogPrintfW(L"CollectPakItems:FindFirstFile: error. %lu \"%ls\"", static_cast<unsigned long>(error),
               folder.c_str());
    return false;
  }
  for (; more; more = finder.next(found, error)) {
    const std::wstring name = cp::file_name_to_wide(found.name);
    if (name.empty()) {
      LogPrintfW(L"CollectPakItems:name: error. not UTF-8 in \"%ls\"", folder.c_str());
      return false;
    }
    PakSourceItem item;
    item.path = prefix + name;
    item.last_write = found.last_write;
    item.is_directory = found.is_directory;
    const std::wstring full = folder + L"/" + name;
    if (!item.is_directory && !ReadWholeFile(full, item.data)) return false;
    // The prefix and the folder flag are copied out first, since the item is moved into the list
    // before the recursion.
    const std::wstring child_prefix = item.path + L"\\";
    const bool is_directory = item.is_directory;
    items.push_back(std::move(item));
    if (is_directory && !CollectFolder(full, child_prefix, depth + 1, items)) return false;
  }
  return true;
}

}  // namespace

// The image is filled only after every step that can fail, so on failure it is left empty.
bool BuildPakImage(const std::vector<PakSourceItem>& items, PakNameEncoding encoding,
                   std::vector<uint8_t>& image) {
  image.clear();
  WriterNode root;
  for (const PakSourceItem& item : items)
    if (!AddItem(root, item, encoding)) return false;

  // Kept apart because the index comes first in the image, yet its packed size is known only after
  // all data has been laid out. Offsets relative to the data start make this possible.
  std::vector<uint8_t> index, data;
  if (!WriteChildren(root, index, data)) return false;
  std::vector<uint8_t> packed_index;
  if (index.size() > UINT32_MAX || !DeflateRaw(index.data(), index.size(), packed_index)) {
    LogPrintf("BuildPakImage:index: error. %zu bytes", index.size());
    return false;
  }

  // Header: magic, header_size, reserved, version_minor, version_major, reserved.
  image.insert(image.end(), {'P', 'A', 'K', 0});
  // The index information follows directly at 16 and the packed index at 16 + 24 = 40. With a
  // packed index of 100 bytes, file data starts at 140.
  PutU16(image, kPakHeaderSize);
  PutU16(image, 0);
  PutU16(image, encoding == PakNameEncoding::utf8 ? 1 : 0);
  PutU16(image, 0);
  PutU32(image, 0);
  // Index information: index_offset, reserved, root_count, index_size, packed size, reserved.
  PutU32(image, kPakIndexInfoSize);
  PutU32(image, 0);
  PutU32(image, static_cast<uint32_t>(root.children.size()));
  PutU32(image, static_cast<uint32_t>(index.size()));
  PutU32(image, static_cast<uint32_t>(packed_index.size()));
  PutU32(image, 0);
  image.insert(image.end(), packed_index.begin(), packed_index.end());
  image.insert(image.end(), data.begin(), data.end());
  return true;
}

bool CollectPakItems(const wchar_t* folder, std::vector<PakSourceItem>& items) {
  items.clear();
  if (!folder) return false;
  // Trailing separators are dropped, but a single character is kept so that "/" still names the
  // root. An empty path means the current folder.
  std::wstring root(folder);
  while (root.size() > 1 && (root.back() == L'/' || root.back() == L'\\')) root.pop_back();
  if (root.empty()) root = L".";
  return CollectFolder(root, L"", 0, items);
}

// The whole image is built before the save starts, so a bad item or unreadable file leaves an
// existing archive untouched.
bool WritePakArchive(const wchar_t* archive_path, const wchar_t* folder, PakNameEncoding encoding) {
  std::vector<PakSourceItem> items;
  std::vector<uint8_t> image;
  if (!CollectPakItems(folder, items) || !BuildPakImage(items, encoding, image)) return false;
  if (image.size() > UINT32_MAX) {
    LogPrintf("WritePakArchive:size: error. %zu bytes", image.size());
    return false;
  }
  return SaveFile(archive_path, StandardWriter(image.data(), static_cast<uint32_t>(image.size())),
                  true);
}
