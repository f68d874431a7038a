// xfile write DESC OUT [DESC OUT ...] [--binary|--compressed]: for each pair, an X file from a
//   model description (see tools/xfile_writer/figure_description.h), as text unless asked
//   otherwise.
// xfile dump FILE: the objects of any X file, in the description's words where they have them.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "tools/data/argument_groups.h"
#include "tools/data/commands.h"
#include "tools/data/description_lines.h"
#include "tools/data/xfile_dump.h"
#include "tools/xfile_writer/figure_tree.h"

namespace {

int XFileUsage() {
  std::fputs("usage: marrowen-data xfile write DESC OUT [DESC OUT ...] [--binary|--compressed]\n"
             "       marrowen-data xfile dump FILE\n",
             stderr);
  return 2;
}

// Returns an exit status. The description is read and checked in full before any output is opened,
// so a faulty one leaves the disk untouched.
int WriteXFileCommand(const char* description, const char* outPath, xfile_writer::XEncoding encoding) {
  std::vector<DescriptionLine> lines;
  if (!ReadDescription(description, lines, nullptr)) return 1;
  xfile_writer::FigureDescription figure;
  std::string error;
  if (!xfile_writer::ReadFigureDescription(lines, figure, error)) {
    std::fprintf(stderr, "marrowen-data: %s:%s\n", description, error.c_str());
    return 1;
  }
  const std::vector<uint8_t> file = xfile_writer::EncodeXFile(xfile_writer::BuildFigureTree(figure), encoding);
  // The bytes go to a neighbouring name first and get the real one only when complete, so a failed
  // write never leaves half a file under outPath.
  const std::string partial = std::string(outPath) + ".part";
  {
    // The inner block closes the stream before the rename; Windows would refuse to rename a file
    // that is still open here.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A write may only fill the stream's buffer, so the flush brings out a full disk. The test
    // also catches a failed open or write, whose error state persists.
    if (!out.flush()) {
      std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", outPath);
      return 1;
    }
  }
  if (std::rename(partial.c_str(), outPath) != 0) {
    std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", outPath);
    return 1;
  }
  return 0;
}

int ReadAndDumpXFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "marrowen-data: cannot read '%s'\n", path);
    return 1;
  }
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string text;
  // The text is complete before any of it is printed, so a file that does not open puts nothing on
  // stdout.
  if (!DumpXFile(file, path, text)) return 1;
  std::fputs(text.c_str(), stdout);
  return 0;
}

// The handler sits outside the function that owns the buffers, so they are already released when
// the message is printed.
int DumpXFileCommand(const char* path) {
  // A file may ask for more memory than there is; that is its fault, told like any other.
  try {
    return ReadAndDumpXFile(path);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "marrowen-data: '%s' needs more memory than there is\n", path);
    return 1;
  }
}

}  // namespace

int RunXFileCommand(int argc, char** argv) {
  // argv[0] is the subcommand here, not the program's name.
  if (argc == 2 && std::strcmp(argv[0], "dump") == 0) return DumpXFileCommand(argv[1]);
  if (argc >= 1 && std::strcmp(argv[0], "write") == 0) {
    int files = argc - 1;
    xfile_writer::XEncoding encoding = xfile_writer::XEncoding::Text;
    // An option is looked for in the last place only. For "write a.txt a.x --binary", argc is 4,
    // files starts at 3 and drops to 2, which makes one pair.
    if (files > 0 && std::strncmp(argv[argc - 1], "--", 2) == 0) {
      const char* option = argv[argc - 1];
      if (std::strcmp(option, "--binary") == 0) encoding = xfile_writer::XEncoding::Binary;
      else if (std::strcmp(option, "--compressed") == 0) encoding = xfile_writer::XEncoding::Compressed;
      else return XFileUsage();
      --files;
    }
    if (!IsWholeGroups(files, 2)) return XFileUsage();
    // Skipping argv[0] leaves the pairs, and files no longer counts the option. The one encoding
    // applies to every pair.
    return WriteEachGroup(files, argv + 1, 2,
                          [encoding](char** pair) { return WriteXFileCommand(pair[0], pair[1], encoding); });
  }
  return XFileUsage();
}
