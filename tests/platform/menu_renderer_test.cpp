// Pop-up menus and menu bars inside their window, driven by a scripted user and by real SDL
// events: the command chosen reaches the window procedure, the window hears the menu
// notifications, the bar takes its strip above the client area, and the menus are drawn over the
// window's picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/imgui/menu_hosts.h"
#include "platform/imgui/menu_input.h"
#include "platform/imgui/menu_painter.h"
#include "platform/imgui/menu_renderer.h"
#include "platform/win/cursor.h"
#include "platform/win/menu.h"
#include "platform/win/menu_bar.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace {

namespace win = platform::win;
namespace imgui = platform::imgui;
using imgui::MenuEvent;
using imgui::MenuScreen;

// Ids of the commands in the test bar. They are distinct and nonzero, so with TPM_RETURNCMD a
// result of 0 means that nothing was chosen, and FindItem can tell the command items apart by id
// alone.
constexpr win::UINT kOpen = 100;
constexpr win::UINT kQuit = 101;
constexpr win::UINT kFirstRecent = 201;
constexpr win::UINT kSecondRecent = 202;
constexpr win::UINT kJpeg = 300;
constexpr win::UINT kPng = 301;

// One message as the window procedure received it. The parameters stay raw, so a test decodes them
// by the rules of that message, such as LOWORD(wparam) for the id in WM_COMMAND.
struct Seen {
  win::UINT message;
  win::WPARAM wparam;
  win::LPARAM lparam;
};
// Log shared by Record and the tests, in order of arrival. It is global because the window
// procedure has no fixture to write to. SetUp empties it, and some tests clear it again so that
// earlier messages do not mix with what they check.
std::vector<Seen> seen;
// What the window does when a drop-down opens.
std::function<void(win::HMENU)> onInitMenuPopup;

// Logs the listed messages and then hands every message to DefWindowProc, so being logged does not
// replace the default handling.
win::LRESULT Record(HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_COMMAND:
    case win::WM_SIZE:
    case win::WM_MOUSEMOVE:
    case win::WM_NCMOUSEMOVE:
    case win::WM_INITMENU:
    case win::WM_ENTERMENULOOP:
    case win::WM_EXITMENULOOP:
      seen.push_back({message, wparam, lparam});
      break;
    case win::WM_INITMENUPOPUP:
      seen.push_back({message, wparam, lparam});
      // Runs after the message was logged and while the menu is still opening, so a test can grey
      // or delete items at that moment. For this message wparam is the handle of the opening menu.
      if (onInitMenuPopup) onInitMenuPopup(reinterpret_cast<win::HMENU>(wparam));
      break;
    default:
      break;
  }
  return win::DefWindowProc(window, message, wparam, lparam);
}

// File: Open (Ctrl+O), separator, Recent > {first, second}, Quit (greyed). View: JPEG (checked), PNG.
win::HMENU MakeBar() {
  // The list is flat and the flags give the nesting: children follow their MF_POPUP item, and
  // MF_END marks the last item of a level. The second recent file ends Recent and Quit ends File.
  // The View title carries both flags, as it is the last title and its own children come after it.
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

// Integer midpoint: edges 10 and 15 give 12. With non-negative edges and a rectangle at least one
// pixel in size the point lies inside it, since right and bottom are exclusive.
win::POINT Centre(const win::RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The point uses the same coordinates as the item rectangles in MenuScreen, which is why the steps
// can pass the centre of a rectangle straight in.
MenuEvent Mouse(MenuEvent::Kind kind, win::POINT at) {
  MenuEvent event;
  event.kind = kind;
  event.at = at;
  return event;
}

// These scripts send one Key event for a press and nothing for the release. Letters and digits are
// given as their character codes, such as 'X' or '2'.
MenuEvent Key(win::UINT key) {
  MenuEvent event;
  event.kind = MenuEvent::Kind::Key;
  event.key = key;
  return event;
}

// A step waits until what it needs is on the screen, then gives its events.
using Step = std::function<bool(const MenuScreen&, std::vector<MenuEvent>*)>;

// Plays the user without SDL. At each Take the front step looks at the screen and either gives its
// events and is removed, or returns false and is asked again next time. At most one step is used
// up per call, so the step after it is judged against a newly passed screen.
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
    // Whatever a step pushed is returned even if it asks to be kept, so a step should push events
    // only after its check has passed, as the steps below do.
    if (steps_->front()(screen, &events)) steps_->pop_front();
    return events;
  }

 private:
  // Not owned. It points at the fixture's deque, so a test can assign new steps without installing
  // a new input, and the deque has to outlive this object.
  std::deque<Step>* steps_;
};

// Looks through the open panels for a command item. Separators and popup items are passed over, as
// they all have id 0 in the test bar. Greyed items are found too, which lets a test click one.
// Null means the item is not on the screen yet. The pointer leads into the screen's layout, so use
// it only within the step that got the screen.
const imgui::MenuItemBox* FindItem(const MenuScreen& screen, win::UINT id) {
  for (const imgui::MenuPanelLayout* panel : screen.panels) {
    for (const imgui::MenuItemBox& item : panel->items) {
      if (!item.separator && !item.popup && item.id == id) return &item;
    }
  }
  return nullptr;
}

// Gives move, press and release at the item's centre in one batch, with the move first so that the
// pointer has reached the item before the press. The id is captured by value because the step runs
// long after this call has returned.
Step ClickItem(win::UINT id) {
  return [id](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    const imgui::MenuItemBox* item = FindItem(screen, id);
    // Keeps the step queued. After a Hover this is the wait for the cascade's items to appear.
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
    // Both indexes are checked before use: level 1 has a panel only while a cascade is open.
    // Positions count separators, so they match the positions in the menu itself.
    if (screen.panels.size() <= level || screen.panels[level]->items.size() <= position) return false;
    events->push_back(Mouse(MenuEvent::Kind::MouseMove, Centre(screen.panels[level]->items[position].rect)));
    return true;
  };
}

// Gives the whole sequence at once as soon as a panel is open, so the menu must handle it with no
// new screen between the keys. In Down, Down, Right, Return, the Return already acts on the
// cascade that Right opened in the same batch.
Step Keys(std::vector<win::UINT> keys) {
  return [keys](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (screen.panels.empty()) return false;
    for (win::UINT key : keys) events->push_back(Key(key));
    return true;
  };
}

// Presses the button far outside the panels, which the menu has to take as a click elsewhere. It
// waits for an open panel first, so that there is something to close.
Step ClickAway() {
  return [](const MenuScreen& screen, std::vector<MenuEvent>* events) {
    if (screen.panels.empty()) return false;
    events->push_back(Mouse(MenuEvent::Kind::MouseDown, {-30000, -30000}));
    return true;
  };
}

// Dispatches until the queue is empty; the null window takes messages for any window. Dispatching
// a click on a title can run a whole menu loop inside this call, so the script has to be filled
// before pumping.
void Pump() {
  win::MSG message;
  while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&message);
}

// Fixture for menus driven by prepared MenuEvents. A test assigns steps and then calls
// TrackPopupMenu, which comes back only when the menu has closed, so the steps must be in place
// before the call. MenuInWindow builds on this fixture and swaps the input for real SDL events.
class MenuRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already set in the environment, so a run can still pick
    // another one. This has to come before SDL's video starts, as SDL reads the variable then.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    seen.clear();
    onInitMenuPopup = nullptr;
    imgui::SetMenuInput(std::make_unique<Script>(&steps));
    win::SetMessagePumpHook(nullptr);
    imgui::InstallMenuRenderer();
    // The class must exist before CreateWindowExA looks it up by name. It names Record as the
    // procedure, so the log can receive messages from the window's creation onwards.
    win::RegisterClassExA({0, Record, "menu-test"});
    window = win::CreateWindowExA(0, "menu-test", "menu", win::WS_CAPTION | win::WS_VISIBLE, 100, 120, 400, 300,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    // Positions count from 0 and include separators. File is 0 and View is 1 on the bar; inside
    // File, Open is 0, the separator 1 and Recent 2.
    file = win::GetSubMenu(bar, 0);
    recent = win::GetSubMenu(file, 2);
    view = win::GetSubMenu(bar, 1);
  }
  // Takes the window down first, then the bar if the fixture still holds it, and pumps what that
  // left in the queue. After that it removes the hook, presenters, painter and input, which are
  // settings of the whole process and would otherwise reach into the next test.
  void TearDown() override {
    // The checks let this run after a SetUp that stopped at a failed ASSERT, and after a test that
    // gave the bar to the window, which leaves the member null.
    if (win::IsWindow(window)) win::DestroyWindow(window);
    if (win::IsMenu(bar)) win::DestroyMenu(bar);
    Pump();
    win::SetMessagePumpHook(nullptr);
    win::SetPopupMenuPresenter(nullptr);
    win::SetMenuBarPresenter(nullptr);
    win::SetMenuBarHeight(0);
    win::SetWindowOverlayPainter(nullptr);
    imgui::ForgetHotTitles();
    imgui::SetMenuInput(nullptr);
    win::ResetMessageQueue();
    win::ShutdownWindowSystem();
  }
  // Ids of the logged WM_COMMAND messages in order, taken from the low word of wparam. The command
  // is logged when it is dispatched, so a test pumps before it reads this.
  std::vector<win::UINT> Commands() const {
    std::vector<win::UINT> commands;
    for (const Seen& entry : seen) {
      if (entry.message == win::WM_COMMAND) commands.push_back(win::LOWORD(entry.wparam));
    }
    return commands;
  }
  // Menus announced by WM_INITMENUPOPUP, in order and with repeats, so a menu opened twice is
  // listed twice.
  std::vector<win::HMENU> OpenedPopups() const {
    std::vector<win::HMENU> opened;
    for (const Seen& entry : seen) {
      if (entry.message == win::WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<win::HMENU>(entry.wparam));
    }
    return opened;
  }
  // Hands the bar to the window and clears the member, so that TearDown does not destroy the same
  // menu a second time. The handles file, recent and view stay usable while the window keeps the
  // menu. A failed ASSERT here leaves this method only, not the test that called it.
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
  // These are the first and last entries of the whole log, so none of the messages Record logs may
  // arrive before the menu loop starts or after it ends.
  EXPECT_EQ(seen.front().message, win::WM_ENTERMENULOOP);
  EXPECT_EQ(seen.back().message, win::WM_EXITMENULOOP);
}

// Without TPM_RETURNCMD the result is 1 for a choice made, not the id; the id comes as WM_COMMAND
// once the queue is pumped. The step finds the item by its laid-out rectangle, so the centred
// placement makes no difference to it.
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
      // The low word of lparam is the position of the opening item in its parent menu, and Recent
      // stands at 2 in File.
      EXPECT_EQ(win::LOWORD(static_cast<win::WPARAM>(entry.lparam)), 2);
    }
  }
}

// Clicking the greyed Quit must neither choose it nor close the menu, as the steps after it still
// need an open panel. The first run ends with Escape. The second also tries Quit's access key X
// and ends with a click outside.
TEST_F(MenuRenderer, GreyedItemsCannotBeChosenAndEscapeOrAClickElsewhereClosesWithNothing) {
  steps = {ClickItem(kQuit), Keys({win::VK_ESCAPE})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), 0u);
  steps = {ClickItem(kQuit), Keys({'X'}), ClickAway()};
  EXPECT_EQ(win::TrackPopupMenu(file, 0, 200, 200, window), 0u);
  Pump();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuRenderer, ItemsGreyedByTheWindowWhenTheirMenuOpensCannotBeChosen) {
  // Greys Open between the announcement of the menu and the click. The click then has no effect,
  // and Escape closes the menu with 0.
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
  // R opens Recent, Left closes it again, the second R opens it once more and 2 chooses the second
  // file.
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kSecondRecent);
  // The three presses go to Quit, Recent and Open. The greyed Quit is a stop of its own, though it
  // cannot be chosen, while the separator between Recent and Open is not.
  steps = {Keys({win::VK_UP, win::VK_UP, win::VK_UP, win::VK_RETURN})};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kOpen);
}

TEST_F(MenuRenderer, AWindowThatRemovesTheOpeningSubMenuDoesNotBreakTheMenu) {
  onInitMenuPopup = [this](win::HMENU menu) {
    // Deletes Recent while its own opening is being announced. DeleteMenu destroys the sub-menu as
    // well, so the handle dies in the middle of opening and the menu has to carry on with the File
    // panel, where Open can still be clicked.
    if (menu == recent) win::DeleteMenu(file, 2, win::MF_BYPOSITION);
  };
  steps = {Hover(0, 2), ClickItem(kOpen)};
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 200, 200, window), kOpen);
  // File began with four items, counting the separator, and lost Recent.
  EXPECT_EQ(win::GetMenuItemCount(file), 3);
}

// Reduces the log to the wanted messages, keeping arrival order and repeats, so a sequence can be
// compared without other logged messages in between. The order of the wanted list does not matter.
std::vector<win::UINT> Kinds(std::initializer_list<win::UINT> wanted) {
  std::vector<win::UINT> kinds;
  for (const Seen& entry : seen) {
    if (std::find(wanted.begin(), wanted.end(), entry.message) != wanted.end()) kinds.push_back(entry.message);
  }
  return kinds;
}

// ---- real SDL events ----------------------------------------------------------------------------

uint32_t IdOf(HWND window) { return SDL_GetWindowID(window->sdl); }

// Queues a mouse event for the left button. The point is in window coordinates, which start at the
// top of the bar and not at the client area. Event types other than SDL_MOUSEMOTION are filled in
// as button events.
void PushMouse(HWND window, Uint32 type, win::POINT at) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.windowID = IdOf(window);
    event.motion.x = at.x;
    event.motion.y = at.y;
  } else {
    event.button.windowID = IdOf(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
  }
  // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on an error, so only 1 will do.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The motion goes first so that the pointer is at the target before the press. Nothing is handled
// here: the events wait until the queue is read.
void PushClick(HWND window, win::POINT at) {
  PushMouse(window, SDL_MOUSEMOTION, at);
  PushMouse(window, SDL_MOUSEBUTTONDOWN, at);
  PushMouse(window, SDL_MOUSEBUTTONUP, at);
}

// Fills in the scancode and the key symbol the current layout gives for it. The modifier field
// stays 0 even for a key pressed while Alt is down; a held Alt is expressed by pushing its release
// later.
void PushKey(HWND window, SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = IdOf(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = SDL_GetKeyFromScancode(code);
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void PushPress(HWND window, SDL_Scancode code) {
  PushKey(window, code, true);
  PushKey(window, code, false);
}

// A step of the user while a menu is open: it puts its events in SDL's queue once what it needs
// is shown. The menu then reads them as on screen.
using SdlStep = std::function<bool(const MenuScreen&)>;

// Lets a step push SDL events and then has the real SDL input read them in the same Take, so the
// translation from SDL events to MenuEvents is part of what is tested. While steps remain, the
// events returned come from that input alone.
class SdlScript : public imgui::MenuInput {
 public:
  explicit SdlScript(std::deque<SdlStep>* steps) : steps_(steps), sdl_(imgui::MakeSdlMenuInput()) {}
  std::vector<MenuEvent> Take(const MenuScreen& screen) override {
    if (steps_->empty()) {
      // A script that ran out closes any open menu, so that no test can hang.
      MenuEvent cancel;
      cancel.kind = MenuEvent::Kind::Cancel;
      return {cancel};
    }
    if (steps_->front()(screen)) steps_->pop_front();
    return sdl_->Take(screen);
  }
  // Passed on so that the wrapped input learns of the end of tracking just as it would without the
  // script around it.
  void TrackingEnded() override { sdl_->TrackingEnded(); }

 private:
  std::deque<SdlStep>* steps_;
  std::unique_ptr<imgui::MenuInput> sdl_;
};

// Fixture whose user acts through SDL's event queue. A test pushes the click or key that opens the
// menu itself, fills user with what happens while the menu is open, and then pumps.
class MenuInWindow : public MenuRenderer {
 protected:
  void SetUp() override {
    MenuRenderer::SetUp();
    // Replaces the Script installed by the base class, so in these tests user is the list that is
    // played and steps is not read.
    imgui::SetMenuInput(std::make_unique<SdlScript>(&user));
  }
  // What the window's bar shows, in window coordinates.
  win::POINT TitleCentre(size_t title) {
    const imgui::MenuPanelLayout layout = imgui::BarLayoutOf(window);
    // EXPECT records a failure but goes on, so the size is checked again before indexing. A
    // missing title gives (0, 0).
    EXPECT_GT(layout.items.size(), title);
    return layout.items.size() > title ? Centre(layout.items[title].rect) : win::POINT{};
  }
  // Does for SDL what ClickItem does for MenuEvents. The item's rectangle needs no conversion, as
  // it is in window coordinates like SDL's mouse positions.
  SdlStep ClickOn(win::UINT id) {
    return [this, id](const MenuScreen& screen) {
      const imgui::MenuItemBox* item = FindItem(screen, id);
      if (!item) return false;
      PushClick(window, Centre(item->rect));
      return true;
    };
  }
  // Asks for tracking and not for an open panel, so the keys are also sent while the bar is active
  // with its drop-downs closed.
  SdlStep Press(std::vector<SDL_Scancode> keys) {
    return [this, keys](const MenuScreen& screen) {
      if (!screen.tracking) return false;
      for (SDL_Scancode key : keys) PushPress(window, key);
      return true;
    };
  }
  // Stops at the first logged command or after 20 passes, so a command that does not come fails
  // the test's own check instead of hanging it.
  void PumpUntilCommandOrIdle() {
    for (int pass = 0; pass < 20 && Commands().empty(); ++pass) Pump();
  }

  std::deque<SdlStep> user;
};

TEST_F(MenuInWindow, AttachingAMenuGivesTheBarAStripAboveTheClientAreaAsAWindowsMenuBarDoes) {
  const int bar_height = imgui::MenuPaintMetrics().bar_height;
  win::RECT client;
  ASSERT_TRUE(win::GetClientRect(window, &client));
  // Without a menu the client area is as high as the window, 300, although the window has
  // WS_CAPTION: the caption takes nothing from it here.
  EXPECT_EQ(client.bottom, 300);
  AttachBar();
  EXPECT_EQ(win::MenuBarHeight(window), bar_height);
  win::RECT whole;
  win::GetWindowRect(window, &whole);
  EXPECT_EQ(whole, (win::RECT{100, 120, 500, 420}));  // the window keeps its rectangle
  win::GetClientRect(window, &client);
  EXPECT_EQ(client, (win::RECT{0, 0, 400, 300 - bar_height}));
  ASSERT_FALSE(seen.empty());
  // The smaller client area is announced by WM_SIZE, with the new height in the high word of
  // lparam.
  EXPECT_EQ(seen.back().message, win::WM_SIZE);
  EXPECT_EQ(win::HIWORD(static_cast<win::WPARAM>(seen.back().lparam)), 300 - bar_height);
  win::POINT origin{0, 0};
  win::ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, 100);
  // Client row 0 lies right below the bar, so on the screen it is the window's top, 120, plus the
  // bar's height. The x coordinate is not affected.
  EXPECT_EQ(origin.y, 120 + bar_height);
  win::ScreenToClient(window, &origin);
  EXPECT_EQ(origin.y, 0);

  // Sized for its client area with the menu, the window grows by the bar.
  win::RECT wanted{0, 0, 400, 300};
  win::AdjustWindowRectEx(&wanted, win::WS_CAPTION, true, 0);
  EXPECT_EQ(wanted, (win::RECT{0, -bar_height, 400, 300}));
  // SWP_NOMOVE makes the two zero coordinates count for nothing. The height given is that of the
  // whole window, so the client area comes back to 300.
  win::SetWindowPos(window, win::InsertAfter::Top, 0, 0, 400, 300 + bar_height, win::SWP_NOMOVE | win::SWP_NOZORDER);
  win::GetClientRect(window, &client);
  EXPECT_EQ(client, (win::RECT{0, 0, 400, 300}));
  int sdl_width = 0;
  int sdl_height = 0;
  SDL_GetWindowSize(window->sdl, &sdl_width, &sdl_height);
  // SDL's window contains the bar, so its height is the full one and not the client height.
  EXPECT_EQ(sdl_height, 300 + bar_height);

  // Removing the menu leaves the window's size alone and gives the strip back to the client area.
  win::SetMenu(window, nullptr);
  win::GetClientRect(window, &client);
  EXPECT_EQ(client.bottom, 300 + bar_height);
  EXPECT_EQ(win::MenuBarHeight(window), 0);
}

TEST_F(MenuInWindow, ThePointerOverTheBarIsNotInTheClientAreaAndClientCoordinatesStartBelowIt) {
  AttachBar();
  const int bar_height = win::MenuBarHeight(window);
  // Events that making the window and attaching its bar left queued are not this test's input.
  Pump();
  seen.clear();
  // With the bar attached, window row bar_height + 7 is client row 7. The second point is on the
  // bar, and with the window at (100, 120) it is screen point (131, 124).
  PushMouse(window, SDL_MOUSEMOTION, {30, bar_height + 7});
  PushMouse(window, SDL_MOUSEMOTION, {31, 4});
  Pump();
  ASSERT_EQ(Kinds({win::WM_MOUSEMOVE, win::WM_NCMOUSEMOVE}),
            (std::vector<win::UINT>{win::WM_MOUSEMOVE, win::WM_NCMOUSEMOVE}));
  EXPECT_EQ(win::GET_X_LPARAM(seen[0].lparam), 30);
  EXPECT_EQ(win::GET_Y_LPARAM(seen[0].lparam), 7);
  // A non-client move carries the hit-test code in wparam; HTMENU says that the pointer is on the
  // menu bar.
  EXPECT_EQ(seen[1].wparam, win::HTMENU);
  EXPECT_EQ(win::GET_X_LPARAM(seen[1].lparam), 131);  // screen coordinates
  EXPECT_EQ(win::GET_Y_LPARAM(seen[1].lparam), 124);
  // Over a title, the title is highlighted.
  EXPECT_EQ(imgui::HotTitle(window), 0);
}

TEST_F(MenuInWindow, AClickOnATitleOpensItsDropDownAndTheItemClickedReachesTheWindow) {
  AttachBar();
  user = {ClickOn(kOpen)};
  PushClick(window, TitleCentre(0));
  PumpUntilCommandOrIdle();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kOpen});
  // The command arrives after WM_EXITMENULOOP, so the window acts on it when the menu is already
  // closed. WM_INITMENU for the bar comes before the message for its drop-down.
  EXPECT_EQ(Kinds({win::WM_ENTERMENULOOP, win::WM_INITMENU, win::WM_INITMENUPOPUP, win::WM_EXITMENULOOP,
                   win::WM_COMMAND}),
            (std::vector<win::UINT>{win::WM_ENTERMENULOOP, win::WM_INITMENU, win::WM_INITMENUPOPUP,
                                    win::WM_EXITMENULOOP, win::WM_COMMAND}));
  EXPECT_EQ(OpenedPopups(), std::vector<win::HMENU>{file});
  for (const Seen& entry : seen) {
    if (entry.message == win::WM_ENTERMENULOOP) {
      EXPECT_EQ(entry.wparam, 0u);  // not a pop-up menu
    }
  }
}

TEST_F(MenuInWindow, MovingToAnotherTitleSwitchesDropDownsAndEscapeClosesWithNothing) {
  AttachBar();
  user = {[this](const MenuScreen& screen) {
            if (screen.panels.empty()) return false;
            // While a drop-down is open, moving onto another title is enough to switch; no press
            // is sent.
            PushMouse(window, SDL_MOUSEMOTION, TitleCentre(1));
            return true;
          },
          ClickOn(kPng)};
  PushClick(window, TitleCentre(0));
  PumpUntilCommandOrIdle();
  EXPECT_EQ(Commands(), std::vector<win::UINT>{kPng});
  EXPECT_EQ(OpenedPopups(), (std::vector<win::HMENU>{file, view}));

  seen.clear();
  user = {Press({SDL_SCANCODE_ESCAPE})};
  PushClick(window, TitleCentre(1));
  // No command is expected, so there is nothing to stop early for and a fixed number of passes is
  // pumped.
  for (int pass = 0; pass < 5; ++pass) Pump();
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Kinds({win::WM_ENTERMENULOOP, win::WM_EXITMENULOOP}),
            (std::vector<win::UINT>{win::WM_ENTERMENULOOP, win::WM_EXITMENULOOP}));
}

TEST_F(MenuInWindow, AltOrF10PressedAloneEntersTheBarAndTheKeysChooseAnItem) {
  for (SDL_Scancode key : {SDL_SCANCODE_LALT, SDL_SCANCODE_F10}) {
    SCOPED_TRACE(SDL_GetScancodeName(key));
    // Both keys are tried on the same window. AttachBar clears the member, so calling it again in
    // the second round would pass a null menu.
    if (!win::GetMenu(window)) AttachBar();
    seen.clear();
    bool first_title_only = false;
    // The first title is highlighted with its drop-down closed; Down opens it on its first item.
    user = {[this, &first_title_only](const MenuScreen& screen) {
              if (!screen.tracking) return false;
              // Tracking is on while no panel is open and only the bar is shown. That is how
              // entering by key differs from a click on a title, which opens its drop-down at
              // once.
              first_title_only = screen.panels.empty() && screen.bars.size() == 1;
              PushPress(window, SDL_SCANCODE_DOWN);
              PushPress(window, SDL_SCANCODE_RETURN);
              return true;
            }};
    PushPress(window, key);
    PumpUntilCommandOrIdle();
    EXPECT_TRUE(first_title_only);
    EXPECT_EQ(Commands(), std::vector<win::UINT>{kOpen});
    EXPECT_EQ(OpenedPopups(), std::vector<win::HMENU>{file});
  }
}

TEST_F(MenuInWindow, AltWithAnAccessKeyOpensThatTitleAndAKeyBetweenAltsPressAndReleaseOpensNothing) {
  AttachBar();
  user = {Press({SDL_SCANCODE_ESCAPE})};
  // Alt stays down while V is pressed and released. V is the access key marked in the text of the
  // View title.
  PushKey(window, SDL_SCANCODE_LALT, true);
  PushPress(window, SDL_SCANCODE_V);
  PushKey(window, SDL_SCANCODE_LALT, false);
  for (int pass = 0; pass < 5; ++pass) Pump();
  EXPECT_EQ(OpenedPopups(), std::vector<win::HMENU>{view});
  EXPECT_TRUE(Commands().empty());
  // Releasing Alt after V must not enter the bar again, so exactly one pair of enter and exit is
  // wanted.
  EXPECT_EQ(Kinds({win::WM_ENTERMENULOOP, win::WM_EXITMENULOOP}),
            (std::vector<win::UINT>{win::WM_ENTERMENULOOP, win::WM_EXITMENULOOP}));

  // Alt held over another key (Alt+Left) is not the menu's.
  seen.clear();
  PushKey(window, SDL_SCANCODE_LALT, true);
  PushPress(window, SDL_SCANCODE_LEFT);
  PushKey(window, SDL_SCANCODE_LALT, false);
  for (int pass = 0; pass < 5; ++pass) Pump();
  EXPECT_TRUE(Kinds({win::WM_ENTERMENULOOP}).empty());
}

TEST_F(MenuInWindow, APopupMenuOpensAtThePointerInsideItsWindow) {
  win::RECT panel{};
  user = {[&panel](const MenuScreen& screen) {
            if (screen.panels.empty()) return false;
            // Copied, as the layout belongs to the menu and the test reads the rectangle after the
            // menu has closed.
            panel = screen.panels[0]->rect;
            return true;
          },
          ClickOn(kOpen)};
  // Screen point (230, 250) is (130, 130) in the window.
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 230, 250, window), kOpen);
  EXPECT_EQ(panel.left, 130);
  EXPECT_EQ(panel.top, 130);

  // Near the window's edge the menu moves inside the window.
  user = {[&panel](const MenuScreen& screen) {
            if (screen.panels.empty()) return false;
            panel = screen.panels[0]->rect;
            return true;
          },
          Press({SDL_SCANCODE_ESCAPE})};
  // Screen point (495, 415) is (395, 295) in the window, 5 pixels from its right and bottom edges,
  // so a panel starting there would not fit.
  EXPECT_EQ(win::TrackPopupMenu(file, win::TPM_RETURNCMD, 495, 415, window), 0u);
  EXPECT_LE(panel.right, 400);
  EXPECT_LE(panel.bottom, 300);
  EXPECT_GE(panel.left, 0);
  EXPECT_GE(panel.top, 0);
}

// The window's picture comes from a real device: its pixels under the bar stay the picture's.
class MenuOverPicture : public MenuInWindow {
 protected:
  // Replaces the base window by one made for OpenGL, attaches the bar, creates a device and
  // presents one picture that the tests compare with. The bar has to be attached before the device
  // is created, because the back buffer takes its size from the client area at that time.
  void SetUp() override {
    MenuInWindow::SetUp();
    // The offscreen driver gives a window's OpenGL surface the size and format it had when made.
    win::DestroyWindow(window);
    bar_height = imgui::MenuPaintMetrics().bar_height;
    // SDL applies these attributes to windows and contexts made after they are set, so they must
    // come before CreateWindowExA.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The extra height makes room for the bar, so that the client area is 400 by 300 once the menu
    // is attached.
    window = win::CreateWindowExA(0, "menu-test", "menu", win::WS_CAPTION | win::WS_VISIBLE, 100, 120, 400,
                                  300 + bar_height, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    AttachBar();
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d.put()), D3D_OK);
    // Zeroed, so the back buffer's width and height are 0. In windowed mode this asks for the size
    // of the window's client area, and the size chosen is written back into params for the checks
    // below.
    D3DPRESENT_PARAMETERS params{};
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                  nullptr, device.put()),
              D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 400u);
    EXPECT_EQ(params.BackBufferHeight, 300u);  // the client area, not the bar
    // A picture with a different colour in each quarter, so that a shift shows.
    const D3DCOLOR colours[4] = {D3DCOLOR_ARGB(255, 30, 60, 90), D3DCOLOR_ARGB(255, 200, 10, 10),
                                 D3DCOLOR_ARGB(255, 10, 200, 10), D3DCOLOR_ARGB(255, 10, 10, 200)};
    for (int i = 0; i < 4; ++i) {
      // The remainder of i picks the column and the quotient the row: i = 3 gives the quarter from
      // (200, 150) to (400, 300).
      const D3DRECT quarter{(i % 2) * 200, (i / 2) * 150, (i % 2) * 200 + 200, (i / 2) * 150 + 150};
      ASSERT_EQ(device->Clear(1, &quarter, D3DCLEAR_TARGET, colours[i], 1.0f, 0), D3D_OK);
    }
    ASSERT_EQ(device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  }
  // Releases the device and then the Direct3D object before the base class destroys the window the
  // device draws to.
  void TearDown() override {
    device.reset();
    d3d.reset();
    MenuInWindow::TearDown();
  }
  // The picture's colour at a client pixel.
  static uint32_t PictureAt(int x, int y) {
    // The colours of SetUp in the same order, with red in the low byte as PixelAt packs them.
    // D3DCOLOR_ARGB(255, 30, 60, 90) has the channels 0x1E, 0x3C and 0x5A and so reads 0x5A3C1E.
    static const uint32_t colours[4] = {0x5A3C1E, 0x0A0AC8, 0x0AC80A, 0xC80A0A};  // as RGBA bytes read
    // Numbers the quarters as SetUp does: client pixel (250, 160) gives 1 + 2 = 3.
    return colours[(x >= 200 ? 1 : 0) + (y >= 150 ? 2 : 0)];
  }
  // Takes rows from the top, four bytes per pixel and no padding between rows. Alpha is left out,
  // so only colours are compared. The caller must keep x and y inside the snapshot, as nothing is
  // checked here.
  static uint32_t PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return rgba[at] | rgba[at + 1] << 8 | rgba[at + 2] << 16;
  }

  ComPtr<IDirect3D9Ex> d3d;
  ComPtr<IDirect3DDevice9Ex> device;
  int bar_height = 0;
};

TEST_F(MenuOverPicture, TheBarIsDrawnInsideTheWindowAndThePictureBelowItIsUnchanged) {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(imgui::SnapshotWindow(window, &rgba, &width, &height));
  ASSERT_EQ(width, 400);
  ASSERT_EQ(height, 300 + bar_height);
  size_t dark = 0;
  size_t light = 0;
  for (int y = 0; y < bar_height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = PixelAt(rgba, width, x, y);
      // A pixel counts as dark when all three channels are below 96, so the paler pixels at the
      // edges of letters are not counted.
      if ((pixel & 0xFF) < 96 && (pixel >> 8 & 0xFF) < 96 && (pixel >> 16 & 0xFF) < 96) ++dark;
      if (pixel == 0xFFFFFF) ++light;
    }
  }
  EXPECT_GT(dark, 20u);                                           // the titles' text
  EXPECT_GT(light, static_cast<size_t>(width * bar_height / 2));  // the bar's background
  size_t wrong = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < width; ++x) {
      // Client row y is row y + bar_height of the snapshot. A picture that was shifted or scaled
      // would show wrong colours along the borders between the quarters.
      if (PixelAt(rgba, width, x, y + bar_height) != PictureAt(x, y)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(MenuOverPicture, AnOpenDropDownCoversOnlyItsOwnRectangleOfThePicture) {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  win::RECT panel{};
  user = {[&](const MenuScreen& screen) {
            if (screen.panels.empty()) return false;
            panel = screen.panels[0]->rect;
            // The snapshot has to be taken inside the step, as the drop-down is open only while
            // the menu loop runs. The Escape pushed next ends that loop.
            EXPECT_TRUE(imgui::SnapshotWindow(window, &rgba, &width, &height));
            PushPress(window, SDL_SCANCODE_ESCAPE);
            return true;
          }};
  PushClick(window, TitleCentre(0));
  for (int pass = 0; pass < 5; ++pass) Pump();
  ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  EXPECT_EQ(panel.top, bar_height);  // right below its title
  size_t covered = 0;
  size_t wrong = 0;
  for (int y = bar_height; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The panel and the loop use window coordinates with right and bottom exclusive, while
      // PictureAt wants client coordinates, hence y - bar_height on the next line.
      const bool inside = x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
      const bool picture = PixelAt(rgba, width, x, y) == PictureAt(x, y - bar_height);
      // A panel pixel may happen to have the picture's colour, so inside the panel it is enough
      // that more than half differ. Outside it a single differing pixel fails the test.
      if (inside && !picture) ++covered;
      if (!inside && !picture) ++wrong;
    }
  }
  EXPECT_GT(covered, static_cast<size_t>((panel.right - panel.left) * (panel.bottom - panel.top) / 2));
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(Commands(), std::vector<win::UINT>{});
}

}  // namespace

namespace {

// Columns of an item's rectangle that hold dark (text) pixels, left to right.
std::vector<int> InkColumns(const std::vector<uint8_t>& rgba, int width, const win::RECT& rect, int left, int right) {
  // The bounds and the results are offsets from the item's left edge, so items can be compared
  // with each other. The range excludes right. One dark pixel is enough for a column, hence the
  // break.
  std::vector<int> columns;
  for (int x = rect.left + left; x < rect.left + right; ++x) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      if (rgba[at] < 128 && rgba[at + 1] < 128 && rgba[at + 2] < 128) {
        columns.push_back(x - rect.left);
        break;
      }
    }
  }
  return columns;
}

TEST_F(MenuOverPicture, TheDefaultItemIsBoldAndTheCloseBitmapFillsItsCheckColumn) {
  constexpr win::UINT kPlain = 400;
  constexpr win::UINT kBold = 401;
  constexpr win::UINT kClose = 402;
  // The bar already belongs to the window, but its File menu can still be changed through the
  // handle; the new items follow Quit.
  ASSERT_TRUE(win::AppendMenuA(file, win::MF_STRING, kPlain, "セーブ項目 &1"));
  // Has the same text as the plain item, so a difference in ink between the two comes from the
  // default state.
  ASSERT_TRUE(win::AppendMenuA(file, win::MF_STRING | win::MF_DEFAULT, kBold, "セーブ項目 &1"));
  ASSERT_TRUE(win::AppendMenuA(file, win::MF_STRING, kClose, "終了(&X)"));
  win::MenuItemInfo close;
  close.mask = win::MIIM_BITMAP;
  close.bitmap = win::MenuItemBitmap::kPopupClose;
  // The false says that kClose is a command id and not a position.
  ASSERT_TRUE(win::SetMenuItemInfoA(file, kClose, false, close));

  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  std::map<win::UINT, win::RECT> rects;
  user = {[&](const MenuScreen& screen) {
            if (screen.panels.empty()) return false;
            for (win::UINT id : {kPlain, kBold, kClose}) {
              // An item that is not on the screen is left out of the map, which the check for
              // three entries below then reports.
              if (const imgui::MenuItemBox* item = FindItem(screen, id)) rects[id] = item->rect;
            }
            EXPECT_TRUE(imgui::SnapshotWindow(window, &rgba, &width, &height));
            PushPress(window, SDL_SCANCODE_ESCAPE);
            return true;
          }};
  PushClick(window, TitleCentre(0));
  for (int pass = 0; pass < 5; ++pass) Pump();
  ASSERT_EQ(rects.size(), 3u);
  ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const imgui::MenuMetrics& metrics = imgui::MenuPaintMetrics();
  const int item_width = rects[kPlain].right - rects[kPlain].left;

  // Starts right of the check column, so that a mark or bitmap in it does not count as text.
  const std::vector<int> plain = InkColumns(rgba, width, rects[kPlain], metrics.check_column, item_width);
  const std::vector<int> bold = InkColumns(rgba, width, rects[kBold], metrics.check_column, item_width);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(bold.empty());
  EXPECT_EQ(bold.front(), plain.front()) << "bold text starts where the plain one does";
  EXPECT_EQ(bold.back(), plain.back() + metrics.bold_offset) << "and is struck again one pixel right";
  EXPECT_GT(bold.size(), plain.size());

  // An item without a bitmap leaves the check column empty, so the ink found there for kClose
  // comes from its bitmap.
  EXPECT_TRUE(InkColumns(rgba, width, rects[kPlain], 0, metrics.check_column).empty());
  EXPECT_GE(InkColumns(rgba, width, rects[kClose], 0, metrics.check_column).size(), 6u) << "the cross";
  EXPECT_EQ(Commands(), std::vector<win::UINT>{});
}

// The menu font holds the characters the menus measured and is built again when a text brings
// new ones: the bar drawn after such a rebuild, from a new font texture, is the same picture, and
// its titles keep their widths.
TEST_F(MenuOverPicture, ABarDrawnAfterANewTextRebuiltTheMenuFontShowsTheSamePixels) {
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
  int width = 0;
  int height = 0;
  const imgui::MenuTextMeasure measure = imgui::MenuMeasure();
  // From C++20 on, u8 literals are made of char8_t and do not convert to std::string. The cast
  // passes their UTF-8 bytes on unchanged.
  const auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  // Measured before the new text comes in, to be compared with the width afterwards.
  const int title = measure(utf8(u8"ファイル"));
  ASSERT_TRUE(imgui::SnapshotWindow(window, &before, &width, &height));
  // Characters no other menu of this program shows, and more of them than the bar has.
  const int added = measure(utf8(u8"薔薇の鬱蒼と茂る庭園、鷲と鴎と鸚鵡の檻 ÀÉÎÕÜ"));
  // The shorter text is the beginning of the longer one, so the characters after it must add
  // width.
  EXPECT_GT(added, measure(utf8(u8"薔薇の鬱蒼と茂る庭園")));
  EXPECT_EQ(measure(utf8(u8"ファイル")), title);
  ASSERT_TRUE(imgui::SnapshotWindow(window, &after, &width, &height));
  ASSERT_EQ(after.size(), before.size());
  size_t differing = 0;
  // Compares each byte, alpha included; the sizes were found equal just above, so the index is
  // valid for both.
  for (size_t at = 0; at < before.size(); ++at) differing += before[at] != after[at] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
}

}  // namespace
