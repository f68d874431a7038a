#pragma once
// A headless device with the input object polling SDL events and the frame driver drawing on
// the device, under a clock the test sets: for tests that run whole frames with RunFrame.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/frame/frame_driver.h"
#include "app/frame/frame_services.h"
#include "device/input/input_application.h"
#include "platform/clock/clock.h"
#include "platform/input/raw_input.h"
#include "platform/win/key_state.h"
#include "tests/support/headless_device.h"

class FrameInputTest : public test_support::HeadlessDeviceTest {
 protected:
  static HWND FakeWindow() {
    static int window;
    return reinterpret_cast<HWND>(&window);
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 160));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    DIApplication::SetActiveWindowQuery(FakeWindow);
    platform::input::SetRawInputRefused(false);
    ASSERT_EQ(DIApplication::Initialize(FakeWindow(), InputSystemValues{1, 31, false, true}), S_OK);
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    SetFrameDevice(&frame_service::Direct3DFrameDevice());
  }
  void TearDown() override {
    SetFrameDevice(nullptr);
    DIApplication::Terminate();
    DIApplication::SetActiveWindowQuery(nullptr);
    platform::win::ClearKeyStates();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    HeadlessDeviceTest::TearDown();
  }

  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped{&source};
};
