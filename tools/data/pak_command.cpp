// pak create OUT.pak DIR [--cp932] | pak list ARCHIVE | pak extract ARCHIVE DIR
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "tools/data/commands.h"
#include "vlib/pak_archive.h"
#include "vlib/pak_writer.h"

namespace cp = platform::codepage;

namespace {

int Usage() {
  std::fputs(
      "usage: marrowen-data pak create OUT.pak DIR [--cp932]\n"
      "       marrowen-data pak list ARCHIVE\n"
      "       marrowen-data pak extract ARCHIVE DIR\n",
      stderr);
  return 2;
}

int Error(const char* format, const char* a, const char* b = "") {
  std::fputs("marrowen-data: pak: ", stderr);
  std::fprintf(stderr, format, a, b);
  std::fputc('\n', stderr);
  return 1;
}

int Create(int argc, char** argv) {
  if (argc != 2 && argc != 3) return Usage();
  PakNameEncoding encoding = PakNameEncoding::utf8;
  if (argc == 3) {
    if (std::strcmp(argv[2], "--cp932") != 0) return Usage();
    encoding = PakNameEncoding::cp932;
  }
  const std::wstring out = cp::utf8_to_wide(argv[0]);
  const std::wstring folder = cp::utf8_to_wide(argv[1]);
  if (out.empty() || folder.empty()) return Error("paths must be UTF-8: %s %s", argv[0], argv[1]);
  if (!WritePakArchive(out.c_str(), folder.c_str(), encoding))
    return Error("cannot pack \"%s\" into \"%s\"", argv[1], argv[0]);
  return 0;
}

bool OpenArchive(const char* path, PakFile& archive) {
  const std::wstring wide = cp::utf8_to_wide(path);
  return !wide.empty() && archive.open(wide.c_str());
}

int List(int argc, char** argv) {
  if (argc != 1) return Usage();
  PakFile archive;
  if (!OpenArchive(argv[0], archive)) return Error("\"%s\" is not a readable archive", argv[0]);
  for (const PakFile::Item& item : archive.items()) {
    const std::string path = cp::wide_to_utf8(item.path);
    if (item.entry.is_directory())
      std::printf("%12s %12s %20llu %s\\\n", "<dir>", "",
                  static_cast<unsigned long long>(item.entry.last_write), path.c_str());
    else
      std::printf("%12llu %12llu %20llu %s\n", static_cast<unsigned long long>(item.entry.size),
                  static_cast<unsigned long long>(item.entry.packed_size),
                  static_cast<unsigned long long>(item.entry.last_write), path.c_str());
  }
  return 0;
}

// A stored path is safe to write below the target folder only when every part is a plain name.
bool SafeRelativePath(const std::wstring& path, std::filesystem::path& out) {
  out.clear();
  size_t at = 0;
  for (;;) {
    const size_t slash = path.find(L'\\', at);
    const std::wstring part = path.substr(at, slash == std::wstring::npos ? std::wstring::npos : slash - at);
    if (part.empty() || part == L"." || part == L".." || part.find(L'/') != std::wstring::npos)
      return false;
    const std::string native = cp::wide_to_utf8(part);
    if (native.empty()) return false;
    out /= native;
    if (slash == std::wstring::npos) return true;
    at = slash + 1;
  }
}

void SetModificationTime(const std::filesystem::path& path, uint64_t file_time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  if (file_time == 0) return;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(static_cast<int64_t>(file_time / 10000000) - kSecondsFrom1601To1970);
  times[1].tv_nsec = static_cast<long>(file_time % 10000000) * 100;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

int Extract(int argc, char** argv) {
  if (argc != 2) return Usage();
  PakFile archive;
  if (!OpenArchive(argv[0], archive)) return Error("\"%s\" is not a readable archive", argv[0]);
  const std::filesystem::path target = argv[1];
  std::error_code error;
  std::filesystem::create_directories(target, error);
  if (error) return Error("cannot create \"%s\"%s", argv[1]);

  std::vector<uint8_t> data;
  std::vector<std::pair<std::filesystem::path, uint64_t>> folder_times;
  for (const PakFile::Item& item : archive.items()) {
    std::filesystem::path relative;
    const std::string shown = cp::wide_to_utf8(item.path);
    if (!SafeRelativePath(item.path, relative))
      return Error("unsafe name \"%s\" in \"%s\"", shown.c_str(), argv[0]);
    const std::filesystem::path path = target / relative;
    if (item.entry.is_directory()) {
      std::filesystem::create_directories(path, error);
      if (error) return Error("cannot create \"%s\"%s", path.c_str());
      folder_times.emplace_back(path, item.entry.last_write);
      continue;
    }
    if (!archive.read(item.entry, data))
      return Error("damaged data of \"%s\" in \"%s\"", shown.c_str(), argv[0]);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) return Error("cannot write \"%s\"%s", path.c_str());
    SetModificationTime(path, item.entry.last_write);
  }
  // Folders last: writing their files changed their times.
  for (auto it = folder_times.rbegin(); it != folder_times.rend(); ++it)
    SetModificationTime(it->first, it->second);
  return 0;
}

}  // namespace

int RunPakCommand(int argc, char** argv) {
  if (argc < 1) return Usage();
  if (std::strcmp(argv[0], "create") == 0) return Create(argc - 1, argv + 1);
  if (std::strcmp(argv[0], "list") == 0) return List(argc - 1, argv + 1);
  if (std::strcmp(argv[0], "extract") == 0) return Extract(argc - 1, argv + 1);
  return Usage();
}
