// The launcher's settings page: the mode order, the resolution texts, the window-size list
// against the desktop, several monitors, the stored values a choice writes and that a page
// built again shows, the game-pad switches and the page reset.
#include "app/settings_dialog/display_settings_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "app/settings/present_settings.h"
#include "app/settings/settings.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/win/message_box.h"
#include "tests/support/saved_variables.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::win;

// Adapters with fixed desktops and mode lists.
class FakeDirect3D : public IDirect3D9Ex {
 public:
  // The modes may mix pixel formats; each query picks out the format it asks for.
  struct Adapter {
    D3DDISPLAYMODE desktop;
    std::vector<D3DDISPLAYMODE> modes;
  };
  explicit FakeDirect3D(std::vector<Adapter> adapters) : adapters_(std::move(adapters)) {}

  uint32_t GetAdapterCount() override { return static_cast<uint32_t>(adapters_.size()); }
  // Adapter names are not available here, so the page has to manage without them.
  HRESULT GetAdapterIdentifier(uint32_t, uint32_t, D3DADAPTER_IDENTIFIER9*) override { return E_FAIL; }
  // Counts only the modes of the given format. EnumAdapterModes indexes the same filtered list, so
  // every index below this count is valid for that format.
  uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override {
    return static_cast<uint32_t>(Modes(adapter, format).size());
  }
  HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* mode) override {
    const auto modes = Modes(adapter, format);
    // Also covers an unknown adapter, whose list is empty.
    if (index >= modes.size()) return D3DERR_NOTAVAILABLE;
    *mode = modes[index];
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override {
    if (adapter >= adapters_.size()) return D3DERR_NOTAVAILABLE;
    *mode = adapters_[adapter].desktop;
    return D3D_OK;
  }
  HRESULT CheckDeviceType(uint32_t, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, int32_t) override { return D3D_OK; }
  // Everything but the device type and one Caps3 flag is zero, so a capability that the page
  // begins to depend on has to be added here.
  HRESULT GetDeviceCaps(uint32_t, D3DDEVTYPE type, D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    caps->DeviceType = type;
    caps->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    return D3D_OK;
  }
  HRESULT CheckDeviceFormat(uint32_t, D3DDEVTYPE, D3DFORMAT, uint32_t, D3DRESOURCETYPE,
                            D3DFORMAT) override {
    return D3D_OK;
  }
  // No device can be created: the page must work from mode lists and settings alone.
  HRESULT CreateDeviceEx(uint32_t, D3DDEVTYPE, HWND, uint32_t, D3DPRESENT_PARAMETERS*, D3DDISPLAYMODEEX*,
                         IDirect3DDevice9Ex**) override {
    return D3DERR_NOTAVAILABLE;
  }

 private:
  // The one place that filters by format, shared by the count and the enumeration so that the two
  // cannot disagree. An unknown adapter has no modes.
  std::vector<D3DDISPLAYMODE> Modes(uint32_t adapter, D3DFORMAT format) {
    std::vector<D3DDISPLAYMODE> result;
    if (adapter >= adapters_.size()) return result;
    for (const D3DDISPLAYMODE& mode : adapters_[adapter].modes) {
      if (mode.Format == format) result.push_back(mode);
    }
    return result;
  }
  std::vector<Adapter> adapters_;
};

// A 32-bit mode, at 60 Hz unless told otherwise. A mode in another format is written out in full.
D3DDISPLAYMODE Mode(uint32_t width, uint32_t height, uint32_t refresh = 60) {
  return {width, height, refresh, D3DFMT_X8R8G8B8};
}

INT_PTR HostProc(Dialog*, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

int Stored(const char* name) {
  // A value that no test stores, so a missing setting is not mistaken for 0 or 1.
  int value = -12345;
  ReadSettingDword(kMainSettingsKey, name, &value);
  return value;
}

// Runs the real page inside the real launcher layout, with fake adapters and a private settings
// folder. A test names its adapters, stores the settings it wants and only then calls OpenPage,
// because the page takes its state from both while it is being built.
class DisplaySettingsPageTest : public ::testing::Test {
 protected:
  // Both savers are built with the fixture, before SetUp changes anything, and destroyed after
  // TearDown, so the old values return even when a test fails halfway.
  const test_support::SavedEnvironment saved_environment;
  // Lists every setting variable that SetUp assigns. One added there belongs here too, or its
  // value leaks into later tests.
  const test_support::SavedVariables saved_settings{
      &Fullscreen, &Vsync, &HWCursor, &ShaderEnable, &WheelEnable, &MipMap, &ScreenWidth, &ScreenHeight,
      &RefreshRate, &DisplayAdapter, &DrawMode, &DepthFormat, &FieldReduce, &CharReduce, &ConnectNetwork,
      &AutoUpdate};

  void SetUp() override {
    // Settings are kept below this folder, so each test starts with an empty store and the user's
    // own settings are not touched.
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    Fullscreen = 0;
    Vsync = HWCursor = ShaderEnable = WheelEnable = MipMap = 1;
    ScreenWidth = 1280;
    ScreenHeight = 720;
    RefreshRate = DisplayAdapter = DrawMode = DepthFormat = FieldReduce = CharReduce = 0;
    ConnectNetwork = AutoUpdate = 1;
    ResetPresentParameters();
    // The handler reads `answer` when a box is asked for, not now, so a test can change its reply
    // between two messages.
    SetMessageBoxHandler([this](HWND, const std::string&, const std::string&, UINT) { return answer; });
  }
  void TearDown() override {
    // The page sits on a control of the host and goes with it. This comes first, while the
    // application object still exists.
    if (host) DestroyWindow(host);
    // `app` is freed with the fixture, so the global must not go on pointing at it. An application
    // that someone else installed is left alone.
    if (g_D3DApplication == app.get()) g_D3DApplication = nullptr;
    // The handler captured this fixture and must not outlive it.
    SetMessageBoxHandler(nullptr);
    SetDisplayPageUpdateRunner(nullptr);
  }

  // May be called again within a test. The assignment to `app` frees the earlier application, so
  // the global pointer is set to the new one before the function returns.
  void UseAdapters(std::vector<FakeDirect3D::Adapter> adapters) {
    app = std::make_unique<D3DApplication>();
    app->d3d = ComPtr<IDirect3D9Ex>::Adopt(new FakeDirect3D(std::move(adapters)));
    g_D3DApplication = app.get();
  }
  // A second call stands for starting the launcher again: the old window goes, and the new page
  // has to find its state in the stored settings.
  void OpenPage() {
    if (host) DestroyWindow(host);
    host = CreateDialogParamA(kLauncherDialogLayout, nullptr, &HostProc, 0);
    ASSERT_NE(host, nullptr);
    page = CreateDialogOnControl(kLauncherSettingsPageLayout, GetDlgItem(host, 1270), &LauncherSettingsPageProc, 0);
    ASSERT_NE(page, nullptr);
  }
  std::vector<std::string> Items(int id) {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // The reported length leaves out the terminating zero that CB_GETLBTEXT writes, so there is
      // room for one character more, cut off again below.
      std::string text(static_cast<size_t>(SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, i, 0)) + 1, '\0');
      SendDlgItemMessageA(page, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      text.resize(text.size() - 1);
      items.push_back(text);
    }
    return items;
  }
  std::string SelectedItem(int id) {
    const LRESULT index = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    // A negative index means that nothing is selected.
    return index < 0 ? "" : Items(id)[static_cast<size_t>(index)];
  }
  void Click(int id) {
    // The box is switched before the command is sent, as an automatic check box does on a real
    // click, because the page reads the new state while handling the command.
    CheckDlgButton(page, id, IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessage(page, WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
  void Choose(int id, int index) {
    // Setting the selection in code sends no notification, so the message that a user's choice
    // would cause follows by hand.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
  }

  test_support::TempFolder home;
  std::unique_ptr<D3DApplication> app;
  Dialog* host = nullptr;
  Dialog* page = nullptr;
  int answer = IDYES;
};

// Holds the edge cases the lists have to handle: a size below 800 x 600, one equal to the desktop,
// one size at two refresh rates, and 1280 x 720 a second time in 16 bits.
const FakeDirect3D::Adapter kWideMonitor = {
    Mode(1920, 1080),
    {Mode(640, 480), Mode(800, 600), Mode(1024, 768), Mode(1280, 720), Mode(1280, 1024), Mode(1366, 768),
     Mode(1600, 900), Mode(1920, 1080, 60), Mode(1920, 1080, 144), {1280, 720, 60, D3DFMT_R5G6B5}}};

TEST(CompareDisplayModesTest, IsAStrictWeakOrderThatRunsFromLowToHighQuality) {
  // Pairs where neither is within the other's size (1280 x 1024 against 1366 x 768) broke the
  // "no wider and no taller first" order; every pair must now compare consistently.
  const std::vector<DisplayModeEntry> modes = {
      {1280, 1024, 60, D3DFMT_X8R8G8B8, 0}, {1366, 768, 60, D3DFMT_X8R8G8B8, 0}, {1280, 720, 60, D3DFMT_X8R8G8B8, 0},
      {1280, 720, 75, D3DFMT_X8R8G8B8, 0},  {1280, 720, 60, D3DFMT_X8R8G8B8, 1}, {1920, 1080, 60, D3DFMT_X8R8G8B8, 0},
      {1280, 800, 60, D3DFMT_X8R8G8B8, 0},  {1440, 720, 60, D3DFMT_X8R8G8B8, 0}, {1920, 1080, 60, D3DFMT_R5G6B5, 0},
      {800, 600, 60, D3DFMT_X8R8G8B8, 0},
  };
  // Tries all 1000 triples of the ten modes. std::sort has undefined behaviour if the comparison
  // is not a strict weak order, so no mode may precede itself, no pair may precede each other, and
  // both "before" and "equal" must carry over from a to b to c.
  for (const auto& a : modes) {
    EXPECT_FALSE(CompareDisplayModes(a, a));
    for (const auto& b : modes) {
      if (CompareDisplayModes(a, b)) {
        EXPECT_FALSE(CompareDisplayModes(b, a));
      }
      for (const auto& c : modes) {
        // Two modes are equal when neither comes before the other.
        const bool ab = !CompareDisplayModes(a, b) && !CompareDisplayModes(b, a);
        const bool bc = !CompareDisplayModes(b, c) && !CompareDisplayModes(c, b);
        if (ab && bc) {
          EXPECT_TRUE(!CompareDisplayModes(a, c) && !CompareDisplayModes(c, a));
        }
        if (CompareDisplayModes(a, b) && CompareDisplayModes(b, c)) {
          EXPECT_TRUE(CompareDisplayModes(a, c));
        }
      }
    }
  }
  // Equal rank: the smaller size first, then refresh, then adapter; 16-bit before 32-bit.
  EXPECT_TRUE(CompareDisplayModes(modes[2], modes[6]));   // 1280x720 before 1280x800
  EXPECT_TRUE(CompareDisplayModes(modes[2], modes[7]));   // 1280x720 before 1440x720
  EXPECT_TRUE(CompareDisplayModes(modes[2], modes[3]));   // 60 Hz before 75 Hz
  EXPECT_TRUE(CompareDisplayModes(modes[2], modes[4]));   // adapter 0 before 1
  // The format outweighs the size: 1920 x 1080 in 16 bits still comes before 800 x 600 in 32 bits.
  EXPECT_TRUE(CompareDisplayModes(modes[8], modes[9]));   // R5G6B5 first
  EXPECT_TRUE(CompareDisplayModes(modes[9], modes[5]));   // rank
}

TEST(DisplayModeItemTextTest, ShowsSizeRefreshAdapterAndAspectRemarks) {
  // The window texts depend on this global list: with 1280 x 720 as its only entry, the 1024 x 768
  // window below gets the remark that full screen is not possible.
  fullscreenModeList = {{1280, 720, 60, D3DFMT_X8R8G8B8, 0}};
  struct Case {
    DisplayModeEntry mode;
    bool windowed;
    bool several;
    const char* text;
  };
  // The remarks compare the shape with 16:9, about 1.778. 1920 x 1200 is 1.6 and counts as tall,
  // 2560 x 1080 is 2.37 and counts as wide, while 1366 x 768 is 1.779, close enough for no remark.
  // Sizes are padded to four places.
  const Case cases[] = {
      {{1920, 1200, 60, D3DFMT_X8R8G8B8, 0}, false, false, "1920 x 1200 60Hz（標準より縦に長い）"},
      {{2560, 1080, 60, D3DFMT_X8R8G8B8, 0}, false, false, "2560 x 1080 60Hz（標準より横に長い）"},
      {{1366, 768, 60, D3DFMT_X8R8G8B8, 0}, false, false, "1366 x  768 60Hz"},
      {{1920, 1080, 144, D3DFMT_X8R8G8B8, 1}, false, true, "#2  1920 x 1080 144Hz"},
      {{1280, 720, 0, D3DFMT_X8R8G8B8, 0}, true, false, "1280 x  720"},
      {{1024, 768, 0, D3DFMT_X8R8G8B8, 0}, true, false, "1024 x  768（フルスクリーン不可）（標準より縦に長い）"},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayModeItemText(c.mode, c.windowed, c.several), c.text);
  fullscreenModeList.clear();
}

TEST_F(DisplaySettingsPageTest, SmallDesktopOffers800x600AndPullsTheSizeDown) {
  UseAdapters({{Mode(1024, 768), {Mode(800, 600), Mode(1024, 768)}}});
  // The size goes into the store and not only into the variables, since the page reads it from
  // there. 1280 is wider than this desktop, so it cannot stay.
  WriteSettingDword(1280, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(720, kMainSettingsKey, "ScreenHeight");
  OpenPage();
  EXPECT_EQ(ScreenWidth, 800);
  EXPECT_EQ(ScreenHeight, 600);
  EXPECT_DOUBLE_EQ(screenAspect, 4.0 / 3.0);
  // The desktop size itself is never a window size.
  for (const DisplayModeEntry& mode : shownModeList) EXPECT_FALSE(mode.Width == 1024 && mode.Height == 768);
  EXPECT_EQ(SelectedItem(1274), " 800 x  600（標準より縦に長い）");
}

TEST_F(DisplaySettingsPageTest, WindowListHoldsSmallerModesAnd1280x720) {
  UseAdapters({kWideMonitor});
  OpenPage();
  // 640 x 480 is too small and 1920 x 1080 fills the desktop, so both are missing. The two 1280 x
  // 720 modes make one entry, and windows show no refresh rate.
  EXPECT_EQ(Items(1274), (std::vector<std::string>{" 800 x  600（標準より縦に長い）", "1024 x  768（標準より縦に長い）",
                                                    "1280 x  720", "1280 x 1024（標準より縦に長い）",
                                                    "1366 x  768", "1600 x  900"}));
  EXPECT_EQ(SelectedItem(1274), "1280 x  720");
  // Building the page is enough to fill the present parameters; nothing has been chosen yet.
  EXPECT_EQ(presentParameters.BackBufferWidth, 1280u);
  EXPECT_FALSE(DisplayModeListEmpty());
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1282)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1296)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1273)));
}

TEST_F(DisplaySettingsPageTest, SeveralMonitorsNameTheAdapterAndSplitTheBestButton) {
  // The second desktop is 1280 x 1024, so of its two modes only the first fits.
  UseAdapters({kWideMonitor, {Mode(1280, 1024), {Mode(1280, 1024, 75), Mode(1920, 1080)}}});
  WriteSettingDword(1, kMainSettingsKey, "Fullscreen");
  OpenPage();
  const auto items = Items(1274);
  // The second monitor's 1920 x 1080 exceeds its own screen and is left out.
  EXPECT_EQ(std::count(items.begin(), items.end(), "#2  1280 x 1024 75Hz（標準より縦に長い）"), 1);
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const std::string& s) { return s.starts_with("#2  1920"); }), 0);
  // The button type is a number in the low style bits, not a flag of its own, so the bits are
  // masked out and compared as a whole.
  EXPECT_EQ(GetControlStyle(GetDlgItem(page, 1276)) & BS_TYPEMASK, BS_SPLITBUTTON);
  EXPECT_EQ(bestAdapter, 0u);

  // With one monitor left, the same stored settings must give entries without the "#" prefix and a
  // plain button.
  UseAdapters({kWideMonitor});
  OpenPage();
  EXPECT_EQ(Items(1274).front(), " 800 x  600 60Hz（標準より縦に長い）");
  EXPECT_NE(GetControlStyle(GetDlgItem(page, 1276)) & BS_TYPEMASK, BS_SPLITBUTTON);
}

TEST_F(DisplaySettingsPageTest, MissingFullscreenModeTakesTheNearestLargerOneWithoutStoring) {
  UseAdapters({kWideMonitor});
  WriteSettingDword(1, kMainSettingsKey, "Fullscreen");
  WriteSettingDword(1500, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(850, kMainSettingsKey, "ScreenHeight");
  OpenPage();
  // No mode is 1500 x 850; 1600 x 900 is the smallest that is at least as large both ways.
  EXPECT_EQ(ScreenWidth, 1600);
  EXPECT_EQ(ScreenHeight, 900);
  // The substitute is used but not written, so the stored wish is still there if that mode becomes
  // available.
  EXPECT_EQ(Stored("ScreenWidth"), 1500);
  EXPECT_EQ(SelectedItem(1274), "1600 x  900 60Hz");
}

TEST_F(DisplaySettingsPageTest, ChosenResolutionIsStoredAndShownByTheNextPage) {
  UseAdapters({kWideMonitor});
  WriteSettingDword(1, kMainSettingsKey, "Fullscreen");
  OpenPage();
  const auto items = Items(1274);
  // The entry is looked up by its text, so the test does not rest on its place in the list.
  const auto it = std::find(items.begin(), items.end(), "1920 x 1080 144Hz");
  ASSERT_NE(it, items.end());
  Choose(1274, static_cast<int>(it - items.begin()));
  EXPECT_EQ(Stored("ScreenWidth"), 1920);
  EXPECT_EQ(Stored("ScreenHeight"), 1080);
  EXPECT_EQ(Stored("RefreshRate"), 144);
  EXPECT_EQ(Stored("DisplayAdapter"), 0);
  // Moves the variables away from the choice, so the next page can show 1920 x 1080 only by
  // reading it from the store.
  ScreenWidth = 1280;
  ScreenHeight = 720;
  OpenPage();
  EXPECT_EQ(SelectedItem(1274), "1920 x 1080 144Hz");
  EXPECT_EQ(presentParameters.FullScreen_RefreshRateInHz, 144u);
}

TEST_F(DisplaySettingsPageTest, LeavingFullScreenAtDesktopSizeResetsTheSize) {
  UseAdapters({kWideMonitor});
  WriteSettingDword(1, kMainSettingsKey, "Fullscreen");
  WriteSettingDword(1920, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(1080, kMainSettingsKey, "ScreenHeight");
  OpenPage();
  // Turns full screen off. A window may not have the desktop's full 1920 x 1080, so the stored
  // size is deleted and the default 1280 x 720 takes over.
  Click(1272);
  EXPECT_EQ(Stored("Fullscreen"), 0);
  EXPECT_FALSE(SettingExists(kMainSettingsKey, "ScreenWidth"));
  EXPECT_EQ(ScreenWidth, 1280);
  EXPECT_EQ(SelectedItem(1274), "1280 x  720");
}

TEST_F(DisplaySettingsPageTest, CheckboxGroupStoresEveryBox) {
  UseAdapters({kWideMonitor});
  OpenPage();
  Click(1278);
  EXPECT_EQ(Stored("Vsync"), 0);
  // Only box 1278 was clicked, yet the values of the other boxes in the group are written as well.
  EXPECT_EQ(Stored("ShaderEnable"), 1);
  EXPECT_EQ(Stored("EvrMode2"), 1);  // its hidden box starts checked
  // Switching Vsync off takes effect in the present parameters at once, without a new page.
  EXPECT_EQ(presentParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  OpenPage();
  EXPECT_EQ(IsDlgButtonChecked(page, 1278), BST_UNCHECKED);
}

TEST_F(DisplaySettingsPageTest, PadSwitchesDriveTheTwoLists) {
  UseAdapters({kWideMonitor});
  OpenPage();
  EXPECT_EQ(SelectedItem(1349), "自動");
  EXPECT_EQ(SendDlgItemMessageA(page, 1343, CB_GETCOUNT, 0, 0), 0);
  Click(1283);
  EXPECT_EQ(Stored("PadEnable"), 0);
  // With the pad switched off, neither list can be used, though both stay on the page.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1349)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1343)));
  Click(1283);
  EXPECT_EQ(Stored("PadEnable"), 1);
  // "自動" as the choice stores nothing new and keeps the device list empty.
  Choose(1349, 0);
  EXPECT_FALSE(SettingExists(kMainSettingsKey, "PadState"));
  EXPECT_EQ(SendDlgItemMessageA(page, 1343, CB_GETCOUNT, 0, 0), 0);
  // "選ぶ" lists the four controller ports and asks for a choice.
  Choose(1349, 1);
  EXPECT_EQ(Stored("PadState"), 1);
  const auto pads = Items(1343);
  // Four ports and the prompt that is selected below; connected devices may add more entries.
  ASSERT_GE(pads.size(), 5u);
  EXPECT_EQ(pads[0], "XInput: Port 1　");
  EXPECT_EQ(SelectedItem(1343), "選択してください");
  Choose(1343, 2);
  uint32_t port = 0;
  uint32_t size = 0;
  // The choice is stored as the port number counted from 0 in four bytes: entry 2 is stored as 2
  // and shown as "Port 3".
  ASSERT_TRUE(ReadSettingBinary(kMainSettingsKey, "PadIdentity", &port, sizeof port, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(port, 2u);
  // Builds the list again from the store, so the selection below comes from the saved port and not
  // from the click.
  RefreshPadList(page);
  EXPECT_EQ(SelectedItem(1343), "XInput: Port 3　");
}

TEST_F(DisplaySettingsPageTest, PageResetDeletesDisplayValuesAndStoresTheDefaults) {
  UseAdapters({kWideMonitor});
  // Zeros, so that a value the reset missed would still be found in the store.
  for (const char* name : {"Fullscreen", "Vsync", "MipMap", "PadEnable"}) WriteSettingDword(0, kMainSettingsKey, name);
  WriteSettingDword(1600, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(0, kMainSettingsKey, "ConnectNetwork");
  OpenPage();
  // Answering no to the question must leave every stored value as it was.
  answer = IDNO;
  SendMessage(page, WM_COMMAND, 1295, 0);
  EXPECT_EQ(Stored("Vsync"), 0);
  answer = IDYES;
  SendMessage(page, WM_COMMAND, 1295, 0);
  for (const char* name : {"Fullscreen", "Vsync", "MipMap", "ScreenWidth", "PadEnable", "HWCursor"}) {
    // These are deleted, not overwritten, so the program's defaults apply. The values checked next
    // are stored explicitly instead.
    EXPECT_FALSE(SettingExists(kMainSettingsKey, name)) << name;
  }
  for (const char* name : {"DrawMode", "DepthFormat", "FieldReduce", "CharReduce"}) EXPECT_EQ(Stored(name), 0) << name;
  EXPECT_EQ(Stored("ConnectNetwork"), 1);
  EXPECT_EQ(Stored("AutoUpdate"), 1);
  // The open page shows the defaults straight away; it is not built again.
  EXPECT_EQ(IsDlgButtonChecked(page, 1278), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 1283), BST_CHECKED);
  EXPECT_EQ(SelectedItem(1274), "1280 x  720");
}

TEST_F(DisplaySettingsPageTest, NetworkBoxGatesTheUpdateBoxAndUpdateEndsTheLauncher) {
  UseAdapters({kWideMonitor});
  // The runner has no captures and so needs a static counter, set to 0 again in case the test is
  // repeated in one process.
  static int runs = 0;
  runs = 0;
  SetDisplayPageUpdateRunner([](HWND) {
    ++runs;
    return true;
  });
  OpenPage();
  Click(1287);
  EXPECT_EQ(Stored("ConnectNetwork"), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1288)));
  // The network has to be back on first, since the update box is disabled without it.
  Click(1287);
  Click(1288);  // off
  // Clearing the update box must not start a check; only setting it does.
  EXPECT_EQ(runs, 0);
  Click(1288);  // on again with the network on: the check runs
  EXPECT_EQ(runs, 1);
  INT_PTR result = 0;
  // The runner returned true, so the page ends the launcher around it with result 2. The window
  // itself remains until TearDown destroys it.
  EXPECT_TRUE(IsDialogEnded(host, &result));
  EXPECT_EQ(result, 2);
}

TEST_F(DisplaySettingsPageTest, NoAdapterShowsTheNoModeText) {
  // UseAdapters was not called, so the page has no adapters to ask. It must still open, with a
  // single line of text in place of the modes.
  OpenPage();
  EXPECT_TRUE(DisplayModeListEmpty());
  EXPECT_EQ(Items(1274), std::vector<std::string>{"対応している解像度がありません。"});
}

}  // namespace
