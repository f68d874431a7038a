/*
 * Normalises text lines for comparison and checks that the data tool refuses a bad description.
 * The refusal check goes through a real file and judges the run by its exit code, its error text
 * and the absence of output.
 */
#include "tests/support/description_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/run_program.h"

namespace test_support {

std::vector<std::string> NormalWords(const std::string& line, bool description) {
  std::vector<std::string> words;
  size_t comment = 0;
  // Stops at the first "#" outside quotes, or at the end of the line; a quote mark flips the
  // state, so "a#b" in quotes is kept whole.
  for (bool quoted = false; comment < line.size() && (!description || quoted || line[comment] != '#'); ++comment)
    if (line[comment] == '"') quoted = !quoted;
  std::istringstream in(line.substr(0, comment));
  std::string word;
  while (in >> word) {
    word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
    char* end = nullptr;
    const double number = std::strtod(word.c_str(), &end);
    // Only a word that is a number to its last character is respelled: 1.0 becomes 1, while 1.0x
    // stays. The empty check keeps a word that was just a pair of quotes from turning into 0.
    if (!word.empty() && *end == '\0') {
      char text[32];
      std::snprintf(text, sizeof text, "%g", number);
      word = text;
    }
    words.push_back(word);
  }
  return words;
}

void ExpectDescriptionRefused(const std::filesystem::path& folder, const std::vector<std::string>& command,
                              const std::string& text, const std::string& reason, const std::string& output,
                              const DataToolRunner& runner) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool runs.
  std::ofstream(folder / "bad.txt", std::ios::binary | std::ios::trunc) << text;
  std::vector<std::string> arguments = command;
  arguments.push_back((folder / "bad.txt").string());
  arguments.push_back(output);
  const ProgramRun run = runner ? runner(arguments) : RunDataTool(arguments, folder, folder / "home");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("bad.txt:" + reason), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace test_support
