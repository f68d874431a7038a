/*
 * Starts the input system for tests: the window query and the refusal of raw input are set before
 * Initialize, and the devices are added only once it succeeds.
 */
#include "tests/support/fake_window.h"

#include "platform/input/raw_input.h"

namespace test_support {

testing::AssertionResult StartInputOnFakeWindow(const InputSystemValues& values) {
  DIApplication::SetActiveWindowQuery(FakeWindow);
  platform::input::SetRawInputRefused(true);
  if (DIApplication::Initialize(FakeWindow(), values) != S_OK) {
    return testing::AssertionFailure() << "the input system did not start";
  }
  DIApplication::SetMouseDevice();
  DIApplication::SetKeyboardDevice();
  return testing::AssertionSuccess();
}

}  // namespace test_support
