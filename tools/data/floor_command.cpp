// floor [--rooms FILE] [--snapshot OUT] KEY MODE S0 S1 S2 S3: builds the floor map that a floor
// load of that mode, parameter key and seed builds (the btRoom records of FILE, or the
// generator's defaults), prints its cell picture and its tile size and room count, and writes
// the map's snapshot to OUT.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "battle/stratum/generator/floor_builders.h"
#include "tools/data/commands.h"
#include "vlib/files/file_layer.h"

namespace {

int FloorUsage() {
  std::fputs("usage: marrowen-data floor [--rooms FILE] [--snapshot OUT] KEY MODE S0 S1 S2 S3\n", stderr);
  return 2;
}

bool ParseWord(const char* text, std::uint32_t& value, bool is_signed) {
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0') return false;
  if (is_signed ? (parsed < INT32_MIN || parsed > INT32_MAX) : (parsed < 0 || parsed > UINT32_MAX)) return false;
  value = static_cast<std::uint32_t>(parsed);
  return true;
}

// The table is read from "data/btRoom.dat" under the program folder: a private folder holds
// FILE there, or nothing for the defaults.
class RoomFolder {
 public:
  RoomFolder() {
    std::error_code error;
    char pattern[] = "/tmp/marrowen-floor-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~RoomFolder() {
    SetProgramFolder(L"");
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  bool ready() const { return !path_.empty(); }
  bool use(const char* rooms) {
    std::error_code error;
    if (rooms) {
      std::filesystem::create_directories(path_ / "data", error);
      if (error || !std::filesystem::copy_file(rooms, path_ / "data" / "btRoom.dat", error) || error) return false;
    }
    SetProgramFolder(path_.wstring());
    return true;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

int RunFloorCommand(int argc, char** argv) {
  const char* rooms = nullptr;
  const char* snapshot = nullptr;
  int first = 0;
  while (argc - first >= 2 && argv[first][0] == '-' && argv[first][1] == '-') {
    if (std::strcmp(argv[first], "--rooms") == 0 && !rooms) rooms = argv[first + 1];
    else if (std::strcmp(argv[first], "--snapshot") == 0 && !snapshot) snapshot = argv[first + 1];
    else return FloorUsage();
    first += 2;
  }
  if (argc - first != 6) return FloorUsage();
  std::uint32_t key = 0;
  std::uint32_t mode = 0;
  velkor::random_seed128_t seed{};
  bool ok = ParseWord(argv[first], key, false) && ParseWord(argv[first + 1], mode, true);
  for (int i = 0; i < 4 && ok; ++i) ok = ParseWord(argv[first + 2 + i], seed[static_cast<std::size_t>(i)], false);
  if (!ok) {
    std::fputs("marrowen-data: floor: KEY, MODE and the seed words must be 32-bit numbers\n", stderr);
    return 2;
  }
  RoomFolder folder;
  if (!folder.ready() || !folder.use(rooms)) {
    std::fprintf(stderr, "marrowen-data: floor: cannot read '%s'\n", rooms ? rooms : "");
    return 1;
  }
  const auto signed_mode = static_cast<std::int32_t>(mode);
  ROGUE::CRogueMap map;
  try {
    const auto size = velkor::stratum::plain_floor_size(signed_mode, key, seed);
    velkor::stratum::floor_builder(signed_mode, key, seed, size)(map);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marrowen-data: floor: %s\n", error.what());
    return 1;
  }
  for (const std::string& line : map.DumpLines()) std::printf("%s\n", line.c_str());
  std::printf("tiles %d x %d rooms %zu\n", map.tile_columns, map.tile_rows, map.rooms.size());
  if (snapshot) {
    std::vector<std::uint8_t> bytes;
    map.WriteSnapshot(bytes);
    std::FILE* out = std::fopen(snapshot, "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) return 1;
    if (!written) {
      std::fprintf(stderr, "marrowen-data: floor: cannot write '%s'\n", snapshot);
      return 1;
    }
  }
  return 0;
}
