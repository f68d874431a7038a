// fld dump FILE TABLE: the records of an FLD file, read as the records of TABLE (a data-file
// name of the game's table list), one line each in file order: the record's index, then its
// bytes as little-endian 32-bit words in hex (a last part shorter than four bytes as a
// shorter number).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/data/commands.h"
#include "vlib/data_file_fld.h"
#include "vlib/fld_table_list.h"

namespace {

int Usage() {
  std::fputs("usage: marrowen-data fld dump FILE TABLE\n", stderr);
  return 2;
}

bool ReadFile(const char* path, std::vector<std::byte>& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  const std::streamoff size = file.tellg();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  file.seekg(0);
  return bytes.empty() || file.read(reinterpret_cast<char*>(bytes.data()), size).good();
}

void PrintRecord(uint64_t index, const std::byte* record, uint32_t size) {
  std::printf("%" PRIu64 ":", index);
  for (uint32_t at = 0; at < size; at += 4) {
    const uint32_t width = size - at < 4 ? size - at : 4;
    uint32_t value = 0;
    for (uint32_t byte = 0; byte < width; ++byte)
      value |= static_cast<uint32_t>(record[at + byte]) << (8 * byte);
    std::printf(" %0*" PRIx32, static_cast<int>(width * 2), value);
  }
  std::putchar('\n');
}

}  // namespace

int RunFldCommand(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[0], "dump") != 0) return Usage();
  const char* path = argv[1];
  const velkor::fld_table_entry_t* table = velkor::find_fld_table_entry(argv[2]);
  if (!table) {
    std::fprintf(stderr, "marrowen-data: fld: unknown table '%s'; the tables are:", argv[2]);
    for (const velkor::fld_table_entry_t& entry : velkor::fld_table_list())
      std::fprintf(stderr, " %s", entry.name);
    std::fputc('\n', stderr);
    return 2;
  }
  std::vector<std::byte> bytes;
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "marrowen-data: fld: cannot read '%s'\n", path);
    return 1;
  }
  const velkor::fld_detail::header_check_t found = velkor::fld_detail::check_header(
      bytes.data(), bytes.data() + bytes.size(), table->name, table->record_size);
  if (!found.records) {
    std::fprintf(stderr, "marrowen-data: fld: '%s' holds no records of %s (%" PRIu32 " bytes each)\n",
                 path, table->name, table->record_size);
    return 1;
  }
  for (int64_t index = 0; index < found.count; ++index)
    PrintRecord(static_cast<uint64_t>(index), found.records + index * table->record_size,
                table->record_size);
  if (std::fflush(stdout) != 0) {
    std::fputs("marrowen-data: fld: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}
