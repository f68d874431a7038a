#pragma once
// Save and load menus over real slot files in a temporary home, fed by SDL key, wheel and mouse
// events through the input singleton and the widget container, on a clock the test moves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menu2/callback_menu_links.h"
#include "menu2/widgets.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "save/menus/message_box.h"
#include "save/menus/save_load_menu_kinds.h"
#include "save/menus/save_load_openers.h"
#include "save/save_engine.h"
#include "save/slot_cache.h"
#include "script/system_flags.h"
#include "tests/save/menus/toplevel_fixture.h"
#include "device/graphics/resources/image_cache.h"
#include "device/text/d3d_font.h"
#include "tests/save/save_folder.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace save_menu_test {

namespace save = velkor::save;

inline platform::win::POINT g_pointer{-1000, -1000};

// A 1280 x 720 headless device (the menus need fonts and a drawn frame before they take input),
// a program folder for menu images and a save folder of its own.
class SaveFolderOnDevice : public test_support::HeadlessDeviceTest {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    folder_.SetUp();
    rasteriser_.emplace();
    SetProgramFolder(program_.path().wstring());
    ClearImageCache();
    SetImageCacheEnabled(false);
  }
  void TearDown() override {
    DestroyAllFonts();
    rasteriser_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    SetProgramFolder(L"");
    folder_.TearDown();
    HeadlessDeviceTest::TearDown();
  }
  static void WriteSlot(int slot, const char* caption) { save_test::SaveFolderTest::WriteSlot(slot, caption); }
  static void WritePicture(int slot, const char* label) { save_test::SaveFolderTest::WritePicture(slot, label); }

 protected:
  test_support::TempFolder program_;

 private:
  struct folder_t : save_test::SaveFolderTest {
    void TestBody() override {}
  } folder_;
  std::optional<test_support::FreshRasteriser> rasteriser_;
};
inline std::vector<int> g_cursor_shapes;

template <class Base>
class SaveLoadMenuTestOn : public toplevel_test::ToplevelTestOn<Base> {
 protected:
  using Fixture = toplevel_test::ToplevelTestOn<Base>;

  void SetUp() override {
    Fixture::SetUp();
    DIApplication::SetMouseDevice();
    menu2::SMenuShellLinks menu_links;
    menu_links.mouse_position = [] { return g_pointer; };
    menu2::SetMenuShellLinks(menu_links);
    g_pointer = {-1000, -1000};
    g_cursor_shapes.clear();
    save::toplevel_links_t links = save::ToplevelLinks();
    links.set_cursor_type = [](int shape) { g_cursor_shapes.push_back(shape); };
    save::SetToplevelLinks(std::move(links));
    saved_flags_[0] = SystemFlagWord(kLoadEnable);
    saved_flags_[1] = SystemFlagWord(kSaveEnable);
    SetPermissions(true, true);
    save::ResetSaveEngine();
    save::save_slot_info_table() = save::SaveSlotInfoTable{};
    save::RefreshSlotInfoCache(true);
    save::RegisterSaveLoadMenuKinds();
    platform::clock::ProcessClock().restart();
    menu2::CWidgets& w = menu2::CWidgets::GetInstance();
    w.reset_pending = 1;
    w.ResetInput();
  }

  void TearDown() override {
    save::CloseAllToplevelMenus();
    SystemFlagWord(kLoadEnable) = saved_flags_[0];
    SystemFlagWord(kSaveEnable) = saved_flags_[1];
    menu2::SetMenuShellLinks({});
    menu2::CWidgets::GetInstance().ResetInput();
    save::ResetSaveEngine();
    Fixture::TearDown();
  }

  static void SetPermissions(bool load, bool save_allowed) {
    SystemFlagWord(kLoadEnable) = load ? 1 : 0;
    SystemFlagWord(kSaveEnable) = save_allowed ? 1 : 0;
  }

  // Slot files with the captions given, read into the slot cache; `times` (file times) when given.
  void Saves(const std::vector<int>& slots, const std::vector<uint64_t>& times = {}) {
    for (int s : slots) this->WriteSlot(s, ("game " + std::to_string(s)).c_str());
    save::RefreshSlotInfoCache(true);
    for (size_t i = 0; i < times.size() && i < slots.size(); ++i) {
      save::save_slot_info_table()[static_cast<size_t>(slots[i])].time = save::SlotTimeFromFileTime(times[i]);
    }
  }

  // One frame: clock, input poll, the widgets' input and advance, the overlay's update, the draw.
  void Frame(double dt = 1.0 / 60) {
    source.advance(dt);
    DIApplication::AdvanceClock(dt);
    DIApplication::Poll();
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    widgets.Update(dt);
    if (CProcess* overlay = Fixture::Overlay()) overlay->update(dt);
    // Widgets take input only after they were drawn.
    if (this->device_ != nullptr) {
      this->device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
      this->device_->BeginScene();
    }
    widgets.Draw();
    if (this->device_ != nullptr) this->device_->EndScene();
    widgets.AdvanceDrawSerial();
  }
  void Key(SDL_Scancode key, bool down) {
    test_support::PushKey(key, down);
    Frame();
  }
  void Tap(SDL_Scancode key) {
    Key(key, true);
    Key(key, false);
  }
  // Holds a key long enough for key repeats to start, then lets it go.
  void Hold(SDL_Scancode key, double seconds) {
    test_support::PushKey(key, true);
    for (double t = 0; t < seconds; t += 1.0 / 60) Frame();
    Key(key, false);
  }
  void MoveTo(int x, int y) {
    g_pointer = {x, y};
    Frame();
  }
  void Button(bool down) {
    test_support::PushButton(SDL_BUTTON_LEFT, down);
    Frame();
  }
  // Press at one point, start the drag 20 pixels on, move in steps to another, release there.
  void Drag(int x0, int y0, int x1, int y1, SDL_Scancode modifier = SDL_SCANCODE_UNKNOWN) {
    MoveTo(x0, y0);
    Button(true);
    Frame();
    MoveTo(x0 + (x1 > x0 ? 20 : x1 < x0 ? -20 : 0), y0 + (x1 == x0 ? (y1 >= y0 ? 20 : -20) : 0));
    if (modifier != SDL_SCANCODE_UNKNOWN) Key(modifier, true);
    for (int i = 1; i <= 4; ++i) MoveTo(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    Button(false);
    if (modifier != SDL_SCANCODE_UNKNOWN) Key(modifier, false);
  }

  static save::save_load_menu_t* Menu() {
    for (auto it = save::toplevel_stack().rbegin(); it != save::toplevel_stack().rend(); ++it) {
      if (auto* menu = dynamic_cast<save::save_load_menu_t*>(it->get())) return menu;
    }
    return nullptr;
  }
  static save::messagebox_t* Box() {
    if (save::toplevel_stack().empty()) return nullptr;
    return dynamic_cast<save::messagebox_t*>(save::toplevel_stack().back().get());
  }
  static std::string BoxText() {
    save::messagebox_t* box = Box();
    std::string text;
    for (int i = 0; box != nullptr && i < box->widget->GetCurrentLineSize(); ++i) {
      if (box->widget->LineItem(i)->payload.is_nil()) text += box->widget->LineItem(i)->text + "/";
    }
    return text;
  }
  // The centre of a slot's cell on the current page.
  static platform::win::POINT SlotPoint(int slot) {
    auto grid = Menu()->current_grid();
    const menu2::SRectF r = grid->GetCellRect(menu2::GridT<int, int>{(slot % 10) / 5, slot % 5});
    return {static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
  }
  static std::vector<std::string> Last(const std::vector<std::string>& all, size_t n) {
    return std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
  }

  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped{&source};

 private:
  int32_t saved_flags_[2] = {0, 0};
};

using SaveLoadMenuTest = SaveLoadMenuTestOn<SaveFolderOnDevice>;

}  // namespace save_menu_test
