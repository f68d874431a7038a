#pragma once
// Saving memory to files. SaveFile writes a temporary file beside the target and moves it over
// the target only when the whole write succeeded, so a crash or a full disk never leaves a
// half-written file; where no temporary file can be made it fails and leaves the target alone.
// SaveFileNoTmp writes in place; SaveZippedFile saves a ZF container.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "vlib/files/file_layer.h"

// Receives the open file and returns non-zero for success. An empty writer fails; a writer
// that throws counts as a failing one.
using FileWriter = std::function<int(_CFile&)>;

// The writer of a memory block: one write of the whole block (a null block writes nothing).
class StandardWriter {
 public:
  StandardWriter(const void* data, uint32_t size) : data_(data), size_(size) {}
  int operator()(_CFile& file) const;

 private:
  const void* data_;
  uint32_t size_;
};

// `flush` flushes the file before it is closed and makes the move write-through.
bool SaveFile(const wchar_t* path, const FileWriter& writer, bool flush);
bool SaveFileNoTmp(const wchar_t* path, const FileWriter& writer, bool flush);
bool SaveZippedFile(const wchar_t* path, const void* data, size_t size, bool flush);

// A process killed during SaveFile leaves its temporary file ("VRN" and four hexadecimal
// digits, ".tmp") behind. Creating the next temporary file in a folder removes such files there
// that are older than the process; this does the same at start-up for a folder the game writes.
int RemoveStaleSaveTemporaries(const wchar_t* folder);
// The user folders the game saves into: the write folder and its "save", "ss" and "edit".
void RemoveStaleSaveTemporariesInUserFolders();
