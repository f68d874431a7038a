// fld dump FILE TABLE: the records of an FLD file, read as the records of TABLE (a data-file
// name of the game's table list), one line each in file order: the record's index, then its
// bytes as little-endian 32-bit words in hex (a last part shorter than four bytes as a
// shorter number).
// fld pack TABLE IN.txt OUT [TABLE IN.txt OUT ...]: the inverse, for each group; every line of
// IN.txt must be one record in the form dump prints, and OUT becomes an FLD file of those records
// in line order.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/data/argument_groups.h"
#include "tools/data/commands.h"
#include "vlib/files/data_file_fld.h"
#include "vlib/records/fld_table_list.h"

namespace {

int FldUsage() {
  std::fputs("usage: marrowen-data fld dump FILE TABLE\n"
             "       marrowen-data fld pack TABLE IN.txt OUT [TABLE IN.txt OUT ...]\n", stderr);
  return 2;
}

const velkor::fld_table_entry_t* FindTable(const char* name) {
  const velkor::fld_table_entry_t* table = velkor::find_fld_table_entry(name);
  if (!table) {
    std::fprintf(stderr, "marrowen-data: fld: unknown table '%s'; the tables are:", name);
    for (const velkor::fld_table_entry_t& entry : velkor::fld_table_list())
      std::fprintf(stderr, " %s", entry.name);
    std::fputc('\n', stderr);
  }
  return table;
}

int FldHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One dump line: "INDEX:" then the words, each of eight hex digits except a shorter last one
// that covers exactly the rest of the record. False when the line is not one whole record.
bool ParseRecordLine(const std::string& line, uint32_t record_size, std::vector<std::byte>& out) {
  size_t at = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  if (at == 0 || at >= line.size() || line[at] != ':') return false;
  ++at;
  uint32_t filled = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    if (line[at] == '\r' && at + 1 == line.size()) break;
    size_t end = at;
    while (end < line.size() && FldHexDigit(line[end]) >= 0) ++end;
    const size_t digits = end - at;
    const uint32_t rest = record_size - filled;
    const uint32_t width = rest < 4 ? rest : 4;
    if (rest == 0 || digits != width * 2 || (end < line.size() && line[end] != ' ' && line[end] != '\r'))
      return false;
    uint32_t value = 0;
    for (size_t digit = at; digit < end; ++digit) value = value << 4 | static_cast<uint32_t>(FldHexDigit(line[digit]));
    for (uint32_t byte = 0; byte < width; ++byte) out.push_back(static_cast<std::byte>(value >> (8 * byte)));
    filled += width;
    at = end;
  }
  return filled == record_size;
}

void PutU32(std::vector<std::byte>& out, uint32_t value) {
  for (int byte = 0; byte < 4; ++byte) out.push_back(static_cast<std::byte>(value >> (8 * byte)));
}

int PackTable(const char* table_name, const char* in_path, const char* out_path) {
  const velkor::fld_table_entry_t* table = FindTable(table_name);
  if (!table) return 2;
  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "marrowen-data: fld: cannot read '%s'\n", in_path);
    return 1;
  }
  std::vector<std::byte> records;
  uint32_t count = 0;
  std::string line;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line == "\r") continue;
    if (!ParseRecordLine(line, table->record_size, records)) {
      std::fprintf(stderr, "marrowen-data: fld: %s:%" PRIu64 ": not one record of %s (%" PRIu32 " bytes)\n",
                   in_path, number, table->name, table->record_size);
      return 1;
    }
    if (++count == 0 || records.size() > 0x7FFFFFF0u) {
      std::fprintf(stderr, "marrowen-data: fld: %s: too many records\n", in_path);
      return 1;
    }
  }
  if (in.bad()) {
    std::fprintf(stderr, "marrowen-data: fld: cannot read '%s'\n", in_path);
    return 1;
  }
  std::vector<std::byte> file;
  const char magic[] = "FLD1";
  for (int at = 0; at < 4; ++at) file.push_back(static_cast<std::byte>(magic[at]));
  PutU32(file, static_cast<uint32_t>(16 + records.size()));
  PutU32(file, table->record_size);
  PutU32(file, count);
  file.insert(file.end(), records.begin(), records.end());
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (out.fail()) {
    std::fprintf(stderr, "marrowen-data: fld: cannot write '%s'\n", out_path);
    return 1;
  }
  return 0;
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
  if (argc >= 1 && std::strcmp(argv[0], "pack") == 0 && IsWholeGroups(argc - 1, 3))
    return WriteEachGroup(argc - 1, argv + 1, 3, [](char** group) { return PackTable(group[0], group[1], group[2]); });
  if (argc != 3 || std::strcmp(argv[0], "dump") != 0) return FldUsage();
  const char* path = argv[1];
  const velkor::fld_table_entry_t* table = FindTable(argv[2]);
  if (!table) return 2;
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
