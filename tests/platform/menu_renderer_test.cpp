// Pop-up menus and menu bars driven by a scripted user: the command chosen reaches the window
// procedure, the window hears the menu notifications, and the bar is drawn and kept in place.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/imgui/menu_input.h"
#include "platform/imgui/menu_painter.h"
#include "platform/imgui/menu_renderer.h"
#include "platform/win/menu.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"

namespace {

namespace win = platform::win;
namespace imgui = platform::imgui;
using imgui::MenuEvent;
using imgui::MenuScreen;

constexpr win::UINT kOpen = 100;
constexpr win::UINT kQuit = 101;
constexpr win::UINT kFirstRecent = 201;
constexpr win::UINT kSecondRecent = 202;
constexpr win::UINT kJpeg = 300;
constexpr win::UINT kPng = 301;

struct Seen {
  win::UINT message;
  win::WPARAM wparam;
  win::LPARAM lparam;
};
std::vector<Seen> seen;
// What the window does when a drop-down opens.
std::function<void(win::HMENU)> onInitMenuPopup;

win::LRESULT Record(HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_COMMAND:
    case win::WM_INITMENU:
    case win::WM_ENTERMENULOOP:
    case win::WM_EXITMENULOOP:
      seen.push_back({message, wparam, lparam});
      break;
    case win::WM_INITMENUPOPUP:
      seen.push_back({message, wparam, lparam});
      if (onInitMenuPopup) onInitMenuPopup(reinterpret_cast<win::HMENU>(wparam));
      break;
    default:
      break;
  }
  return win::DefWindowProc(window, message, wparam, lparam);
}

// File: Open (Ctrl+O), separator, Recent > {first, second}, Quit (greyed). View: JPEG (checked), PNG.
win::HMENU MakeBar() {
  const std::vector<win::MenuTemplateItem> items = {
      {win::MF_POPUP, 0, "ファイル(&F)"},
      {0, kOpen, "開く(&O)\tCtrl+O"},
      {win::MF_SEPARATOR, 0, ""},
      {win::MF_POPUP, 0, "最近(&R)"},
      {0, kFirstRecent, "一つ目(&1)"},
      {win::MF_END, kSecondRecent, "二つ目(&2)"},
      {win::MF_END | win::MF_GRAYED, kQuit, "終了(&X)\tAlt+F4"},
      {win::MF_POPUP | win::MF_END, 0, "表示(&V)"},
      {win::MF_CHECKED, kJpeg, "&JPEG"},
      {win::MF_END, kPng, "&PNG"},
  };
  return win::LoadMenuIndirect(items.data(), items.size(), true);
}

win::POINT Centre(const win::RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

MenuEvent Mouse(MenuEvent::Kind kind, win::POINT at) {
  MenuEvent event;
  event.kind = kind;
  event.at = at;
  return event;
}

MenuEvent Key(win::UINT key) {
  MenuEvent event;
  event.kind = MenuEvent::Kind::Key;
  event.key = key;
  return event;
}

// A step waits until what it needs is on the screen, then gives its events.
using Step = std::function<bool(const MenuScreen&, std::vector<MenuEvent>*)>;

class Script : public imgui::MenuInput {
 public:
  explicit Script(std::deque<Step>* steps) : steps_(steps) {}
  std::vector<MenuEvent> Take(const MenuScreen& screen) override {
    std::vector<MenuEvent> events;
    if (steps_->empty()) {
      // A script that ran out closes any open menu, so that no test can hang.
      if (screen.tracking) events.push_back(Mouse(MenuEvent::Kind::MouseDown, {-30000, -30000}));
      return events;
    }
    if (steps_->front()(screen, &events)) steps_->pop_front();
    return events;
  }

 private:
  std::deque<Step>* steps_;
};

const imgui::MenuItemBox* FindItem(const MenuScreen& screen, win::UINT id) {
  for (const imgui::MenuPanelLayout* panel : screen.panels) {
    for (const imgui::MenuItemBox& item : panel->items) {
      if (!item.separator && !item.popup && item.id == id) return &item;
    }
  }
  return nullptr;
}

Step ClickItem(win::UINT id) {
  return [id](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    const imgui::MenuItemBox* item = FindItem(screen, id);
    if (!item) return false;
    const win::POINT at = Centre(item->rect);
    events->push_back(Mouse(MenuEvent::Kind::MouseMove, at));
    events->push_back(Mouse(MenuEvent::Kind::MouseDown, at));
    events->push_back(Mouse(MenuEvent::Kind::MouseUp, at));
    return true;
  };
}

// Points at the item at `position` of the panel at `level` (opening its cascade).
Step Hover(size_t level, size_t position) {
  return [level, position](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (screen.panels.size() <= level || screen.panels[level]->items.size() <= position) return false;
    events->push_back(Mouse(MenuEvent::Kind::MouseMove, Centre(screen.panels[level]->items[position].rect)));
    return true;
  };
}

Step Keys(std::vector<win::UINT> keys) {
  return [keys](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (screen.panels.empty()) return false;
    for (win::UINT key : keys) events->push_back(Key(key));
    return true;
  };
}

Step ClickAway() {
  return [](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (screen.panels.empty()) return false;
    events->push_back(Mouse(MenuEvent::Kind::MouseDown, {-30000, -30000}));
    return true;
  };
}

Step ClickTitle(size_t title) {
  return [title](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (screen.bars.empty() || screen.bars[0]->items.size() <= title) return false;
    const win::POINT at = Centre(screen.bars[0]->items[title].rect);
    events->push_back(Mouse(MenuEvent::Kind::MouseMove, at));
    events->push_back(Mouse(MenuEvent::Kind::MouseDown, at));
    events->push_back(Mouse(MenuEvent::Kind::MouseUp, at));
    return true;
  };
}

Step HoverTitle(size_t title) {
  return [title](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (!screen.tracking || screen.bars.empty() || screen.bars[0]->items.size() <= title) return false;
    events->push_back(Mouse(MenuEvent::Kind::MouseMove, Centre(screen.bars[0]->items[title].rect)));
    return true;
  };
}

void Pump() {
  win::MSG message;
  while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&message);
}

class MenuRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    seen.clear();
    onInitMenuPopup = nullptr;
    imgui::SetMenuInput(std::make_unique<Script>(&steps));
    win::SetMessagePumpHook(nullptr);
    imgui::InstallMenuRenderer();
    win::RegisterClassExA({0, Record, "menu-test"});
    window = win::CreateWindowExA(0, "menu-test", "menu", win::WS_CAPTION | win::WS_VISIBLE, 100, 120, 400, 300,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    file = win::GetSubMenu(bar, 0);
    recent = win::GetSubMenu(file, 2);
    view = win::GetSubMenu(bar, 1);
  }
  void TearDown() override {
    imgui::CloseMenuBars();
    if (win::IsWindow(window)) win::DestroyWindow(window);
    if (win::IsMenu(bar)) win::DestroyMenu(bar);
    Pump();
    win::SetMessagePumpHook(nullptr);
    win::SetPopupMenuPresenter(nullptr);
    imgui::SetMenuInput(nullptr);
    win::ResetMessageQueue();
    win::ShutdownWindowSystem();
  }
  std::vector<win::UINT> Commands() const {
    std::vector<win::UINT> commands;
    for (const Seen& entry : seen) {
      if (entry.message == win::WM_COMMAND) commands.push_back(win::LOWORD(entry.wparam));
    }
    return commands;
  }
  std::vector<win::HMENU> OpenedPopups() const {
    std::vector<win::HMENU> opened;
    for (const Seen& entry : seen) {
      if (entry.message == win::WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<win::HMENU>(entry.wparam));
    }
    return opened;
  }
  void AttachBar() {
    ASSERT_TRUE(win::SetMenu(window, bar));
    bar = nullptr;  // the window owns it now
  }

  std::deque<Step> steps;
  HWND window = nullptr;
  win::HMENU bar = nullptr;
  win::HMENU file = nullptr;
  win::HMENU recent = nullptr;
  win::HMENU view = nullptr;
};

TEST_F(MenuRenderer, TheItemClickedInAPopupIsReturnedWithReturnCmdAndNothingIsPosted) {
  steps = {ClickItem(kOpen)};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kOpen);
  Pump();
  EXPECT_TRUE(Commands().empty());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().message, win::WM_ENTERMENULOOP);
  EXPECT_EQ(seen.back().message, win::WM_EXITMENULOOP);
}

TEST_F(MenuRenderer, WithoutReturnCmdTheChosenCommandReachesTheWindowProcedure) {
  steps = {ClickItem(kOpen)};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_CENTERALIGN, 200, 200, window), 1u);
  Pump();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kOpen});
}

TEST_F(MenuRenderer, ACascadeOpensOnHoverAfterTheWindowWasToldWithItsPosition) {
  steps = {Hover(0, 2), ClickItem(kSecondRecent)};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kSecondRecent);
  const std::vector<win::HMENU> opened = OpenedPopups();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], file);
  EXPECT_EQ(opened[1], recent);
  for (const Seen& entry : seen) {
    if (entry.message == win::WM_INITMENUPOPUP && reinterpret_cast<win::HMENU>(entry.wparam) == recent) {
      EXPECT_EQ(win::LOWORD(static_cast<win::WPARAM>(entry.lparam)), 2);
    }
  }
}

TEST_F(MenuRenderer, GreyedItemsCannotBeChosenAndEscapeOrAClickElsewhereClosesWithNothing) {
  steps = {ClickItem(kQuit), Keys({win::VK_ESCAPE})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), 0u);
  steps = {ClickItem(kQuit), Keys({'X'}), ClickAway()};
  EXPECT_EQ(win::TrackPopupMenu(file, 0, 200, 200, window), 0u);
  Pump();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuRenderer, ItemsGreyedByTheWindowWhenTheirMenuOpensCannotBeChosen) {
  onInitMenuPopup = [](win::HMENU menu) { win::EnableMenuItem(menu, kOpen, win::MF_BYCOMMAND | win::MF_GRAYED); };
  steps = {ClickItem(kOpen), Keys({win::VK_ESCAPE})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), 0u);
}

TEST_F(MenuRenderer, ArrowKeysSkipSeparatorsAndOpenCascadesAndEnterOrAccessKeysChoose) {
  // Down: Open; Down: Recent (the separator is skipped); Right opens it on its first item.
  steps = {Keys({win::VK_DOWN, win::VK_DOWN, win::VK_RIGHT, win::VK_RETURN})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kFirstRecent);
  // Up from nothing wraps to the last item; Left closes a cascade; access keys open and choose.
  steps = {Keys({'R', win::VK_LEFT, 'R', '2'})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kSecondRecent);
  steps = {Keys({win::VK_UP, win::VK_UP, win::VK_UP, win::VK_RETURN})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kOpen);
}

TEST_F(MenuRenderer, AWindowThatRemovesTheOpeningSubMenuDoesNotBreakTheMenu) {
  onInitMenuPopup = [this](win::HMENU menu) {
    if (menu == recent) win::DeleteMenu(file, 2, win::MF_BYPOSITION);
  };
  steps = {Hover(0, 2), ClickItem(kOpen)};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kOpen);
  EXPECT_EQ(win::GetMenuItemCount(file), 3);
}

TEST_F(MenuRenderer, TheBarStandsAboveTheClientAreaAndFollowsTheWindow) {
  AttachBar();
  Pump();
  const uint32_t id = imgui::MenuBarWindowId(window);
  ASSERT_NE(id, 0u);
  SDL_Window* strip = SDL_GetWindowFromID(id);
  ASSERT_NE(strip, nullptr);
  const int height = imgui::MenuPaintMetrics().bar_height;
  int x = 0;
  int y = 0;
  int width = 0;
  int stripHeight = 0;
  SDL_GetWindowPosition(strip, &x, &y);
  SDL_GetWindowSize(strip, &width, &stripHeight);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120 - height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(stripHeight, height);

  win::SetWindowPos(window, win::InsertAfter::Top, 150, 200, 500, 300, win::SWP_NOZORDER);
  Pump();
  SDL_GetWindowPosition(strip, &x, &y);
  SDL_GetWindowSize(strip, &width, &stripHeight);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 200 - height);
  EXPECT_EQ(width, 500);
}

TEST_F(MenuRenderer, TheBarGoesWithTheMenuAndWhileTheWindowIsHiddenOrMinimised) {
  AttachBar();
  Pump();
  ASSERT_NE(imgui::MenuBarWindowId(window), 0u);
  win::HMENU attached = win::GetMenu(window);
  win::SetMenu(window, nullptr);
  Pump();
  EXPECT_EQ(imgui::MenuBarWindowId(window), 0u);
  win::SetMenu(window, attached);
  Pump();
  EXPECT_NE(imgui::MenuBarWindowId(window), 0u);
  win::ShowWindow(window, win::SW_MINIMIZE);
  Pump();
  EXPECT_EQ(imgui::MenuBarWindowId(window), 0u);
  win::ShowWindow(window, win::SW_RESTORE);
  Pump();
  EXPECT_NE(imgui::MenuBarWindowId(window), 0u);
  win::ShowWindow(window, win::SW_HIDE);
  Pump();
  EXPECT_EQ(imgui::MenuBarWindowId(window), 0u);
}

TEST_F(MenuRenderer, ATitleClickedInTheBarOpensItsDropDownAndTheChoiceReachesTheWindow) {
  AttachBar();
  steps = {ClickTitle(0), ClickItem(kOpen)};
  for (int pass = 0; pass < 20 && Commands().empty(); ++pass) Pump();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kOpen});
  std::vector<win::UINT> kinds;
  for (const Seen& entry : seen) kinds.push_back(entry.message);
  EXPECT_EQ(kinds, (std::vector<win::UINT>{win::WM_ENTERMENULOOP, win::WM_INITMENU, win::WM_INITMENUPOPUP,
                                           win::WM_EXITMENULOOP, win::WM_COMMAND}));
  EXPECT_EQ(seen[0].wparam, 0u);  // not a pop-up menu
  EXPECT_EQ(reinterpret_cast<win::HMENU>(seen[2].wparam), file);
}

TEST_F(MenuRenderer, MovingToAnotherTitleSwitchesDropDowns) {
  AttachBar();
  steps = {ClickTitle(0), HoverTitle(1), ClickItem(kPng)};
  for (int pass = 0; pass < 20 && Commands().empty(); ++pass) Pump();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kPng});
  EXPECT_EQ(OpenedPopups(), (std::vector<win::HMENU>{file, view}));
  // The menu's windows coming and going are not the window's own: it still shows its bar.
  EXPECT_TRUE(win::IsWindowVisible(window));
  EXPECT_NE(imgui::MenuBarWindowId(window), 0u);

  seen.clear();
  steps = {ClickTitle(1), ClickItem(kJpeg)};
  for (int pass = 0; pass < 20 && Commands().empty(); ++pass) Pump();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kJpeg});
}

TEST_F(MenuRenderer, ArrowKeysWalkTheBar) {
  AttachBar();
  // Right from a plain item goes to the next title, on its first item (JPEG).
  steps = {ClickTitle(0), Keys({win::VK_DOWN, win::VK_RIGHT, win::VK_RETURN})};
  for (int pass = 0; pass < 20 && Commands().empty(); ++pass) Pump();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kJpeg});
}

TEST_F(MenuRenderer, TheBarIsDrawnWithItsTitles) {
  AttachBar();
  Pump();
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(imgui::SnapshotMenuBar(window, &pixels, &width, &height));
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
  std::set<uint32_t> colours;
  size_t dark = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
    if (pixels[i] < 96 && pixels[i + 1] < 96 && pixels[i + 2] < 96) ++dark;
  }
  EXPECT_GT(colours.size(), 4u);  // anti-aliased text over the bar's background
  EXPECT_GT(dark, 20u);           // the titles' black text
}

}  // namespace
