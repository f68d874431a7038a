// cat ROOT PATH: the bytes of PATH as the game finds it below ROOT (loose file, then archives).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/find_files.h"
#include "platform/sync/event.h"
#include "tools/data/commands.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/pak_archive.h"

namespace cp = platform::codepage;

// Returns 2 for wrong arguments or paths and 1 when mounting, loading or writing fails. Messages
// go to stderr, so stdout carries nothing but the file's bytes.
int RunCatCommand(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: marrowen-data cat ROOT PATH\n", stderr);
    return 2;
  }
  std::error_code error;
  const std::filesystem::path root = std::filesystem::absolute(argv[0], error);
  const std::wstring root_wide = cp::file_name_to_wide(root.string());
  const std::wstring path = cp::file_name_to_wide(argv[1]);
  // An empty conversion result counts as a bad path, and so does a failure to make the root
  // absolute.
  if (error || root_wide.empty() || path.empty()) {
    std::fprintf(stderr, "marrowen-data: cat: paths must be UTF-8: %s %s\n", argv[0], argv[1]);
    return 2;
  }
  // The folder is set first, since the archive pattern is built from it.
  SetProgramFolder(root_wide);
  const std::wstring pattern = GetProgramFolder() + L"*.pak";

  platform::fs::FileFinder finder;
  platform::fs::FoundFile found;
  uint32_t find_error = 0;
  // Looking for an archive first tells a folder without any, which is fine, from one whose
  // archives fail to mount.
  const bool any_archive = finder.first(cp::wide_to_file_name(pattern), found, find_error);
  if (!MountArchives(pattern.c_str()) && any_archive) {
    std::fprintf(stderr, "marrowen-data: cat: an archive in \"%s\" cannot be mounted\n", argv[0]);
    return 1;
  }
  std::vector<platform::sync::Event*> events;
  for (const auto& event : ArchiveReadyEvents()) events.push_back(event.get());
  // Loading starts only after this wait, which has no time limit and is skipped when there are no
  // events.
  if (!events.empty()) platform::sync::WaitForEvents(events, true, platform::sync::kInfinite);

  uint32_t size = 0;
  void* block = LoadWholeFile(path.c_str(), &size, 0);
  if (!block) return 1;  // the loader has logged why
  const size_t written = std::fwrite(block, 1, size, stdout);
  std::free(block);
  // The flush brings out write errors still hidden in the buffer, so they reach the exit code.
  if (written != size || std::fflush(stdout) != 0) {
    std::fputs("marrowen-data: cat: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}
