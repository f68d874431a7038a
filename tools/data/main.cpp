/*
 * Picks a subcommand by the first argument and hands it the rest of the command line. main looks
 * the word up in a constant table that pairs names with functions, and the status the chosen
 * function returns becomes the exit status of the process. A missing or unknown word ends in the
 * usage text on stderr and status 2.
 */
#include <cstdio>
#include <cstring>

#include "tools/data/commands.h"

namespace {

struct Command {
  const char* name;
  // Gets only what follows the command word: for "marrowen-data save dump FILE" main has argc 4,
  // and the function sees argc 2 with argv[0] "dump".
  int (*run)(int argc, char** argv);
};

// The usage text is written by hand and not built from this table, so a new row needs its lines in
// usage() too.
const Command kCommands[] = {
    {"pak", RunPakCommand}, {"cat", RunCatCommand}, {"tree", RunTreeCommand},
    {"zf", RunZfCommand},   {"fld", RunFldCommand}, {"wav", RunWavCommand}, {"records", RunRecordsCommand},
    {"save", RunSaveCommand}, {"floor", RunFloorCommand}, {"range", RunRangeCommand},
    {"xfile", RunXFileCommand}, {"articulated", RunArticulatedCommand}, {"effect", RunEffectCommand},
};

int usage() {
  std::fputs(
      "usage: marrowen-data pak create OUT.pak DIR [--cp932]\n"
      "       marrowen-data pak list ARCHIVE\n"
      "       marrowen-data pak extract ARCHIVE DIR\n"
      "       marrowen-data cat ROOT PATH\n"
      "       marrowen-data tree dump FILE\n"
      "       marrowen-data tree encode IN.json OUT [IN.json OUT ...]\n"
      "       marrowen-data zf pack IN OUT\n"
      "       marrowen-data zf unpack IN OUT\n"
      "       marrowen-data fld dump FILE TABLE\n"
      "       marrowen-data fld pack TABLE IN.txt OUT [TABLE IN.txt OUT ...]\n"
      "       marrowen-data floor [--rooms FILE] [--snapshot OUT] KEY MODE S0 S1 S2 S3\n"
      "       marrowen-data range [--table FILE] ID VOLUME DIR [--line] [--companions N]\n"
      "       marrowen-data wav IN.txt OUT.wav [IN.txt OUT.wav ...]\n"
      "       marrowen-data records IN.txt OUT [IN.txt OUT ...]\n"
      "       marrowen-data save dump FILE\n"
      "       marrowen-data xfile write DESC OUT [DESC OUT ...] [--binary|--compressed]\n"
      "       marrowen-data xfile dump FILE\n"
      "       marrowen-data articulated write DESC OUTDIR\n"
      "       marrowen-data articulated dump PROJECT\n"
      "       marrowen-data effect render ID OUT.png [options]\n"
      "       marrowen-data effect trace ID [options]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the loop, which reads argv[1].
  if (argc < 2) return usage();
  for (const Command& command : kCommands)
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  std::fprintf(stderr, "marrowen-data: unknown command '%s'\n", argv[1]);
  return usage();
}
