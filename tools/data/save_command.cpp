// marrowen-data save dump FILE   prints a save body: its header, its script variables, its
//                                resume block and its game-data tree (text as UTF-8)
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "save/format/save_body.h"
#include "save/format/script_var_chunk.h"
#include "tools/data/commands.h"
#include "tools/data/terminal_text.h"
#include "vlib/tree/packed_value.h"
#include "vlib/files/zf_container.h"

namespace {

namespace save = velkor::save;

// The label is padded to 12 columns so that the colons line up with those of the other lines. The
// capacity has to be the size of the field itself.
void PrintText(const char* label, const char* field, size_t capacity) {
  std::printf("%-12s: %s\n", label, ToTerminalText(save::TextField(field, capacity)).c_str());
}

void PrintHeader(const save::SaveHeader& header) {
  std::printf("size        : %u\n", header.size);
  std::printf("version     : %u\n", header.version);
  std::printf("filled      : %u\n", header.filled);
  // The version number holds 8, 8 and 16 bits from the top down: 0x01020003 prints as 1.2.3.
  std::printf("ProductVer  : %u.%u.%u\n", header.ProductVer >> 24, (header.ProductVer >> 16) & 0xFF,
              header.ProductVer & 0xFFFF);
  PrintText("ProductName", header.ProductName, sizeof header.ProductName);
  PrintText("caption", header.caption, sizeof header.caption);
  PrintText("filename", header.filename, sizeof header.filename);
  PrintText("label", header.label, sizeof header.label);
}

// The variables; false when the chunk is damaged. `game_data` gets the offset of the block
// behind the chunk.
bool PrintVariables(const std::vector<uint8_t>& data, size_t& game_data) {
  std::vector<save::ScriptVarEntry> entries;
  // The whole chunk is read before anything is printed, so a damaged one gives an error and no
  // partial list. On success game_data tells PrintGameData where to start.
  if (!save::ReadScriptVarChunk(data.data(), data.size(), entries, game_data)) {
    std::fprintf(stderr, "marrowen-data: the script-variable chunk is damaged\n");
    return false;
  }
  std::printf("variables   : %zu\n", entries.size());
  for (const save::ScriptVarEntry& entry : entries) {
    // The 64-bit value is shown as two signed halves, the upper one only when it is not zero:
    // 0x100000005 prints as "5 (high 1)", and 0xFFFFFFFF as plain "-1". The cast to unsigned comes
    // before the shift so that no sign bits are drawn in.
    const auto low = static_cast<int32_t>(static_cast<uint64_t>(entry.value));
    const auto high = static_cast<int32_t>(static_cast<uint64_t>(entry.value) >> 32);
    std::printf("  %s = %d", ToTerminalText(entry.name).c_str(), low);
    if (high != 0) std::printf(" (high %d)", high);
    std::printf("\n");
  }
  return true;
}

bool PrintResume(const save::SaveBody& body) {
  // A save without a resume block is valid, so this counts as success and does not affect the exit
  // status.
  if (body.resume.empty()) {
    std::printf("resume      : none\n");
    return true;
  }
  save::ResumeArea resume;
  if (!save::ParseResumeArea(body.resume, resume)) {
    std::fprintf(stderr, "marrowen-data: the resume block is damaged\n");
    return false;
  }
  std::printf("resume      : %u pages, %zu answers\n", resume.page_count, resume.entries.size());
  for (const save::ResumeEntry& entry : resume.entries) std::printf("  %d %d\n", entry.result, entry.code);
  return true;
}

// The offset must be the one PrintVariables stored when it returned true.
bool PrintGameData(const std::vector<uint8_t>& data, size_t offset) {
  const uint8_t* position = data.data() + offset;
  bool complete = false;
  const packed_node_t root = packed_node_t::read(position, data.data() + data.size(), false, &complete);
  // A root that is no object or a tree that ends early is refused before any of it is printed,
  // whereas "tree dump" prints what it could read and complains afterwards.
  if (!root.is_object() || !complete) {
    std::fprintf(stderr, "marrowen-data: the game-data block is damaged\n");
    return false;
  }
  std::ostringstream text;
  root.dump(text);
  std::printf("game data   : %s\n", ToTerminalText(text.str()).c_str());
  return true;
}

int DumpSave(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // A file that did not open yields no bytes, and shows here as a stream that is neither good nor
  // at its end.
  if (!file.good() && !file.eof()) {
    std::fprintf(stderr, "marrowen-data: cannot read '%s'\n", path);
    return 1;
  }
  uint32_t raw_size = 0;
  void* raw = ZipToByte(bytes.data(), bytes.size(), &raw_size);
  if (!raw) {
    std::fprintf(stderr, "marrowen-data: '%s' is not a ZF container\n", path);
    return 1;
  }
  save::SaveBody body;
  const bool parsed = save::ParseSaveBody(static_cast<const uint8_t*>(raw), raw_size, body, "dump");
  // The unpacked buffer is this function's to release. It is freed before the result is tested, so
  // that both outcomes pass through here.
  std::free(raw);
  if (!parsed) {
    std::fprintf(stderr, "marrowen-data: '%s' is too short for a save body\n", path);
    return 1;
  }
  PrintHeader(body.header);
  bool whole = true;
  size_t game_data = 0;
  // Variables and game data share one block, with the game data behind the variables. An empty
  // block means neither is there and is no error; when the variables are damaged the game data is
  // left out, because its offset is not known.
  if (body.data.empty()) {
    std::printf("variables   : none\n");
  } else if (PrintVariables(body.data, game_data)) {
    whole = PrintGameData(body.data, game_data);
  } else {
    whole = false;
  }
  // PrintResume stands on the left of && so that it runs even when an earlier part was damaged.
  // Any damaged part still makes the exit status 1.
  whole = PrintResume(body) && whole;
  return whole ? 0 : 1;
}

}  // namespace

int RunSaveCommand(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[0], "dump") == 0) return DumpSave(argv[1]);
  std::fputs("usage: marrowen-data save dump FILE\n", stderr);
  return 2;
}
