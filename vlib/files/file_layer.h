#pragma once
// The bottom of every file access: the file handle, the four root folders, the loose-file-
// before-archive lookup and the whole-file loader.
//
// Paths are wide (wchar_t). Root folders are absolute native folders that end in a separator;
// game paths below them are backslash-separated and matched on disk without regard to case.
#include <cstdint>
#include <string>

#include "platform/fs/file.h"

struct FileFindData {
  std::wstring name;        // full path found on disk, or the archive entry's lower-case name
  uint64_t size = 0;
  uint64_t last_write = 0;  // FILETIME: 100 ns units since 1601-01-01
};

struct FileFindDataA {
  std::string name;  // code page 932
  uint64_t size = 0;
  uint64_t last_write = 0;
};

// A thin file handle that keeps the Windows error code of its last failed operation.
class _CFile {
 public:
  _CFile() = default;
  ~_CFile();
  _CFile(const _CFile&) = delete;
  _CFile& operator=(const _CFile&) = delete;

  // Flags and dispositions are the platform::fs constants (Windows values).
  bool open(const wchar_t* path, uint32_t desired_access, uint32_t share_mode,
            uint32_t creation_disposition, uint32_t flags_and_attributes);
  bool close();
  bool seek(int64_t offset);
  // The system read and write calls: false and last_error on failure.
  bool read(void* destination, uint32_t size, uint32_t* bytes_read);
  bool write(const void* source, uint32_t size, uint32_t* bytes_written);
  bool flush();
  bool is_open() const { return handle.is_open(); }

  platform::fs::File handle;
  uint32_t last_error = 0;
};

const std::wstring& GetRootFolder(int index);
const std::wstring& GetProgramFolder();
// Points root 0 at another folder (the data tool and tests mount a folder of their choosing).
void SetProgramFolder(const std::wstring& folder);
void SetUserSubfolder1(const wchar_t* name);
void SetUserSubfolder2(const wchar_t* name);
// Builds the resource-kind tables, sets both sub-folders and rebuilds every root folder on its
// next use (so the folders follow the environment the program starts in).
void InitResourceTables(const wchar_t* subfolder1, const wchar_t* subfolder2);
void ForgetRootFolders();

bool FindFileInfoW(const wchar_t* path, FileFindData* info, int* in_archive);
bool FindFileInfo(const char* path, FileFindDataA* info, int* in_archive);

// Reads a whole file (or its first max_size bytes; 0 = all) from disk or an archive into a
// block followed by four zero bytes. The caller releases the block with std::free.
void* LoadWholeFile(const wchar_t* path, uint32_t* size_out, uint32_t max_size);
void* LoadWholeFile(const char* path, uint32_t* size_out, uint32_t max_size);

// A narrow game path as a full wide path: relative paths lie below the program folder, which is
// kept as the file system has it. For narrow paths handed to code outside the file layer.
std::wstring WidePathFromNarrow(const char* path);

size_t CopyWideToAnsi(char* destination, const wchar_t* text);
