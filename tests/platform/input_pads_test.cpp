// Pads through SDL's virtual joysticks: controllers (the XInput path) and other joysticks (the
// DirectInput path), headless.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/input/game_controllers.h"
#include "platform/input/joystick_device.h"
#include "platform/input/pad_results.h"
#include "platform/input/pad_system.h"
#include "tests/support/sdl_events.h"

namespace input = platform::input;
using test_support::AttachController;

namespace {

// The flight stick type keeps SDL from treating the device as a game controller, which sends it
// down the DirectInput path. The result is a device index, or negative on failure; the index can
// change when other devices leave.
int AttachJoystick(const char* name, uint16_t product) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
  desc.naxes = 3;
  desc.nbuttons = 12;
  desc.nhats = 1;
  desc.vendor_id = 0x1234;
  desc.product_id = product;
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}

// Virtual devices are set through an open handle of their own.
SDL_Joystick* OpenByIndex(int index) { return SDL_JoystickOpen(index); }

// Maps the lasting instance id back to the current index, which SDL needs for detaching. Returns
// -1 if the device is already gone.
int IndexOfInstance(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  }
  return -1;
}

// The index is looked up first because the instance id comes from the handle, which is no longer
// valid once closed.
void Detach(SDL_Joystick* handle) {
  const int index = IndexOfInstance(SDL_JoystickInstanceID(handle));
  SDL_JoystickClose(handle);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
}

// SDL's GUID is copied byte for byte, so it can be compared with enumerated ones and passed to
// JoystickDevice::Open.
input::JoystickGuid GuidOf(SDL_Joystick* joystick) {
  input::JoystickGuid guid;
  const SDL_JoystickGUID sdl = SDL_JoystickGetGUID(joystick);
  std::memcpy(guid.bytes.data(), sdl.data, 16);
  return guid;
}

// Opens the pad service for each test. TearDown also removes virtual devices that a test left
// behind after a failed assertion, so they cannot take a user number or appear in the next test's
// list.
class Pads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(input::OpenPadSystem(), input::kPadOk); }
  void TearDown() override {
    // Counts down because detaching a device shifts the indices of those after it.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    }
    input::ClosePadSystem();
  }
};

// Sets SDL's side of the controller and reads it back in XInput's terms: a button mask, thumb
// sticks with up positive, and triggers from 0 to 255.
TEST_F(Pads, ControllerReadsLikeAnXInputPad) {
  SDL_Joystick* pad = OpenByIndex(AttachController());
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL: fully up
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 20000);  // SDL: down
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);

  input::ControllerPad state;
  ASSERT_EQ(input::GetControllerState(0, &state), input::kErrorSuccess);
  EXPECT_EQ(state.buttons, input::kPadA | input::kPadBack | input::kPadDpadLeft |
                               input::kPadRightShoulder);
  // Y axes change sign on the way. SDL's -32768 would become 32768, which does not fit in 16 bits,
  // so the result stops at 32767, while 20000 simply becomes -20000. The full trigger value 32767
  // scales to 255.
  EXPECT_EQ(state.thumb_lx, -32768);
  EXPECT_EQ(state.thumb_ly, 32767);  // up is positive
  EXPECT_EQ(state.thumb_ry, -20000);
  EXPECT_EQ(state.left_trigger, 255);
  EXPECT_EQ(state.right_trigger, 0);
  Detach(pad);
}

// User numbers run from 0 to 3. Number 2 is valid but empty and reports a missing device, while 4
// is out of range and reports bad arguments.
TEST_F(Pads, ControllersTakeTheLowestFreeUserAndFreeItWhenDetached) {
  SDL_Joystick* first = OpenByIndex(AttachController("first"));
  SDL_Joystick* second = OpenByIndex(AttachController("second"));
  ASSERT_EQ(input::GetControllerCapabilities(0), input::kErrorSuccess);
  ASSERT_EQ(input::GetControllerCapabilities(1), input::kErrorSuccess);
  EXPECT_EQ(input::GetControllerCapabilities(2), input::kErrorDeviceNotConnected);
  EXPECT_EQ(input::GetControllerCapabilities(4), input::kErrorBadArguments);

  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_Y, 1);
  // Detaching the first pad frees user 0 without moving the second one down from user 1. A game
  // would otherwise see its players swap pads.
  Detach(first);
  input::ControllerPad state;
  EXPECT_EQ(input::GetControllerState(0, &state), input::kErrorDeviceNotConnected);
  ASSERT_EQ(input::GetControllerState(1, &state), input::kErrorSuccess);
  EXPECT_EQ(state.buttons, input::kPadY);  // the second pad keeps its user

  // The new pad takes the freed user 0 and not the next unused number 2; its X button shows which
  // pad answers there.
  SDL_Joystick* third = OpenByIndex(AttachController("third"));
  SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_X, 1);
  ASSERT_EQ(input::GetControllerState(0, &state), input::kErrorSuccess);
  EXPECT_EQ(state.buttons, input::kPadX);
  Detach(second);
  Detach(third);
}

// A pad that is seen while the service is open must vanish when it closes, from both the
// controller calls and the joystick list.
TEST_F(Pads, NothingIsConnectedWhileTheServiceIsClosed) {
  SDL_Joystick* pad = OpenByIndex(AttachController());
  ASSERT_EQ(input::GetControllerCapabilities(0), input::kErrorSuccess);
  SDL_JoystickClose(pad);
  input::ClosePadSystem();
  input::ControllerPad state;
  EXPECT_EQ(input::GetControllerState(0, &state), input::kErrorDeviceNotConnected);
  EXPECT_TRUE(input::EnumerateJoysticks().empty());
  // Reopened because TearDown detaches the virtual pad and closes the service once more.
  ASSERT_EQ(input::OpenPadSystem(), input::kPadOk);
}

// Both kinds are plugged in, but only the stick may be listed; a controller found in both places
// would be read twice by a game that uses both paths.
TEST_F(Pads, OtherJoysticksAreEnumeratedAndControllersAreNot) {
  SDL_Joystick* controller = OpenByIndex(AttachController());
  SDL_Joystick* stick = OpenByIndex(AttachJoystick("flight stick", 0x42));
  const auto found = input::EnumerateJoysticks();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].product_name, "flight stick");
  EXPECT_EQ(found[0].guid, GuidOf(stick));
  Detach(controller);
  Detach(stick);
}

TEST_F(Pads, JoystickStateIsScaledToTheRangeWithPovsAndButtons) {
  SDL_Joystick* stick = OpenByIndex(AttachJoystick("flight stick", 0x42));
  std::unique_ptr<input::JoystickDevice> device;
  ASSERT_EQ(input::JoystickDevice::Open(GuidOf(stick), &device), input::kPadOk);
  EXPECT_EQ(device->caps().axes, 3u);
  EXPECT_EQ(device->caps().buttons, 12u);
  EXPECT_EQ(device->caps().povs, 1u);
  // The low byte of device_type is the main type, so the other bits are masked off before
  // comparing.
  EXPECT_EQ(device->caps().device_type & 0xFF, input::kDeviceTypeFlight);

  input::JoystickState state;
  // The state cannot be read before Acquire.
  EXPECT_EQ(device->GetDeviceState(&state), input::kPadErrorNotAcquired);
  ASSERT_EQ(device->SetAxisRange(-1000, 1000), input::kPadOk);
  // An empty range is refused and must leave the earlier one in force, as the readings of -1000
  // and 1000 below confirm.
  EXPECT_EQ(device->SetAxisRange(5, 5), input::kPadErrorInvalidArgument);
  ASSERT_EQ(device->Acquire(), input::kPadOk);

  // The axis ends map to the range ends: -32768 gives -1000, 32767 gives 1000, and 0 lands on 0.
  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 32767);
  SDL_JoystickSetVirtualAxis(stick, 2, 0);
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFTDOWN);
  SDL_JoystickSetVirtualButton(stick, 11, 1);
  // Poll refreshes the state that GetDeviceState then returns. Only its sign is checked, since
  // values from zero up count as success.
  ASSERT_GE(device->Poll(), 0);
  ASSERT_EQ(device->GetDeviceState(&state), input::kPadOk);
  EXPECT_EQ(state.lX, -1000);
  EXPECT_EQ(state.lY, 1000);
  EXPECT_EQ(state.lZ, 0);
  EXPECT_EQ(state.lRx, 0);  // no such axis
  // A hat direction is an angle in hundredths of a degree, clockwise from up: left-down is 225
  // degrees, so 22500. A pressed button reads as 0x80.
  EXPECT_EQ(state.pov[0], 22500u);
  EXPECT_EQ(state.pov[1], input::kPovCentred);
  EXPECT_EQ(state.buttons[11], 0x80);
  EXPECT_EQ(state.buttons[0], 0);
  Detach(stick);
}

// Follows one device object through loss and return. Poll notices the loss and ends the
// acquisition, so reading then fails as not acquired, and Acquire fails until the joystick is
// back.
TEST_F(Pads, UnpluggedJoystickIsLostUntilItComesBack) {
  SDL_Joystick* stick = OpenByIndex(AttachJoystick("flight stick", 0x42));
  const input::JoystickGuid guid = GuidOf(stick);
  std::unique_ptr<input::JoystickDevice> device;
  ASSERT_EQ(input::JoystickDevice::Open(guid, &device), input::kPadOk);
  ASSERT_EQ(device->Acquire(), input::kPadOk);

  Detach(stick);
  EXPECT_EQ(device->Poll(), input::kPadErrorInputLost);
  EXPECT_EQ(device->Acquire(), input::kPadErrorUnplugged);
  input::JoystickState state;
  EXPECT_EQ(device->GetDeviceState(&state), input::kPadErrorNotAcquired);

  // The same name and product give the same GUID, which is how the existing device object finds
  // the joystick again. The old handle is closed, so input is set through the new one.
  SDL_Joystick* again = OpenByIndex(AttachJoystick("flight stick", 0x42));
  EXPECT_EQ(device->Acquire(), input::kPadOk);
  SDL_JoystickSetVirtualButton(again, 3, 1);
  device->Poll();
  ASSERT_EQ(device->GetDeviceState(&state), input::kPadOk);
  EXPECT_EQ(state.buttons[3], 0x80);
  device.reset();
  Detach(again);
}

// No attached device has this made-up GUID. A failed Open must leave the output pointer null.
TEST_F(Pads, OpeningAnUnknownGuidFails) {
  input::JoystickGuid guid;
  guid.bytes.fill(0xAB);
  std::unique_ptr<input::JoystickDevice> device;
  EXPECT_EQ(input::JoystickDevice::Open(guid, &device), input::kPadErrorDeviceNotRegistered);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
