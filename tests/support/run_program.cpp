#include "tests/support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

extern char** environ;

namespace test_support {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The current environment, with HOME and the XDG folders moved into `home` when it is given.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& home) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (!home.empty() && (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_DATA_HOME=", 0) == 0 ||
                          text.rfind("XDG_CONFIG_HOME=", 0) == 0))
      continue;
    entries.push_back(std::move(text));
  }
  if (!home.empty()) {
    entries.push_back("HOME=" + home.string());
    entries.push_back("XDG_DATA_HOME=" + (home / "data").string());
    entries.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  }
  return entries;
}

// An archive the data tool extracted in this process. The tool's start and its extraction cost
// about two thirds of a second of processor time under the sanitizers, a copy of what it wrote a
// few milliseconds: each archive is extracted once, and every caller gets a copy of its own to
// change as it likes.
struct Extraction {
  std::filesystem::path archive;
  std::string bytes;
  TempFolder folder;
};

std::vector<std::unique_ptr<Extraction>>& Extractions() {
  static std::vector<std::unique_ptr<Extraction>> extractions;
  return extractions;
}

// The extraction of the archive as it reads now; made when there is none yet.
const Extraction* ExtractionOf(const std::string& archive) {
  std::string bytes = ReadWhole(archive);
  if (bytes.empty()) return nullptr;
  std::vector<std::unique_ptr<Extraction>>& extractions = Extractions();
  for (const std::unique_ptr<Extraction>& made : extractions) {
    std::error_code ignored;
    if (made->archive == archive && made->bytes == bytes &&
        std::filesystem::is_directory(made->folder.path() / "program", ignored))
      return made.get();
  }
  auto made = std::make_unique<Extraction>();
  const ProgramRun extract = RunDataTool({"pak", "extract", archive, (made->folder.path() / "program").string()},
                                         made->folder.path(), made->folder.path() / "home");
  if (extract.exit_code != 0) return nullptr;
  made->archive = archive;
  made->bytes = std::move(bytes);
  extractions.push_back(std::move(made));
  return extractions.back().get();
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& output_folder,
                      const std::filesystem::path& home) {
  std::vector<std::string> argv_texts = arguments;
  std::vector<std::string> env_texts = ChildEnvironment(home);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);
  const std::string out_path = (output_folder / "stdout.txt").string();
  const std::string err_path = (output_folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProgramRun run;
  pid_t pid = 0;
  if (!argv_texts.empty() && posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadWhole(out_path);
  run.err = ReadWhole(err_path);
  return run;
}

ProgramRun RunDataTool(const std::vector<std::string>& arguments, const std::filesystem::path& output_folder,
                       const std::filesystem::path& home) {
  std::vector<std::string> all = {MARROWEN_DATA_TOOL};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram(all, output_folder, home);
}

bool UseExtractedArchiveAsProgramFolder(const std::string& archive, const std::filesystem::path& folder,
                                        std::string* error) {
  if (const Extraction* made = ExtractionOf(archive)) {
    std::error_code failed;
    std::filesystem::copy(made->folder.path() / "program", folder / "program",
                          std::filesystem::copy_options::recursive, failed);
    if (!failed) {
      SetProgramFolder((folder / "program").wstring());
      return true;
    }
  }
  // An archive that cannot be read or extracted is handed to the tool as it is, for its error.
  const ProgramRun extract =
      RunDataTool({"pak", "extract", archive, (folder / "program").string()}, folder, folder / "home");
  if (extract.exit_code != 0) {
    if (error != nullptr) *error = extract.err;
    return false;
  }
  SetProgramFolder((folder / "program").wstring());
  return true;
}

void UseExtractedArchive(const std::string& archive, const std::filesystem::path& folder) {
  std::string error;
  ASSERT_TRUE(UseExtractedArchiveAsProgramFolder(archive, folder, &error)) << error;
}

}  // namespace test_support
