// zf pack IN OUT | zf unpack IN OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "tools/data/commands.h"
#include "vlib/files/safe_save.h"
#include "vlib/files/zf_container.h"

namespace cp = platform::codepage;

namespace {

int ZfUsage() {
  std::fputs(
      "usage: marrowen-data zf pack IN OUT\n"
      "       marrowen-data zf unpack IN OUT\n",
      stderr);
  return 2;
}

// The format is passed on to fprintf, so it must hold exactly one %s. The path is an argument, so
// a percent sign in it is printed as it stands.
int ZfError(const char* format, const char* path) {
  std::fputs("marrowen-data: zf: ", stderr);
  std::fprintf(stderr, format, path);
  std::fputc('\n', stderr);
  return 1;
}

bool ReadFileBytes(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  // Streaming an empty file sets the fail state on bytes, not on in, so an empty file counts as
  // read and gives an empty string.
  bytes << in.rdbuf();
  out = bytes.str();
  return !in.bad();
}

}  // namespace

int RunZfCommand(int argc, char** argv) {
  if (argc != 3) return ZfUsage();
  const bool pack = std::strcmp(argv[0], "pack") == 0;
  if (!pack && std::strcmp(argv[0], "unpack") != 0) return ZfUsage();
  // The name is converted before the input is read, so a bad output path ends the command early.
  const std::wstring out = cp::file_name_to_wide(argv[2]);
  if (out.empty()) return ZfError("output path must be UTF-8: %s", argv[2]);
  std::string input;
  if (!ReadFileBytes(argv[1], input)) return ZfError("cannot read \"%s\"", argv[1]);

  if (pack) {
    if (!SaveZippedFile(out.c_str(), input.data(), input.size(), true))
      return ZfError("cannot write \"%s\"", argv[2]);
    return 0;
  }
  // The size is tested first, so ZipToByte is given at least a whole header.
  if (input.size() < kZipHeaderSize || input.compare(0, 2, "ZF") != 0)
    return ZfError("\"%s\" is not a ZF file", argv[1]);
  uint32_t raw_size = 0;
  void* raw = ZipToByte(input.data(), input.size(), &raw_size);
  if (!raw) return ZfError("\"%s\" is damaged", argv[1]);
  // The writer uses raw, so the buffer is freed only after the save; keeping the result in a
  // variable lets both outcomes pass through the free.
  const bool saved = SaveFile(out.c_str(), StandardWriter(raw, raw_size), true);
  std::free(raw);
  if (!saved) return ZfError("cannot write \"%s\"", argv[2]);
  return 0;
}
