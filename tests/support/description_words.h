#pragma once
// The words of one line of a sample description or of a data tool's dump, for comparing the two:
// quotes removed and numbers in one spelling, so that "1.0" matches "1".
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

// A description's "#" outside quotes starts a comment; a dump has none.
std::vector<std::string> NormalWords(const std::string& line, bool description);

// Runs the data tool's command of these arguments (such as {"xfile", "write", IN, OUT}).
using DataToolRunner = std::function<ProgramRun(const std::vector<std::string>& arguments)>;

// Writes `text` as bad.txt in `folder`, runs the data tool's `command` (such as {"xfile", "write"})
// on it with `output`, and expects it to fail with one line holding "bad.txt:" and `reason`,
// leaving nothing at `output`. Without `runner`, the data tool runs as a program.
void ExpectDescriptionRefused(const std::filesystem::path& folder, const std::vector<std::string>& command,
                              const std::string& text, const std::string& reason, const std::string& output,
                              const DataToolRunner& runner = {});

}  // namespace test_support
