/*
 * Saves go through a caller's writer, and success is reported only when the writer and the closing
 * steps all succeed. SaveFile makes a temporary file in the target's folder, lets the writer fill
 * it, closes it and then moves it over the target; a failure after the temporary exists deletes it
 * again. SaveFileNoTmp shares the writer and closing steps but works on the target itself.
 * SaveZippedFile packs the data first and passes the block to SaveFile. The clean-up functions at
 * the end look for leftovers by the prefix the temporaries are made with.
 */
#include "vlib/files/safe_save.h"

#include <cstdlib>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/create_folders.h"
#include "platform/fs/delete_file.h"
#include "platform/fs/file.h"
#include "platform/fs/move_file.h"
#include "platform/fs/temp_file.h"
#include "vlib/log.h"
#include "vlib/files/zf_container.h"

namespace fs = platform::fs;
namespace cp = platform::codepage;

namespace {

// An exception becomes 0 here, so the callers still reach their close and clean-up steps; if it
// escaped, SaveFile would leave its temporary behind.
int RunWriter(const FileWriter& writer, _CFile& file) {
  if (!writer) return 0;
  try {
    return writer(file);
  } catch (...) {
    return 0;
  }
}

// Closes the file; with `flush`, a flush that fails makes the save fail, since the data may
// not be on the disk.
bool CloseFile(_CFile& file, bool flush) {
  // The flush needs the file still open, so it comes before close(). The file is closed even when
  // the flush fails, because SaveFile moves or deletes it next.
  const bool flushed = !flush || file.flush();
  file.close();
  return flushed;
}

void LogTemporaryPath(const std::wstring& path) { LogPrintfW(L" + \"%ls\"", path.c_str()); }

// The error is dropped because the save has already failed and its cause has been logged.
void DeleteTemporary(const std::string& path) {
  uint32_t ignored = 0;
  fs::delete_file(path, ignored);
}

// The folder is created only after a path-not-found error, then the temporary is tried once more.
// The result of the folder creation is ignored, since the second try shows whether it helped and
// its error is the one logged. A bare file name gives an empty folder, for which there is nothing
// to create.
bool MakeTemporary(const std::wstring& folder, std::string& temporary) {
  const std::string native = cp::wide_to_file_name(folder);
  uint32_t error = 0;
  if (fs::create_temp_file(native, "VRN", temporary, error)) return true;
  if (error == fs::kErrorPathNotFound && !native.empty()) {
    uint32_t ignored = 0;
    fs::create_folder_chain(native, ignored);
    if (fs::create_temp_file(native, "VRN", temporary, error)) return true;
  }
  LogPrintf("SaveFile:GetTempFileName: error. %lu", static_cast<unsigned long>(error));
  return false;
}

}  // namespace

int StandardWriter::operator()(_CFile& file) const {
  // A null block counts as success, so SaveFile then puts an empty file in the target's place.
  if (!data_) return 1;
  uint32_t written = 0;
  if (!file.write(data_, size_, &written)) {
    LogPrintf("StandardWriter:_CFile::write: error. %lu", static_cast<unsigned long>(file.last_error));
    return 0;
  }
  return 1;
}

bool SaveFile(const wchar_t* path, const FileWriter& writer, bool flush) {
  if (!writer) {
    LogPrintf("SaveFile:writer: error. --");
    return false;
  }
  if (!path) {
    LogPrintf("SaveFile:_CFile::open: error. %lu",
              static_cast<unsigned long>(fs::kErrorInvalidParameter));
    return false;
  }
  const std::wstring target(path);
  // "save\a.dat" cuts at index 4: substr keeps "save\" and pop_back leaves "save". A name without
  // a separator leaves the folder empty.
  const size_t cut = target.find_last_of(L"\\/");
  std::wstring folder = cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
  if (!folder.empty()) folder.pop_back();

  // Writing the target in place would lose it to a kill or a full disk half-way, so a save that
  // gets no temporary file fails; only a missing folder is made first.
  std::string temporary;
  if (!MakeTemporary(folder, temporary)) return false;
  const std::wstring temporary_wide = cp::file_name_to_wide(temporary);

  _CFile file;
  if (!file.open(temporary_wide.c_str(), fs::kGenericWrite, 0, fs::kCreateAlways,
                 fs::kFlagSequentialScan | fs::kAttributeNormal)) {
    LogPrintf("SaveFile:_CFile::open: error. %lu", static_cast<unsigned long>(file.last_error));
    LogTemporaryPath(temporary_wide);
    DeleteTemporary(temporary);
    return false;
  }

  const bool written = RunWriter(writer, file) != 0;
  // Closing runs even after a failed writer, since both the move and the deletion below need the
  // handle released.
  const bool closed = CloseFile(file, flush);
  if (written && closed) {
    // Without the replace flag a save over an existing file would fail. The copy flag permits a
    // move between volumes.
    uint32_t flags = fs::kMoveReplaceExisting | fs::kMoveCopyAllowed;
    if (flush) flags |= fs::kMoveWriteThrough;
    uint32_t error = 0;
    if (fs::move_file(temporary, cp::wide_to_file_name(target), flags, error)) return true;
    LogPrintf("SaveFile:MoveFileEx: error. %lu", static_cast<unsigned long>(error));
  } else if (!written) {
    LogPrintf("SaveFile:writer: error. --");
  } else {
    LogPrintf("SaveFile:_CFile::flush: error. %lu", static_cast<unsigned long>(file.last_error));
  }
  // The writer, flush and move failures all arrive here, so the path follows the logged cause and
  // the temporary goes away while the old target stays.
  LogTemporaryPath(temporary_wide);
  DeleteTemporary(temporary);
  return false;
}

// A failure after the open leaves the target empty or partly written, as its former content is
// gone by then. Other processes may read the file during the write, unlike SaveFile's temporary,
// which is opened with no sharing.
bool SaveFileNoTmp(const wchar_t* path, const FileWriter& writer, bool flush) {
  // Opening truncates the target; without a writer nothing could refill it.
  if (!writer) {
    LogPrintf("SaveFileNoTmp:writer: error. --");
    return false;
  }
  _CFile file;
  if (!file.open(path, fs::kGenericWrite, fs::kShareRead, fs::kCreateAlways,
                 fs::kFlagSequentialScan | fs::kAttributeNormal)) {
    LogPrintf("SaveFileNoTmp:_CFile::open: error. %lu", static_cast<unsigned long>(file.last_error));
    return false;
  }
  const bool written = RunWriter(writer, file) != 0;
  const bool closed = CloseFile(file, flush);
  if (!written) {
    LogPrintf("SaveFileNoTmp:writer: error. --");
    return false;
  }
  if (!closed) {
    LogPrintf("SaveFileNoTmp:_CFile::flush: error. %lu", static_cast<unsigned long>(file.last_error));
    return false;
  }
  return true;
}

bool SaveZippedFile(const wchar_t* path, const void* data, size_t size, bool flush) {
  uint32_t block_size = 0;
  void* block = ByteToZip(data, size, -1, &block_size);
  if (!block) {
    LogPrintf("SaveZippedFile:ByteToZip: error. --");
    return false;
  }
  // StandardWriter keeps only the pointer, so the block must live until SaveFile returns and is
  // freed after that on success and failure alike.
  const bool saved = SaveFile(path, StandardWriter(block, block_size), flush);
  if (!saved) LogPrintf("SaveZippedFile:SaveFile: error. --");
  std::free(block);
  return saved;
}

int RemoveStaleSaveTemporaries(const wchar_t* folder) {
  if (!folder) return 0;
  const std::string native = cp::wide_to_file_name(folder);
  if (native.empty()) return 0;
  // The prefix must stay equal to the one in MakeTemporary, or leftovers would no longer be found.
  return fs::remove_stale_temp_files(native, "VRN");
}

void RemoveStaleSaveTemporariesInUserFolders() {
  const std::wstring root = GetRootFolder(1);
  // The names are appended without a separator, so the root has to end in one; the empty name
  // stands for the root itself.
  for (const wchar_t* sub : {L"", L"save", L"ss", L"edit"}) RemoveStaleSaveTemporaries((root + sub).c_str());
}
