// range [--table FILE] ID VOLUME DIR [--line] [--companions N]: the entry of the attack range
// table that the game's lookup finds for a range id and user size (the btRange of FILE, or the
// program folder's data\btRange.dat), and its offsets for one direction (0 to 8, or "all") as
// the game sorts them; "no entry" when the lookup finds none.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "battle_records/range_table.h"
#include "tools/data/commands.h"

namespace {

namespace logic = velkor::battle::logic;

int RangeUsage() {
  std::fputs("usage: marrowen-data range [--table FILE] ID VOLUME DIR [--line] [--companions N]\n", stderr);
  return 2;
}

bool ParseNumber(const char* text, long long low, long long high, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 0);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int RunRangeCommand(int argc, char** argv) {
  const char* table = nullptr;
  bool line = false;
  long long companions = 0;
  std::vector<const char*> positional;
  for (int at = 0; at < argc; ++at) {
    if (std::strcmp(argv[at], "--line") == 0) {
      line = true;
    } else if (std::strcmp(argv[at], "--table") == 0 && at + 1 < argc && !table) {
      table = argv[++at];
    } else if (std::strcmp(argv[at], "--companions") == 0 && at + 1 < argc) {
      if (!ParseNumber(argv[++at], 0, 1 << 20, companions)) return RangeUsage();
    } else if (argv[at][0] == '-' && argv[at][1] == '-') {
      return RangeUsage();
    } else {
      positional.push_back(argv[at]);
    }
  }
  if (positional.size() != 3) return RangeUsage();
  long long id = 0;
  long long volume = 0;
  long long direction = -1;
  const bool all = std::strcmp(positional[2], "all") == 0;
  if (!ParseNumber(positional[0], INT32_MIN, UINT32_MAX, id) ||
      !ParseNumber(positional[1], INT32_MIN, INT32_MAX, volume) ||
      (!all && !ParseNumber(positional[2], 0, 8, direction))) {
    std::fputs("marrowen-data: range: ID and VOLUME must be 32-bit numbers, DIR 0 to 8 or \"all\"\n", stderr);
    return 2;
  }
  if (table) {
    std::ifstream in(table, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "marrowen-data: range: cannot read '%s'\n", table);
      return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    logic::replace_range_table(logic::load_range_table(bytes.data(), bytes.data() + bytes.size()));
  }
  logic::range_key_t key;
  key.id = static_cast<std::int32_t>(static_cast<std::uint32_t>(id));
  const logic::rangeinf_t* entry =
      logic::range_cells(key, static_cast<std::int32_t>(volume), static_cast<std::size_t>(companions));
  if (!entry) {
    std::puts("no entry");
    return 0;
  }
  std::printf("id 0x%08x volume %d flags 0x%08x\n", static_cast<std::uint32_t>(entry->id), entry->volume,
              entry->flags);
  const std::int32_t selection = line ? 1 : 0;
  logic::offset_list_t offsets =
      all ? logic::all_direction_offsets(*entry, selection)
          : logic::direction_offsets(entry, selection, static_cast<std::int32_t>(direction));
  // A plain entry's union is its list as loaded.
  logic::sort_cells(offsets);
  for (const velkor::battle::grid_point_t& offset : offsets) std::printf("%d %d\n", offset.x, offset.z);
  return 0;
}
