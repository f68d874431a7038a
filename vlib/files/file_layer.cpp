/*
 * Turns wide or narrow paths into a loose file on disk or an archive entry and loads the bytes
 * from whichever was found. LoadWholeFile asks FindFileInfoW, which tries the disk first and then
 * FindArchiveEntry; the in_archive result decides whether ReadArchiveFile or a _CFile supplies the
 * data. Relative paths are joined to root 0. The roots sit in one process-wide state under
 * PathLock and are built on demand: setters only store a value and mark its root stale, so a
 * change shows at the next GetRootFolder call.
 */
#include "vlib/files/file_layer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/create_folders.h"
#include "platform/fs/find_files.h"
#include "platform/fs/folders.h"
#include "vlib/log.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/text_helpers.h"

namespace fs = platform::fs;
namespace cp = platform::codepage;

namespace {

// When open() creates missing folders it looks at no more than 32767 characters of the path.
constexpr size_t kMaxFolderPath = 32768;

struct Folders {
  std::array<std::wstring, 4> roots;
  // built[i] tells whether roots[i] is current; clearing it keeps the old text until GetRootFolder
  // rebuilds that root.
  std::array<bool, 4> built{};
  std::wstring program_folder_override;
  std::wstring subfolder1 = L"/";
  std::wstring subfolder2 = L"/";
};

Folders& folders() {
  static Folders state;
  return state;
}

// A folder of separators alone becomes empty, so "/" joined with "/game/" gives "/game/" and not
// "//game/".
std::wstring without_trailing_separator(std::wstring folder) {
  while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
  return folder;
}

// Sub-folders begin and end with a separator; they are kept with native separators because
// they join native root folders.
std::wstring normalised_subfolder(const wchar_t* name) {
  std::wstring folder = L"/";
  if (name) {
    for (const wchar_t* p = name; *p; ++p) folder += (*p == L'\\') ? L'/' : *p;
  }
  // A name with its own leading separator would start with two: "\game" becomes "//game", loses
  // one here and ends as "/game/". A null or empty name stays "/".
  if (folder.size() > 1 && folder[1] == L'/') folder.erase(0, 1);
  if (folder.back() != L'/') folder += L'/';
  return folder;
}

// Reads the shared state without locking, so the caller must hold PathLock.
std::wstring build_root(int index) {
  const Folders& state = folders();
  switch (index) {
    case 0:
      if (!state.program_folder_override.empty()) return state.program_folder_override;
      return cp::file_name_to_wide(fs::executable_folder());
    case 1: return without_trailing_separator(cp::file_name_to_wide(fs::documents_folder())) + state.subfolder1;
    case 2: return cp::file_name_to_wide(fs::temporary_folder());
    case 3: return without_trailing_separator(cp::file_name_to_wide(fs::documents_folder())) + state.subfolder2;
  }
  return {};
}

// A path with a leading backslash counts as relative here, network paths included, which is why
// callers test is_network_path as well.
bool is_relative(const wchar_t* path) { return path[0] != L'/'; }
bool is_network_path(const wchar_t* path) { return path[0] == L'\\' && path[1] == L'\\'; }

}  // namespace

// ---- _CFile

_CFile::~_CFile() {
  if (handle.is_open()) close();
}

bool _CFile::open(const wchar_t* path, uint32_t desired_access, uint32_t share_mode,
                  uint32_t creation_disposition, uint32_t flags_and_attributes) {
  if (handle.is_open()) close();
  if (!path) {
    last_error = fs::kErrorInvalidParameter;
    return false;
  }
  const std::string native = cp::wide_to_file_name(path);
  // An empty result from a non-empty path means the conversion failed; an empty path goes on to
  // the system open.
  if (native.empty() && path[0] != L'\0') {
    last_error = fs::kErrorInvalidName;
    return false;
  }
  if (handle.open(native, desired_access, share_mode, creation_disposition, flags_and_attributes, last_error))
    return true;
  // Folders are created only for a write that failed on a missing path; opening for reading never
  // creates any.
  if (!(desired_access & fs::kGenericWrite) || last_error != fs::kErrorPathNotFound) return false;

  std::wstring folder(path, std::min(std::wcslen(path), kMaxFolderPath - 1));
  const size_t cut = folder.find_last_of(L"/\\");
  if (cut == std::wstring::npos) return false;
  folder.resize(cut);
  uint32_t ignored;
  // The outcome is ignored because the second open below reports the error that matters.
  fs::create_folder_chain(cp::wide_to_file_name(folder), ignored);
  return handle.open(native, desired_access, share_mode, creation_disposition, flags_and_attributes, last_error);
}

// False means only that nothing was open. Flush and close errors are dropped here, so a caller
// that needs to know of them must call flush() first.
bool _CFile::close() {
  if (!handle.is_open()) return false;
  uint32_t ignored;
  handle.flush(ignored);
  handle.close(ignored);
  return true;
}

// The error of a failed operation is kept; success leaves the last one as it was.
bool _CFile::seek(int64_t offset) {
  uint32_t error = 0;
  if (handle.seek(offset, error)) return true;
  last_error = error;
  return false;
}

bool _CFile::read(void* destination, uint32_t size, uint32_t* bytes_read) {
  uint32_t done = 0, error = 0;
  const bool ok = handle.read(destination, size, done, error);
  // The count is stored on failure too, and a short count does not by itself make the result
  // false.
  if (bytes_read) *bytes_read = done;
  if (!ok) last_error = error;
  return ok;
}

bool _CFile::write(const void* source, uint32_t size, uint32_t* bytes_written) {
  uint32_t done = 0, error = 0;
  const bool ok = handle.write(source, size, done, error);
  if (bytes_written) *bytes_written = done;
  if (!ok) last_error = error;
  return ok;
}

bool _CFile::flush() {
  uint32_t error = 0;
  if (handle.flush(error)) return true;
  last_error = error;
  return false;
}

// ---- Folders

const std::wstring& GetRootFolder(int index) {
  static const std::wstring none;
  if (index < 0 || index > 3) return none;
  // The same thread may already hold this lock: FindFileInfoW, FindFileInfo and WidePathFromNarrow
  // keep it while they use the returned reference, since a rebuild changes that string in place.
  platform::sync::LockGuard lock(PathLock());
  Folders& state = folders();
  if (!state.built[index]) {
    state.roots[index] = build_root(index);
    state.built[index] = true;
  }
  return state.roots[index];
}

void ForgetRootFolders() {
  platform::sync::LockGuard lock(PathLock());
  folders().built.fill(false);
}

const std::wstring& GetProgramFolder() { return GetRootFolder(0); }

// An empty folder removes the override, and root 0 becomes the executable's folder again.
void SetProgramFolder(const std::wstring& folder) {
  platform::sync::LockGuard lock(PathLock());
  Folders& state = folders();
  std::wstring value = folder;
  if (!value.empty() && value[0] != L'/') {
    value = cp::file_name_to_wide(fs::executable_folder()) + value;  // relative to the executable
  }
  // Lookups append the path directly, so without this separator "/data" and "a.txt" would join as
  // "/dataa.txt".
  if (!value.empty() && value.back() != L'/' && value.back() != L'\\') value += L'/';
  state.program_folder_override = value;
  state.built[0] = false;
}

void SetUserSubfolder1(const wchar_t* name) {
  platform::sync::LockGuard lock(PathLock());
  folders().subfolder1 = normalised_subfolder(name);
  folders().built[1] = false;
}

void SetUserSubfolder2(const wchar_t* name) {
  platform::sync::LockGuard lock(PathLock());
  folders().subfolder2 = normalised_subfolder(name);
  // The second sub-folder belongs to root 3; root 2 is the temporary folder.
  folders().built[3] = false;
}

// ---- Lookup and loading

// Resources are looked up every frame: a lookup's text and the finder live in storage kept by
// the thread, so a warm lookup allocates nothing.
bool FindFileInfoW(const wchar_t* path, FileFindData* info, int* in_archive) {
  if (!path) return false;
  struct kept_t {
    std::wstring full;
    std::string native;
    fs::FileFinder finder;
    fs::FoundFile found;
  };
  thread_local kept_t kept;
  std::wstring& full = kept.full;
  if (is_relative(path) && !is_network_path(path)) {
    platform::sync::LockGuard lock(PathLock());  // the folder may be rebuilt by another thread
    full = GetProgramFolder();
    full += path;
  } else {
    full = path;
  }
  if (!is_network_path(path)) {
    uint32_t error;
    // A path that cannot be converted counts as not on disk, and the search goes on in the
    // archives.
    if (cp::wide_to_file_name(full, kept.native) && !kept.native.empty() &&
        kept.finder.first(kept.native, kept.found, error)) {
      if (in_archive) *in_archive = 0;
      if (info) {
        info->name = full;
        info->size = kept.found.size;
        info->last_write = kept.found.last_write;
      }
      return true;
    }
  }
  // Set before the search, so it is also 1 when nothing is found; it has meaning only when the
  // result is true.
  if (in_archive) *in_archive = 1;
  // Takes the path as given: the archive search itself strips a leading program folder, so
  // absolute paths below that folder can match entries too.
  return FindArchiveEntry(path, info);
}

bool FindFileInfo(const char* path, FileFindDataA* info, int* in_archive) {
  if (!path) return false;
  thread_local std::wstring wide_path;
  thread_local FileFindData wide;
  AnsiToWide(path, wide_path);
  if (!FindFileInfoW(wide_path.c_str(), info ? &wide : nullptr, in_archive)) return false;
  if (info) {
    // A relative request gets a relative name: the program folder may not survive code page 932.
    std::wstring_view name = wide.name;
    if (is_relative(wide_path.c_str()) && !is_network_path(wide_path.c_str())) {
      platform::sync::LockGuard lock(PathLock());
      const std::wstring& folder = GetProgramFolder();
      // With folder "/game/", "/game/a.txt" becomes "a.txt". Archive names carry no folder and
      // pass unchanged.
      if (name.substr(0, folder.size()) == folder) name.remove_prefix(folder.size());
    }
    info->name = WideToAnsi(name);
    info->size = wide.size;
    info->last_write = wide.last_write;
  }
  return true;
}

void* LoadWholeFile(const wchar_t* path, uint32_t* size_out, uint32_t max_size) {
  thread_local FileFindData info;
  int in_archive = 0;
  if (!FindFileInfoW(path, &info, &in_archive)) {
    LogPrintfW(L"File not found. \"%ls\"", path ? path : L"(NULL)");
    return nullptr;
  }
  uint32_t n = static_cast<uint32_t>(info.size);
  if (max_size != 0 && max_size < n) n = max_size;
  // The four extra bytes also give an empty file a real block, so null always means failure.
  // Widening n first keeps a 64-bit sum from wrapping: 0xFFFFFFFF + 4 would be 3 in 32 bits.
  auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n) + 4));
  if (!block) return nullptr;
  std::memset(block + n, 0, 4);

  uint32_t bytes_read = 0;
  bool ok;
  if (in_archive) {
    // Needs the requested path, because info.name holds only the last part of an archive entry's
    // path.
    ok = ReadArchiveFile(path, block, n, &bytes_read);
  } else {
    _CFile file;
    ok = file.open(info.name.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting,
                   fs::kFlagSequentialScan | fs::kAttributeNormal) &&
         file.read(block, n, &bytes_read);
  }
  // The clearing below covers n - bytes_read + 4 bytes, 44 for 60 read of 100; a count above n
  // would wrap that subtraction.
  if (!ok || bytes_read > n) {
    std::free(block);
    return nullptr;
  }
  // A file that shrank since the lookup: the block still ends in zeros right after the data.
  std::memset(block + bytes_read, 0, n - bytes_read + 4);
  // Written only on success; the null returns leave the caller's variable alone.
  if (size_out) *size_out = bytes_read;
  return block;
}

void* LoadWholeFile(const char* path, uint32_t* size_out, uint32_t max_size) {
  // The cast selects the wide overload, which logs the null path and returns null.
  if (!path) return LoadWholeFile(static_cast<const wchar_t*>(nullptr), size_out, max_size);
  thread_local std::wstring wide;
  AnsiToWide(path, wide);
  return LoadWholeFile(wide.c_str(), size_out, max_size);
}

std::wstring WidePathFromNarrow(const char* path) {
  if (!path) return {};
  std::wstring wide = AnsiToWide(path);
  // Empty, absolute and network paths are returned as converted, with no folder in front.
  if (!wide.empty() && is_relative(wide.c_str()) && !is_network_path(wide.c_str())) {
    platform::sync::LockGuard lock(PathLock());
    wide.insert(0, GetProgramFolder());
  }
  return wide;
}

// The destination must hold the converted bytes plus a terminator, and a character may take two
// bytes in code page 932. The returned length leaves the terminator out; null text writes an empty
// string.
size_t CopyWideToAnsi(char* destination, const wchar_t* text) {
  if (!destination) return 0;
  const std::string narrow = text ? WideToAnsi(text) : std::string();
  std::memcpy(destination, narrow.c_str(), narrow.size() + 1);
  return narrow.size();
}
