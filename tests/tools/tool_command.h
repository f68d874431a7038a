#pragma once
// Runs one of the data tool's commands in the test's own process, as "marrowen-data ARGUMENTS..."
// runs it, with what it prints to standard output and error kept apart and its return value as the
// exit code. A sanitized run of the tool as a program costs a third to half a second of start-up
// and exit checks, which tables of many cases paid once a case; each table keeps a case or more
// through the program, which judge the program itself.
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace tools_test {

// `arguments[0]` names the command: "tree", "xfile", "articulated", "fld", "wav", "records", "pak"
// or "zf".
test_support::ProgramRun RunCommand(const std::vector<std::string>& arguments);

}  // namespace tools_test
