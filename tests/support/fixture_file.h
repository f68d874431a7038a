#pragma once
// Reads a small fixture file of tests/fixtures (for example "sound/tone.wav") whole.
#include <string>

namespace test_support {

std::string FixtureBytes(const std::string& relative_path);

}  // namespace test_support
