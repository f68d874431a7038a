// Placeholder until archives land: nothing is mounted, so nothing is found.
#include "vlib/pak_archive.h"

bool MountArchive(const wchar_t*, platform::sync::Event* ready) {
  if (ready) ready->set();
  return false;
}
bool MountArchives(const wchar_t*) { return false; }
bool FindArchiveFile(ArchiveFindData&, const wchar_t*) { return false; }
bool ReadArchiveFile(const wchar_t*, void*, uint32_t, uint32_t*) { return false; }
const std::vector<std::shared_ptr<platform::sync::Event>>& ArchiveReadyEvents() {
  static const std::vector<std::shared_ptr<platform::sync::Event>> none;
  return none;
}
