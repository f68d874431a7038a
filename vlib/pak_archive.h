#pragma once
// PAK archives: mounting, the merged directory tree of all archives, lookups and reads.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sync/event.h"
#include "vlib/file_layer.h"

struct ArchiveSearchState;  // where a search stands in the directory tree

// The lookup record: the found entry, plus the state that a continued (null-path) search needs.
struct ArchiveFindData : FileFindData {
  std::wstring pattern;
  std::shared_ptr<ArchiveSearchState> state;
};

bool MountArchive(const wchar_t* path, platform::sync::Event* ready);
bool MountArchives(const wchar_t* pattern);
bool FindArchiveFile(ArchiveFindData& record, const wchar_t* path);
bool ReadArchiveFile(const wchar_t* path, void* destination, uint32_t max_size, uint32_t* size_out);

// One event per archive mounted through MountArchives, set when its index is merged.
const std::vector<std::shared_ptr<platform::sync::Event>>& ArchiveReadyEvents();
