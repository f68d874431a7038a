#pragma once
// Runs a program of ours (the data tool, the game) as a child process with an argument vector,
// its standard output and error kept in files of a folder, and returns both with the exit code.
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ProgramRun {
  int exit_code = -1;  // 128 + the signal when it was killed
  std::string out;
  std::string err;
};

// `arguments[0]` is the program's path. With `home`, HOME and the XDG folders point into it,
// so the program's log and settings stay there.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& output_folder,
                      const std::filesystem::path& home = {});

// Runs MARROWEN_DATA_TOOL with these arguments.
ProgramRun RunDataTool(const std::vector<std::string>& arguments, const std::filesystem::path& output_folder,
                       const std::filesystem::path& home = {});

// Extracts an archive with the data tool into `folder`/program and makes that the program folder;
// false, with the tool's error in `error`, when the tool fails.
bool UseExtractedArchiveAsProgramFolder(const std::string& archive, const std::filesystem::path& folder,
                                        std::string* error);
// The same as a test step: a failure fails the calling test (call with ASSERT_NO_FATAL_FAILURE).
void UseExtractedArchive(const std::string& archive, const std::filesystem::path& folder);

}  // namespace test_support
