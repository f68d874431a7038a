/*
 * Reads in binary mode, so the bytes arrive unchanged; a file that cannot be opened gives an empty
 * string.
 */
#include "tests/support/fixture_file.h"

#include <fstream>
#include <iterator>

namespace test_support {

std::string FixtureBytes(const std::string& relative_path) {
  std::ifstream in(std::string(MARROWEN_FIXTURE_DIR) + "/" + relative_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test_support
