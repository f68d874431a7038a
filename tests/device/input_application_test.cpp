// The input singleton driven headless: synthetic SDL events for raw input, window messages for
// the fallback, SDL's virtual joysticks for pads.
#include "device/input/input_application.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/input/input_startup.h"
#include "platform/input/pad_results.h"
#include "platform/input/raw_input.h"
#include "platform/win/key_state.h"
#include "platform/win/messages.h"
#include "tests/support/fake_window.h"
#include "tests/support/sdl_events.h"
#include "vlib/log.h"

namespace win = platform::win;
using test_support::OpenController;
using test_support::PushButton;
using test_support::PushKey;
using test_support::PushMotion;
using test_support::PushWheel;

namespace {

using test_support::FakeWindow;
// These two stand in for the system's active-window query. SetActiveWindowQuery takes a plain
// function, so switching focus in a test means swapping one for the other.
HWND FakeWindowIsActive() { return FakeWindow(); }
HWND NoWindowIsActive() { return nullptr; }

constexpr InputSystemValues kHalfSecondDelay{1, 31, false, true};  // 0.5 s, then every 0.04 s

// Fixture for a process-wide singleton: each test starts it through Start, StartInput or
// Initialize, feeds events or messages, calls Poll and reads the snapshot. State outside the
// singleton, such as the raw input refusal and the key tables, has to be put back in TearDown.
class InputApplication : public ::testing::Test {
 protected:
  // The event subsystem must be up before a test pushes synthetic events. A failed ASSERT here
  // makes gtest skip the test body.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    DIApplication::SetActiveWindowQuery(FakeWindowIsActive);
  }
  // Undoes what a test may have changed, so that the next one starts from the same state whatever
  // the order. Terminate also runs after tests that never initialized or have already terminated,
  // so it has to tolerate both. The queue is flushed while the event subsystem is still running,
  // and the quit pairs with the init in SetUp.
  void TearDown() override {
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
    win::ClearKeyStates();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // Brings the singleton up in one of the two modes. The refusal is set before the devices are
  // created, because SetMouseDevice and SetKeyboardDevice settle there whether to use raw input or
  // fall back to window messages. To change mode, call Terminate first and then Start again. A
  // failed ASSERT returns from this helper, not from the calling test.
  static void Start(bool raw, const InputSystemValues& values = kHalfSecondDelay) {
    platform::input::SetRawInputRefused(!raw);
    ASSERT_EQ(DIApplication::Initialize(FakeWindow(), values), S_OK);
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    ASSERT_EQ(DIApplication::Instance()->keyboard_is_raw(), raw);
    ASSERT_EQ(DIApplication::Instance()->mouse_is_raw(), raw);
  }
  // Dereferences Instance(), which is null before Initialize and after Terminate, so call this
  // only between the two.
  static const InputSnapshot& Snapshot() { return DIApplication::Instance()->snapshot(); }

  // Packs a key message's LPARAM: repeat count 1 in the low word, the scan code from bit 16 and
  // the extended flag. Scan 0x1C without the flag gives 0x001C0001. The tests use the same value
  // for key-up messages, so press or release is told by the message and not by the upper bits.
  static win::LPARAM KeyLParam(uint32_t scan, bool extended) {
    return static_cast<win::LPARAM>(static_cast<int32_t>(1u | scan << 16 | (extended ? win::kKeyExtendedBit : 0)));
  }
};

TEST_F(InputApplication, RawKeysAreCountedBySpecificVirtualKey) {
  Start(true);
  // Pairs that are easy to confuse sit together: the keypad Enter has a code of its own, 0xC3,
  // apart from Return's 0x0D, and keypad 8 counts as 0x68, not as the Up arrow's 0x26.
  struct Case {
    SDL_Scancode scancode;
    uint32_t key;
  } cases[] = {
      {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_KP_ENTER, 0xC3}, {SDL_SCANCODE_RETURN, 0x0D},
      {SDL_SCANCODE_RSHIFT, 0xA1},     {SDL_SCANCODE_LSHIFT, 0xA0},   {SDL_SCANCODE_LCTRL, 0xA2},
      {SDL_SCANCODE_RCTRL, 0xA3},      {SDL_SCANCODE_RALT, 0xA5},     {SDL_SCANCODE_UP, 0x26},
      {SDL_SCANCODE_KP_8, 0x68},
  };
  for (const Case& c : cases) {
    PushKey(c.scancode, true);
    DIApplication::Poll();
    // The sweep over all 256 codes proves that nothing else is set, for example that left Shift
    // marks 0xA0 but not the generic 0x10. It relies on each case releasing its key before the
    // next one starts.
    for (uint32_t key = 0; key < 256; ++key) {
      EXPECT_EQ(Snapshot().keys[key], key == c.key ? kInputDown : 0)
          << "scancode " << c.scancode << " key " << std::hex << key;
    }
    // previous_keys holds the state of the poll before, so a press shows as down now and up
    // before, and a release as the reverse.
    EXPECT_EQ(Snapshot().previous_keys[c.key], 0);
    PushKey(c.scancode, false);
    DIApplication::Poll();
    EXPECT_EQ(Snapshot().keys[c.key], 0);
    EXPECT_EQ(Snapshot().previous_keys[c.key], kInputDown);
  }
}

TEST_F(InputApplication, KeyMessagesCountOnlyWithoutRawKeyboard) {
  Start(false);
  // The message names the generic key and the LPARAM refines it: Enter with the extended flag
  // becomes 0xC3, and Shift with scan code 0x36 becomes the right Shift, 0xA1. The generic codes
  // 0x0D and 0x10 must then stay clear.
  DIApplication::HandleMessage(win::WM_KEYDOWN, 0x0D, KeyLParam(0x1C, true));
  DIApplication::HandleMessage(win::WM_KEYDOWN, 0x10, KeyLParam(0x36, false));
  DIApplication::HandleMessage(win::WM_KEYDOWN, 'Z', KeyLParam(0x2C, false));
  DIApplication::HandleMessage(win::WM_KEYDOWN, 0xC5, KeyLParam(0, false));  // ignored key
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().keys[0xC3], kInputDown);
  EXPECT_EQ(Snapshot().keys[0x0D], 0);
  EXPECT_EQ(Snapshot().keys[0xA1], kInputDown);
  EXPECT_EQ(Snapshot().keys[0x10], 0);
  EXPECT_EQ(Snapshot().keys['Z'], kInputDown);
  EXPECT_EQ(Snapshot().keys[0xC5], 0);
  DIApplication::HandleMessage(win::WM_KEYUP, 'Z', KeyLParam(0x2C, false));
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().keys['Z'], 0);

  // The input mode is fixed when the devices are set, so the second half needs a fresh instance.
  DIApplication::Terminate();
  Start(true);
  // With a raw keyboard the same message must count for nothing, or one key press would be taken
  // from two sources.
  DIApplication::HandleMessage(win::WM_KEYDOWN, 'Z', KeyLParam(0x2C, false));
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().keys['Z'], 0);
  EXPECT_TRUE(DIApplication::HandleMessage(win::WM_INPUT, 0, 0));
}

// No Poll runs in this test, so the flag has to follow the incoming events themselves and not a
// change in the snapshot. Motion and wheel leave it clear, and so does a repeated press of a key
// that is already down.
TEST_F(InputApplication, InputArrivedOnlyWhenAKeyOrButtonChanges) {
  Start(true);
  EXPECT_FALSE(DIApplication::TakeInputArrived());
  PushMotion(5, 5);
  PushWheel(1.0f);
  EXPECT_FALSE(DIApplication::TakeInputArrived());
  PushKey(SDL_SCANCODE_A, true);
  EXPECT_TRUE(DIApplication::TakeInputArrived());
  EXPECT_FALSE(DIApplication::TakeInputArrived());  // one-shot
  PushKey(SDL_SCANCODE_A, true);  // auto-repeat: no change
  EXPECT_FALSE(DIApplication::TakeInputArrived());
  PushButton(SDL_BUTTON_MIDDLE, true);
  EXPECT_TRUE(DIApplication::TakeInputArrived());
}

// The snapshot's button 0 is the primary button. Windows already swaps the button messages,
// so under a swap physical left arrives as WM_RBUTTONDOWN; raw packets are physical.
TEST_F(InputApplication, SwappedButtonsMakePhysicalLeftTheSecondButtonInBothModes) {
  // The swap is passed in at start-up, so both halves initialize with this changed copy of the
  // values.
  InputSystemValues swapped = kHalfSecondDelay;
  swapped.swap_buttons = true;
  Start(true, swapped);
  PushButton(SDL_BUTTON_LEFT, true);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().mouse.buttons[0], 0);
  EXPECT_EQ(Snapshot().mouse.buttons[1], kInputDown);

  DIApplication::Terminate();
  Start(false, swapped);
  // The message already names the swapped button, so it maps straight to index 1. Applying the
  // swap again here would put the press on index 0.
  DIApplication::HandleMessage(win::WM_RBUTTONDOWN, 0, 0);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().mouse.buttons[0], 0);
  EXPECT_EQ(Snapshot().mouse.buttons[1], kInputDown);
  DIApplication::HandleMessage(win::WM_RBUTTONUP, 0, 0);
  // The high word of WPARAM says which extra button is meant. XBUTTON2 lands on index 4 and is
  // untouched by the swap, while 0x4000 matches no button and must not set one.
  DIApplication::HandleMessage(win::WM_XBUTTONDOWN, win::MAKEWPARAM(0, win::XBUTTON2), 0);
  DIApplication::HandleMessage(win::WM_XBUTTONDOWN, win::MAKEWPARAM(0, 0x4000), 0);  // no such button
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().mouse.buttons[1], 0);
  EXPECT_EQ(Snapshot().mouse.buttons[4], kInputDown);
}

// A press and release that both fall between two polls (a tap on a slow frame) read as
// pressed for one poll, then released.
TEST_F(InputApplication, ATapBetweenTwoPollsReadsAsPressedOnce) {
  // One row for each input path. The tap is a plain function pointer, so the lambdas cannot
  // capture anything. The index is a virtual key when is_key is set and a mouse button otherwise.
  struct Row {
    const char* name;
    bool raw;
    void (*tap)();
    bool is_key;
    size_t index;
  } rows[] = {
      {"raw key", true, [] { PushKey(SDL_SCANCODE_RETURN, true), PushKey(SDL_SCANCODE_RETURN, false); }, true, 0x0D},
      {"key messages", false,
       [] {
         DIApplication::HandleMessage(win::WM_KEYDOWN, 'Z', KeyLParam(0x2C, false));
         DIApplication::HandleMessage(win::WM_KEYUP, 'Z', KeyLParam(0x2C, false));
       },
       true, 'Z'},
      {"raw button", true, [] { PushButton(SDL_BUTTON_RIGHT, true), PushButton(SDL_BUTTON_RIGHT, false); }, false, 1},
      {"button messages", false,
       [] {
         DIApplication::HandleMessage(win::WM_LBUTTONDOWN, 0, 0);
         DIApplication::HandleMessage(win::WM_LBUTTONUP, 0, 0);
       },
       false, 0},
  };
  for (const Row& row : rows) {
    Start(row.raw);
    // Fetches the snapshot anew on each call, so the same reader serves after every Poll. The flag
    // chooses between the current and the previous state.
    const auto read = [&](bool previous) {
      const InputSnapshot& s = Snapshot();
      if (row.is_key) return (previous ? s.previous_keys : s.keys)[row.index];
      return (previous ? s.previous_mouse : s.mouse).buttons[row.index];
    };
    DIApplication::Poll();
    // Press and release both arrive before the next Poll, so the button is already up when it
    // runs. Sampling the present state alone would miss the tap; the press has to be remembered
    // until a poll has shown it.
    row.tap();
    DIApplication::Poll();
    EXPECT_EQ(read(false), kInputDown) << row.name;
    EXPECT_EQ(read(true), 0) << row.name;
    // The remembered press is spent after one poll. Current and previous go from down and up, to
    // up and down, to both up, so code comparing the two sees one press and one release.
    DIApplication::Poll();
    EXPECT_EQ(read(false), 0) << row.name;
    EXPECT_EQ(read(true), kInputDown) << row.name;
    DIApplication::Poll();
    EXPECT_EQ(read(true), 0) << row.name << ": pressed once";
    // The next row may need the other input mode, and Start expects a terminated instance.
    DIApplication::Terminate();
  }
}

TEST_F(InputApplication, MovementAndWheelAreSummedUntilThePoll) {
  Start(false);
  // Move messages carry positions, and the snapshot holds the distance moved. Counting from (0,
  // 0), the steps are (10, 20) and (5, -2), which add up to (15, 18). The wheel adds -120 and 240
  // to 120.
  DIApplication::HandleMessage(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 20));
  DIApplication::HandleMessage(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(15, 18));
  DIApplication::HandleMessage(win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<uint16_t>(-120)), 0);
  DIApplication::HandleMessage(win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, 240), 0);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().mouse.x, 15);
  EXPECT_EQ(Snapshot().mouse.y, 18);
  EXPECT_EQ(Snapshot().mouse.wheel, 120);
  // The coordinates are signed 16-bit values. Going from 15 to -5 gives -20; read as unsigned, the
  // new position would be 65531 and the distance 65516. The wheel has not moved since the last
  // poll, so its sum starts again from 0.
  DIApplication::HandleMessage(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(static_cast<uint16_t>(-5), 18));
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().mouse.x, -20);
  EXPECT_EQ(Snapshot().mouse.y, 0);
  EXPECT_EQ(Snapshot().mouse.wheel, 0);
  EXPECT_EQ(Snapshot().previous_mouse.x, 15);

  DIApplication::Terminate();
  Start(true);
  // Raw motion is relative already, so the two packets simply add up to (6, -8). One wheel notch
  // down becomes -120, the same unit the wheel messages use.
  PushMotion(3, -4);
  PushMotion(3, -4);
  PushWheel(-1.0f);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().mouse.x, 6);
  EXPECT_EQ(Snapshot().mouse.y, -8);
  EXPECT_EQ(Snapshot().mouse.wheel, -120);
}

// A negative timer marks a poll on which the key fires, either as a fresh press or as a repeat.
// While the key is held but not due the timer is not negative, and after release it is exactly 0.
TEST_F(InputApplication, HeldKeyRepeatsByTheInputClock) {
  Start(true);
  EXPECT_DOUBLE_EQ(Snapshot().repeat_delay, 0.5);
  EXPECT_DOUBLE_EQ(Snapshot().repeat_interval, 0.04);
  PushKey(SDL_SCANCODE_SPACE, true);
  DIApplication::Poll();
  EXPECT_LT(Snapshot().key_timers[0x20], 0.0);
  int first_repeat = 0;
  int fired = 0;
  // A frame of 1/64 s is exact in binary, so 32 frames make exactly 0.5 s with no rounding drift.
  // The interval of 0.04 s is 2.56 frames, so a repeat falls on the third frame. Each wait starts
  // at the frame that fired: carrying the overshoot along would bring a further repeat at frame 40
  // and make four.
  for (int frame = 1; frame <= 40; ++frame) {  // 0.625 s in frames of 1/64 s
    DIApplication::AdvanceClock(1.0 / 64);
    DIApplication::Poll();
    if (Snapshot().key_timers[0x20] < 0.0) {
      ++fired;
      if (!first_repeat) first_repeat = frame;
    }
  }
  EXPECT_EQ(first_repeat, 32);  // 0.5 s
  EXPECT_EQ(fired, 3);          // then at frames 35 and 38: the interval, rounded up to frames
  PushKey(SDL_SCANCODE_SPACE, false);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().key_timers[0x20], 0.0);
}

TEST_F(InputApplication, ReleasedWhileInactiveAndPressedAnewAfterTheResync) {
  Start(true);
  PushKey(SDL_SCANCODE_A, true);
  PushButton(SDL_BUTTON_LEFT, true);
  DIApplication::Poll();
  ASSERT_EQ(Snapshot().keys['A'], kInputDown);

  // Without an active window a poll reads everything as released even though no key-up has
  // arrived. The previous state is kept, so the loss of focus looks like an ordinary release, and
  // the repeat timer is cleared with it.
  DIApplication::SetActiveWindowQuery(NoWindowIsActive);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().keys['A'], 0);
  EXPECT_EQ(Snapshot().previous_keys['A'], kInputDown);
  EXPECT_EQ(Snapshot().mouse.buttons[0], 0);
  EXPECT_EQ(Snapshot().key_timers['A'], 0.0);

  // The activation resynchronises from the keys' present state.
  DIApplication::SetActiveWindowQuery(FakeWindowIsActive);
  // From here the key table is the source, not the earlier raw event. Passing false takes over the
  // keys that are down now, and the snapshot changes without a Poll: A is down with its previous
  // state up, which makes it a new press with its timer firing.
  win::SetAsyncKeyDown('A', true);
  DIApplication::SyncKeyState(false);
  EXPECT_TRUE(DIApplication::TakeInputArrived());
  EXPECT_EQ(Snapshot().keys['A'], kInputDown);
  EXPECT_EQ(Snapshot().previous_keys['A'], 0);
  EXPECT_LT(Snapshot().key_timers['A'], 0.0);

  // Passing true releases the keys instead, even though the key table still has A down.
  DIApplication::SyncKeyState(true);
  EXPECT_EQ(Snapshot().keys['A'], 0);
}

// Runs without Start: the flags come from the message key state and need no initialized singleton.
// The three keys set here combine into one mask, with the right Shift reported as plain Shift.
TEST_F(InputApplication, MouseKeyFlagsFollowTheMessageKeyState) {
  EXPECT_EQ(GetMouseKeyFlags(), 0u);
  win::SetMessageKeyDown(0x01, true);  // left button
  win::SetMessageKeyDown(0xA1, true);  // right Shift: Shift
  win::SetMessageKeyDown(0x06, true);  // second extra button
  EXPECT_EQ(GetMouseKeyFlags(), win::MK_LBUTTON | win::MK_SHIFT | win::MK_XBUTTON2);
}

// The serial already stands at 1 after Start, before the test has polled, so 0 does not stand for
// a snapshot here.
TEST_F(InputApplication, PollSerialSkipsZero) {
  Start(true);
  EXPECT_EQ(Snapshot().poll_serial, 1);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().poll_serial, 2);
}

// Every call here has to cope with a missing instance: Poll returns a failure code, the others
// return false or an empty name.
TEST_F(InputApplication, NothingWorksBeforeInitializeOrAfterTerminate) {
  EXPECT_EQ(DIApplication::Instance(), nullptr);
  EXPECT_TRUE(FAILED(DIApplication::Poll()));
  EXPECT_FALSE(DIApplication::HandleMessage(win::WM_KEYDOWN, 'A', 0));
  EXPECT_FALSE(DIApplication::TakeInputArrived());
  EXPECT_EQ(DIApplication::GetKeyName('A'), "");
  Start(true);
  DIApplication::Terminate();
  EXPECT_EQ(DIApplication::Instance(), nullptr);
  // Nothing is asserted on this push. It would fail by reaching a device that Terminate has
  // destroyed, if one were still listening for events.
  PushKey(SDL_SCANCODE_A, true);  // the raw devices are gone with it
}

TEST_F(InputApplication, KeyNamesForTheKeyConfiguration) {
  Start(true);
  // Left and right variants share one name, so 0xA1 reads the same as the generic 0x10. A code
  // without a name falls back to Vk and its hexadecimal value, as 0xE8 does.
  struct Case {
    uint32_t key;
    const char* name;
  } cases[] = {
      {0x10, "Shift"},          {0xA1, "Shift"},         {0xA3, "Ctrl"},
      {0xA5, "Alt"},            {0x5C, "Windows"},       {'A', "A"},
      {0x0D, "Enter"},          {0x70, "F1"},            {0x26, "↑"},
      {0x20, "スペース"},       {0xC3, "テンキーのEnter"}, {0x67, "テンキーの7"},
      {0x6F, "テンキーの/"},    {0xDC, "￥"},             {0xE2, "＼"},
      {0x13, "Pause"},          {0xE8, "VkE8"},          {0x2E, "Delete"},
  };
  for (const Case& c : cases) EXPECT_EQ(DIApplication::GetKeyName(c.key), c.name) << std::hex << c.key;

  // The argument is laid out like a key message's LPARAM, with the scan code in bits 16 to 23 and
  // the extended flag in bit 24. Scan code 0x1E is therefore passed as 0x001E0000.
  constexpr uint32_t kE0 = 1u << 24;
  EXPECT_EQ(DIApplication::GetKeyNameByScan(0x1Eu << 16, 0), "A");
  // From the scan code alone the numeric-pad Enter is Enter, named as the keyboard names it.
  EXPECT_EQ(DIApplication::GetKeyNameByScan((0x1Cu << 16) | kE0, 0), "Num Enter");
  EXPECT_EQ(DIApplication::GetKeyNameByScan(0x36u << 16, 0), "Shift");
  // A scan code without a name is spelled out in hexadecimal, and the suffix tells the plain key
  // (00) from the extended one (E0). Scan code 0 gives an empty name, not a spelled-out one.
  EXPECT_EQ(DIApplication::GetKeyNameByScan(0x7Fu << 16, 0), "Sc7F.00");
  EXPECT_EQ(DIApplication::GetKeyNameByScan((0x7Fu << 16) | kE0, 0), "Sc7F.E0");
  EXPECT_EQ(DIApplication::GetKeyNameByScan(0, 0), "");
}

// ---- pads ----------------------------------------------------------------------------------

SDL_Joystick* AttachJoystick() {
  SDL_VirtualJoystickDesc desc{};
  // SDL refuses a description whose version field does not match, so this must be set even though
  // the rest starts zeroed.
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_ARCADE_STICK;
  desc.naxes = 2;
  desc.nbuttons = 8;
  desc.nhats = 1;
  desc.name = "test stick";
  // Attaching yields a device index, which is what opening expects. If attaching fails the index
  // is negative and the result is null, which callers check. The caller owns the handle and gives
  // it to Detach.
  return SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
}

// Unplugs a virtual pad. The instance id is read first because the handle is invalid once closed.
// Detaching needs a device index, and those shift as devices come and go, so the index is looked
// up by id.
void Detach(SDL_Joystick* joystick) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
}

// Copies SDL's 16 identifying bytes unchanged, giving the form in which SetPadDevice takes a
// particular joystick.
platform::input::JoystickGuid GuidOf(SDL_Joystick* joystick) {
  platform::input::JoystickGuid guid;
  const SDL_JoystickGUID sdl = SDL_JoystickGetGUID(joystick);
  std::memcpy(guid.bytes.data(), sdl.data, 16);
  return guid;
}

// Returns what the action wrote to stderr. It takes a plain function, so an action that must hand
// back a result is captured by hand in the tests below. gtest allows one stderr capture at a time,
// so calls must not be nested.
std::string LoggedBy(void (*action)()) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

TEST_F(InputApplication, ControllerIsChosenFirstAndReadAsAPadState) {
  Start(true);
  SDL_Joystick* pad = OpenController();
  ASSERT_NE(pad, nullptr);
  // A null GUID with user -1 leaves the choice open, and the attached controller is taken as user
  // 0.
  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  ASSERT_NE(DIApplication::Instance()->xinput(), nullptr);
  EXPECT_EQ(DIApplication::Instance()->xinput()->user_index, 0);
  // The low byte is the type, 0x15, and the next byte the subtype, 0x02.
  EXPECT_EQ(Snapshot().caps.device_type, 0x215u);
  EXPECT_EQ(Snapshot().button_count, 10);
  EXPECT_EQ(Snapshot().axis_min, -1000);
  EXPECT_EQ(Snapshot().axis_max, 1000);

  // 9831 of 32767 scales to 300. The lowest axis value, -32768, must still give -1000 and not fall
  // outside the range set above.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 9831);  // 300 of 1000
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // fully up
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  EXPECT_EQ(DIApplication::Poll(), S_OK);
  const InputPadState& state = Snapshot().pad;
  EXPECT_EQ(state.joystick.lX, 300);
  EXPECT_EQ(state.joystick.lY, -1000);
  EXPECT_EQ(state.joystick.lZ, -1000);
  // The hat angle is in hundredths of a degree clockwise from up, so right is 9000.
  EXPECT_EQ(state.joystick.pov[0], 9000u);
  EXPECT_EQ(state.joystick.buttons[1], kInputDown);
  EXPECT_EQ(state.stick_x, 1000);  // the D-pad alone: the stick lies within the third
  EXPECT_LT(Snapshot().pad_timers[1], 0.0);
  // 2 means the right trigger alone, the same pull that drives lZ to -1000.
  EXPECT_EQ(DIApplication::GetTriggerState(), 2);
  EXPECT_LT(DIApplication::Instance()->xinput()->timers[13], 0.0);  // B, bit 13

  // After unplugging, a poll has to clear the buttons and triggers; otherwise B would stay held
  // for good.
  Detach(pad);
  EXPECT_EQ(DIApplication::Poll(), S_FALSE);  // not connected is no failure
  EXPECT_EQ(Snapshot().pad.joystick.buttons[1], 0);
  EXPECT_EQ(DIApplication::GetTriggerState(), 0);
}

TEST_F(InputApplication, OtherJoystickIsReadThroughItsGuidWithThePovAsStick) {
  Start(true);
  SDL_Joystick* stick = AttachJoystick();
  ASSERT_NE(stick, nullptr);
  const platform::input::JoystickGuid guid = GuidOf(stick);
  ASSERT_EQ(DIApplication::SetPadDevice(&guid, -1), S_OK);
  ASSERT_TRUE(DIApplication::Instance()->has_pad_device());
  EXPECT_EQ(Snapshot().button_count, 8);
  EXPECT_EQ(LoggedBy(DIApplication::LogPadInfo),
            "Game Controller: DirectInput\r\n"
            "  Device name: test stick(test stick)\r\n"
            "  Firmware Revision: 0\r\n"
            "  Hardware Revision: 0\r\n"
            "  Driver Version: 0\r\n"
            "  Device Type: joystick (0x14, sub:0x02)\r\n"
            "  Axes: 2\r\n"
            "  Buttons: 8\r\n"
            "  POVs: 1\r\n");

  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHTUP);
  SDL_JoystickSetVirtualButton(stick, 7, 1);
  // Axis 1 is fully down (1000) while the hat points up and right. 45 degrees gives 707 across and
  // -707 down, and since both sources deflect vertically the stick is their mean, 293 / 2 = 146.
  // That is too little to count as Down, so only the Right timer fires.
  SDL_JoystickSetVirtualAxis(stick, 1, 32767);
  EXPECT_EQ(DIApplication::Poll(), S_OK);
  EXPECT_EQ(Snapshot().pad.joystick.pov[0], 4500u);
  EXPECT_EQ(Snapshot().pad.pov_x, 707);
  EXPECT_EQ(Snapshot().pad.pov_y, -707);
  EXPECT_EQ(Snapshot().pad.stick_y, (1000 - 707) / 2);
  EXPECT_EQ(Snapshot().pad.joystick.buttons[7], kInputDown);
  EXPECT_LT(Snapshot().stick_timers[kStickRight], 0.0);
  EXPECT_EQ(Snapshot().stick_timers[kStickDown], 0.0);

  // Unplugged: released input and a quiet result, nothing in the log.
  Detach(stick);
  std::string log;
  HRESULT result = S_OK;
  // Captured by hand because the result of Poll is needed as well as its log.
  testing::internal::CaptureStderr();
  result = DIApplication::Poll();
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, S_FALSE);
  EXPECT_EQ(log, "");
  EXPECT_EQ(Snapshot().pad.joystick.buttons[7], 0);
  EXPECT_EQ(Snapshot().pad.joystick.pov[0], platform::input::kPovCentred);
}

// A pad button pressed and released between two polls, on both pad paths.
TEST_F(InputApplication, APadButtonTappedBetweenTwoPollsReadsAsPressedOnce) {
  Start(true);
  // SDL passes on a virtual button's value when the joysticks are updated. Without the update
  // between the two calls the release would overwrite the press, and no tap would take place.
  const auto tap = [](SDL_Joystick* joystick, int button) {
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    SDL_JoystickUpdate();
  };
  SDL_Joystick* pad = OpenController();
  ASSERT_NE(pad, nullptr);
  ASSERT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_OK);
  DIApplication::Poll();
  tap(pad, SDL_CONTROLLER_BUTTON_B);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().pad.joystick.buttons[1], kInputDown) << "controller";
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().pad.joystick.buttons[1], 0) << "controller";
  EXPECT_EQ(Snapshot().previous_pad.joystick.buttons[1], kInputDown) << "controller";
  // The controller is removed before the joystick is attached, so the second half exercises the
  // other path on the same running instance.
  Detach(pad);

  SDL_Joystick* stick = AttachJoystick();
  ASSERT_NE(stick, nullptr);
  const platform::input::JoystickGuid guid = GuidOf(stick);
  ASSERT_EQ(DIApplication::SetPadDevice(&guid, -1), S_OK);
  DIApplication::Poll();
  tap(stick, 7);
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().pad.joystick.buttons[7], kInputDown) << "joystick";
  DIApplication::Poll();
  EXPECT_EQ(Snapshot().pad.joystick.buttons[7], 0) << "joystick";
  Detach(stick);
}

TEST_F(InputApplication, NoPadAttachedLeavesNoPad) {
  Start(true);
  // Finding no pad is reported as S_FALSE, a success code, and leaves neither kind of pad chosen.
  EXPECT_EQ(DIApplication::SetPadDevice(nullptr, -1), S_FALSE);
  EXPECT_FALSE(DIApplication::Instance()->has_pad_device());
  EXPECT_EQ(DIApplication::Instance()->xinput(), nullptr);
  const std::string log = LoggedBy(DIApplication::LogPadInfo);
  EXPECT_NE(log.find("Game Controller: No devices.\r\n"), std::string::npos) << log;

  // A chosen user is kept even while nothing is connected to it.
  EXPECT_EQ(DIApplication::SetPadDevice(nullptr, 2), S_OK);
  ASSERT_NE(DIApplication::Instance()->xinput(), nullptr);
  EXPECT_EQ(Snapshot().caps.flags, 0u);
  EXPECT_EQ(DIApplication::Poll(), S_FALSE);
}

TEST_F(InputApplication, UnknownGuidIsLoggedAndLeavesNoPad) {
  Start(true);
  platform::input::JoystickGuid guid;
  // An arbitrary pattern that matches no attached device.
  guid.bytes.fill(0x5A);
  testing::internal::CaptureStderr();
  const HRESULT result = DIApplication::SetPadDevice(&guid, -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, platform::input::kPadErrorDeviceNotRegistered);
  EXPECT_EQ(log, "DIApplication::SetPadDevice: 0x80040154\r\n");
  EXPECT_FALSE(DIApplication::Instance()->has_pad_device());
}

TEST_F(InputApplication, StartUpWritesTheInputBlock) {
  InputSystemValues swapped = kHalfSecondDelay;
  swapped.swap_buttons = true;
  platform::input::SetRawInputRefused(true);
  testing::internal::CaptureStderr();
  // StartInput does the whole sequence itself, so the fixture's Start is not used. Raw input is
  // refused beforehand, which brings both the error lines and the message fallback into the
  // expected text.
  StartInput(FakeWindow(), swapped, InputPadSettings{});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "\r\n[Input]\r\n"
            "DIApplication::SetMouseDevice: RawInput initialize error. 0x80070015\r\n"
            "DIApplication::SetKeyboardDevice: RawInput initialize error. 0x80070015\r\n"
            "Mouse: WindowsMessage\r\n"
            "  Swap the left and right buttons.\r\n"
            "Keyboard: WindowsMessage\r\n"
            "Game Controller: No devices.\r\n"
            "  Device Type: unknown (0x00, sub:0x00)\r\n"
            "  Axes: 0\r\n"
            "  Buttons: 0\r\n"
            "  POVs: 0\r\n"
            "\r\n");
}

TEST_F(InputApplication, StartUpLogsTheChosenController) {
  platform::input::SetRawInputRefused(false);
  ASSERT_EQ(DIApplication::Initialize(FakeWindow(), kHalfSecondDelay), S_OK);
  SDL_Joystick* pad = OpenController();
  ASSERT_NE(pad, nullptr);
  InputPadSettings settings;
  // With this kind the controller is picked by user_index. The pad is set before mouse and
  // keyboard here, yet the log keeps its fixed order of mouse, keyboard, pad.
  settings.identity_kind = 2;
  settings.user_index = 0;
  ASSERT_EQ(SetPadFromSettings(settings), S_OK);
  DIApplication::SetMouseDevice();
  DIApplication::SetKeyboardDevice();
  const std::string log = LoggedBy(LogInputDevices);
  EXPECT_EQ(log,
            "Mouse: RawInput\r\n"
            "Keyboard: RawInput\r\n"
            "Game Controller: XInput\r\n"
            "  User index: 0\r\n"
            "  Device Type: game pad (0x15, sub:0x02)\r\n"
            "  Axes: 5\r\n"
            "  Buttons: 10\r\n"
            "  POVs: 1\r\n");

  settings.enabled = false;
  EXPECT_EQ(SetPadFromSettings(settings), S_FALSE);
  EXPECT_NE(DIApplication::Instance()->xinput(), nullptr);  // switching pads off chooses nothing
}

}  // namespace
