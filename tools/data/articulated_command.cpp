// articulated write DESC OUTDIR: the project, animation pack and cell map of a figure description
//   (see tools/articulated_writer/articulated_description.h), named after DESC, into OUTDIR.
// articulated dump PROJECT: the project's cell maps and animation packs, in the description's words.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/articulated_writer/figure_files.h"
#include "tools/data/articulated_dump.h"
#include "tools/data/commands.h"
#include "tools/data/description_lines.h"

namespace {

int ArticulatedUsage() {
  std::fputs("usage: marrowen-data articulated write DESC OUTDIR\n"
             "       marrowen-data articulated dump PROJECT\n",
             stderr);
  return 2;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out.flush());
}

// Every file is written in full beside its place before any takes it, so a failed write leaves
// the folder as it was.
bool WriteFiles(const std::filesystem::path& folder, const std::vector<articulated_writer::FigureFile>& files) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "marrowen-data: cannot make the folder '%s'\n", folder.string().c_str());
    return false;
  }
  std::vector<std::filesystem::path> partials;
  bool written = true;
  for (const articulated_writer::FigureFile& file : files) {
    partials.push_back(folder / (file.name + ".part"));
    if (!WriteWhole(partials.back(), file.text)) {
      std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", partials.back().string().c_str());
      written = false;
      break;
    }
  }
  for (size_t i = 0; written && i < files.size(); ++i) {
    std::filesystem::rename(partials[i], folder / files[i].name, error);
    if (error) {
      std::fprintf(stderr, "marrowen-data: cannot write '%s'\n", (folder / files[i].name).string().c_str());
      written = false;
    }
  }
  for (const std::filesystem::path& partial : partials) std::filesystem::remove(partial, error);
  return written;
}

int WriteArticulatedCommand(const char* description, const char* folder) {
  std::vector<DescriptionLine> lines;
  if (!ReadDescription(description, lines, nullptr)) return 1;
  articulated_writer::ArticulatedFigure figure;
  std::string error;
  if (!articulated_writer::ReadArticulatedDescription(lines, figure, error)) {
    std::fprintf(stderr, "marrowen-data: %s:%s\n", description, error.c_str());
    return 1;
  }
  const std::string name = std::filesystem::path(description).stem().string();
  return WriteFiles(folder, articulated_writer::WriteFigureFiles(figure, name)) ? 0 : 1;
}

}  // namespace

int RunArticulatedCommand(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[0], "write") == 0) return WriteArticulatedCommand(argv[1], argv[2]);
  if (argc == 2 && std::strcmp(argv[0], "dump") == 0) {
    std::string text;
    if (!DumpArticulatedProject(argv[1], text)) return 1;
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  return ArticulatedUsage();
}
