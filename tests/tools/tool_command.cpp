/*
 * Calls a data tool command as a plain function and returns its exit code with the text it
 * printed. RunCommand finds the function by name, builds an argv without that name, points stdout
 * and stderr at temporary files through two CapturedStream objects, calls the function and reads
 * both files back; the destructors put the real streams back on return. The two stream pointers
 * belong to the whole process, so calls must not overlap and other threads must not print
 * meanwhile.
 */
#include "tests/tools/tool_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tools/data/commands.h"

namespace tools_test {
namespace {

// What the commands write to a C stream while they run, read back afterwards. The streams are
// swapped, not their descriptors, so that a sanitizer's report still reaches the real standard
// error.
class CapturedStream {
 public:
  // The old pointer is saved before it is replaced, and flushed so that earlier output reaches the
  // real stream first. If no temporary file can be made, the stream stays as it was and text()
  // returns an empty string.
  explicit CapturedStream(FILE*& stream) : stream_(stream), kept_(stream), file_(std::tmpfile()) {
    std::fflush(kept_);
    if (file_ != nullptr) stream_ = file_;
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  ~CapturedStream() {
    // The real stream comes back before the file is closed, so the global pointer never refers to
    // a closed file.
    stream_ = kept_;
    if (file_ != nullptr) std::fclose(file_);
  }

  std::string text() {
    if (file_ == nullptr) return {};
    // A stream opened for update needs a flush or a repositioning between writing and reading; the
    // rewind also takes the reading back to the first byte written.
    std::fflush(file_);
    std::string text;
    std::rewind(file_);
    char block[4096];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, file_)) > 0;) text.append(block, read);
    return text;
  }

 private:
  FILE*& stream_;
  FILE* const kept_;
  FILE* const file_;
};

}  // namespace

test_support::ProgramRun RunCommand(const std::vector<std::string>& arguments) {
  static const struct {
    const char* name;
    int (*run)(int argc, char** argv);
  } kCommands[] = {{"tree", RunTreeCommand},
                   {"xfile", RunXFileCommand},
                   {"articulated", RunArticulatedCommand},
                   {"fld", RunFldCommand},
                   {"wav", RunWavCommand},
                   {"records", RunRecordsCommand},
                   {"pak", RunPakCommand},
                   {"zf", RunZfCommand}};
  int (*command)(int, char**) = nullptr;
  for (const auto& known : kCommands)
    if (!arguments.empty() && arguments[0] == known.name) command = known.run;
  test_support::ProgramRun run;
  if (command == nullptr) {
    // An unknown or absent name fails the calling test but still returns, with a run that holds no
    // output.
    ADD_FAILURE() << "no data tool command runs in process as '" << (arguments.empty() ? "" : arguments[0]) << "'";
    return run;
  }
  // The copies give the command writable strings that outlive the call. The vector is complete
  // before the pointers are taken, since growing it could move the texts. A command was found, so
  // there is a first argument to skip.
  std::vector<std::string> texts(arguments.begin() + 1, arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  // As in main, argv ends with a null pointer that argc does not count.
  argv.push_back(nullptr);
  CapturedStream out(stdout);
  CapturedStream err(stderr);
  run.exit_code = command(static_cast<int>(texts.size()), argv.data());
  run.out = out.text();
  run.err = err.text();
  return run;
}

}  // namespace tools_test
