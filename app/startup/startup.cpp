#include "app/startup/startup.h"
#include "app/window/content_rect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup/device_services.h"
#include "app/startup/display_opening.h"
#include "app/settings_dialog/display_settings_page.h"
#include "app/settings_dialog/information_page.h"
#include "app/settings_dialog/message_settings_page.h"
#include "app/settings_dialog/other_settings_page.h"
#include "app/settings_dialog/sound_settings_page.h"
#include "app/settings_dialog/system_info_page.h"
#include "app/settings_dialog/voice_settings_page.h"
#include "app/dialogs/emergency_dialog.h"
#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/dialogs/launcher_dialog.h"
#include "app/system/machine_report.h"
#include "app/window/main_window.h"
#include "app/window/menu_data.h"
#include "app/settings/pad_settings.h"
#include "app/settings/present_settings.h"
#include "app/disguise/screen_disguise.h"
#include "app/settings/settings.h"
#include "app/system/single_instance.h"
#include "app/startup/frame_wiring.h"
#include "app/startup/scene_wiring.h"
#include "app/startup/script_process_wiring.h"
#include "app/startup/script_start.h"
#include "app/startup/startup_services.h"
#include "app/startup/startup_watchdog.h"
#include "app/network/update_check.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "battle/main/turn_logic.h"
#include "battle_records/bt_config.h"
#include "app/overlay/cursor.h"
#include "app/overlay/cursor_glide.h"
#include "device/sound/volume_duck.h"
#include "device/text/balloon.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/library_arms.h"
#include "interface/aura/library_aura_emitters.h"
#include "interface/effect/library_smoke_links.h"
#include "menu2/callback_menu.h"
#include "menu2/callback_menu_links.h"
#include "menu2/widgets.h"
#include "model/skinning/skinning_pool.h"
#include "save/import_source.h"
#include "device/text/message_font.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/d3d_shutdown_hook.h"
#include "device/sound/direct_sound.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_volume.h"
#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "device/input/input_startup.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/imgui/dialog_renderer.h"
#include "platform/imgui/menu_renderer.h"
#include "platform/win/end_session.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "script/choices/choice_services.h"
#include "script/message_window/page_commands.h"
#include "script/scenario_reset.h"
#include "script/records/choice_record.h"
#include "script/scenario_state.h"
#include "script/stand_touches.h"
#include "script/scene_layer_links.h"
#include "script/system_flags.h"
#include "script/title/title_links.h"
#include "script/voice/speaker_voice_state.h"
#include "script/voice/voice_player.h"
#include "vlib/files/file_layer.h"
#include "app/startup/message_window_wiring.h"
#include "vlib/links_record.h"
#include "vlib/log.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/safe_save.h"

namespace win = platform::win;

uint8_t d3d9on12Available = 0;
uint8_t resetCallbackAdded = 0;

namespace {

// Far longer than a start-up takes on a busy machine; only a stuck one reaches it.
constexpr uint32_t kStartupBoundMs = 60000;

constexpr const char* kConsentCaption = "確認";
constexpr const char* kConsentText =
    "起動時にインターネットで最新の情報を受け取ることが出来ます。\r\n"
    "インターネットに接続するように設定しますか？";
constexpr const char* kDeviceErrorCaption = "エラー";
constexpr const char* kDeviceErrorText =
    "Direct3Dの初期化に失敗しました。ビデオカードのドライバを更新するか、\r\n"
    "起動設定を変えてもだめな場合は動作基準を満たしていない可能性があります。";

// An unclean end of the previous run shows the emergency dialog; false when it was cancelled.
bool PassCrashCheck(StartupWatchdog& watchdog) {
  int safetyQuit = 0;
  if (!ReadSettingDword(kMainSettingsKey, "SafetyQuit", &safetyQuit) || safetyQuit == 0) return true;
  int safetyPause = 0;
  if (ReadSettingDword(kMainSettingsKey, "SafetyPause", &safetyPause) && safetyPause != 0) {
    PauseInactive = 1;
    WriteSettingDword(1, kMainSettingsKey, "PauseInactive");
  }
  return WhileAskingUser(watchdog, [] { return ShowEmergencyDialog(); }) != win::IDCANCEL;
}

void EmptyLogFile() { SaveFile(GetLogFilePath(), StandardWriter(nullptr, 0), true); }

void MountGameArchives() {
  std::wstring pattern;
  platform::codepage::to_wide(GetResourcePathA(0, "*.pak"), platform::codepage::kAnsi, pattern);
  MountArchives(pattern.c_str());
}

// Asks once whether the game may go online; false when an update was started and the
// program must end.
bool NetworkConsentAndUpdateCheck(StartupWatchdog& watchdog) {
  if (!ConnectNetworkStored) {
    int answer = WhileAskingUser(watchdog, [] {
      return win::MessageBoxA(nullptr, kConsentText, kConsentCaption, win::MB_YESNO | win::MB_ICONINFORMATION);
    });
    ConnectNetwork = answer == win::IDYES ? 1 : 0;
    ConnectNetworkStored = WriteSettingDword(ConnectNetwork, kMainSettingsKey, "ConnectNetwork");
  }
  if (!AutoUpdateStored) {
    AutoUpdate = ConnectNetwork;
    AutoUpdateStored = WriteSettingDword(AutoUpdate, kMainSettingsKey, "AutoUpdate");
  }
  // The check has its own time limits and its dialogs ask the user.
  if (ConnectNetwork && AutoUpdate) return !WhileAskingUser(watchdog, [] { return RunUpdate(nullptr); });
  return true;
}

bool CreateDevice() {
  LogPrintf("\r\n[Direct3D]");
  D3DApp::CheckDevice(presentAdapter, static_cast<D3DDEVTYPE>(DevType));
  ReadPresentSettings();  // the capabilities may force full screen or another format
  presentParameters.hDeviceWindow = mainWindow;
  HRESULT result = D3DApp::SetDevice(&presentParameters, static_cast<D3DDEVTYPE>(DevType), presentAdapter, mainWindow);
  if (FAILED(result)) {
    win::MessageBoxA(mainWindow, kDeviceErrorText, kDeviceErrorCaption, win::MB_OK | win::MB_ICONERROR);
    return false;
  }
  if (!(g_D3DApplication->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) MipMap = 0;
  D3D_DispInfo();
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ComputeContentRect(static_cast<int>(g_D3DApplication->present.BackBufferWidth),
                     static_cast<int>(g_D3DApplication->present.BackBufferHeight));
  windowInitialised = 1;
  return true;
}

// The sound engine reads the effective volumes and the voice switches through these.
void LinkSoundSettings() {
  velkor::sound::volume_settings_t links;
  links.sound_level = [] { return EffectiveSoundVolume; };
  links.voice_level = [] { return EffectiveVoiceVolume; };
  links.music_level = [] { return EffectiveMusicVolume; };
  // The settings' own requests and the battle's ducking lower the same two groups.
  links.music_factor = [] {
    return std::min(GetMusicReductionFactor(), velkor::sound::duck_factor(velkor::sound::duck_group_t::music));
  };
  links.other_factor = [] {
    return std::min(GetOtherReductionFactor(), velkor::sound::duck_factor(velkor::sound::duck_group_t::others));
  };
  links.voice_power = [] { return VoicePower != 0; };
  links.voice_power_gain = [] { return VoiceBoostFactor; };
  links.voice_volume = [](const char* name, int speaker_flag) { return GetVoiceVolume(name, speaker_flag != 0); };
  velkor::sound::set_volume_settings(std::move(links));
}

// The scenario's text and voice services read the reader's settings through these.
void LinkScenarioSettings() {
  scenario_settings_links_t links;
  links.text_speed = [] { return TextSpeed; };
  links.pause_inactive = [] { return PauseInactive != 0; };
  links.msg_skip_unseen = [] { return MsgSkipUnseen != 0; };
  links.back_level = [] { return EffectiveBackVolume; };
  links.back_mute = [] { return BackMute != 0; };
  links.main_window_active = [] { return windowActive != 0; };
  links.font_height = [] { return baseFontHeight; };
  links.skip_key_pushed = [] {
    const uint32_t key = GetCustomKey(6);
    return key != 0 && velkor::inputter::key_pushed(key);
  };
  links.skip_pad_held = [] { return PadButtonDown(2); };
  links.bound_key = [](int binding) { return GetCustomKey(binding); };
  SetScenarioSettingsLinks(std::move(links));
  LinkLayerCommandsToSkipFlag();
  LinkSceneLayerServices(CanUsePixelShader2, [] { return LimitDifferenceCG != 0; });
  BindSettingFlag(kAdvEffectEnableFlag, &AdvEffectEnable);
  BindSettingFlag(kMovieSkipFlag, &MovieSkip);
  BindSettingFlag(kMsgSkipLowCancelFlag, &MsgSkipLowCancel);
  LinkMessageWindow();
}

// Standing pictures answer touches only while no menu of any kind is open.
void LinkStandTouches() {
  stand_touch_links_t links = InputObjectStandTouchLinks();
  links.menu_open = [] {
    if (!CMenu::AllClosed() || Services().menus->toplevel_menu_count() > 0) return true;
    std::lock_guard<std::recursive_mutex> lock(menu2::WidgetsLock());
    return menu2::CWidgets::GetInstance().Size() != 0;
  };
  SetStandTouchLinks(std::move(links));
}

// The title and the staff roll read the balloon delay, the wheel switch, the fast-forward key,
// the cursor glide and the dialog mode of the shell.
void LinkTitleServices() {
  title_links_t links;
  links.balloon_time = [] { return BalloonTime; };
  links.wheel_enabled = [] { return WheelEnable != 0; };
  links.fast_forward_key = [] { return GetCustomKey(6); };
  links.cancel_cursor_glide = [] { StopCursorGlide(); };
  links.dialog_mode = [] { return dialogBoxDepth > 0; };
  SetTitleLinks(std::move(links));
}

// The drawing objects read the content scale, mipmapping, the shader switch and the texture
// filters through these, the balloons the content rectangle and the base text height.
void LinkGraphicSettings() {
  velkor::graphic::settings_links_t links;
  links.content_scale = [] { return contentScale; };
  links.mipmap = [] { return MipMap != 0; };
  links.shader_use = &ShaderEnable;
  links.texture_filter_min = [] { return TextureFilterMin; };
  links.texture_filter_mag = [] { return TextureFilterMag; };
  velkor::graphic::set_settings_links(std::move(links));

  BalloonShellLinks balloons;
  balloons.content_rect = [] { return contentRect; };
  balloons.base_font_height = [] { return baseFontHeight; };
  balloons.default_message_font = [] { return DefaultMessageFont; };
  SetBalloonShellLinks(balloons);

  menu2::SMenuShellLinks menus;
  menus.balloon_enable = [] { return BalloonEnable; };
  menus.balloon_time = [] { return BalloonTime; };
  menus.wheel_enable = [] { return WheelEnable; };
  menus.screen_limits = [] { return contentRect; };
  menus.set_cursor_type = [](int type) { SetCursorType(type); };
  menus.set_glide_target = [](int x, int y) {
    cursorGlide.targetX = x;
    cursorGlide.targetY = y;
  };
  menus.restart_glide = [] {
    cursorGlide.lastX = -1.0;
    cursorGlide.lastY = -1.0;
    cursorGlide.deviations = 0;
  };
  menus.cursor_auto_move = [] { return CursorAutoMove; };
  menus.glide_target_x = [] { return cursorGlide.targetX; };
  menus.main_window = [] { return mainWindow; };
  menus.warp_pointer = menu2::PlatformWarpPointer;
  menus.mouse_position = menu2::PlatformMousePosition;
  menu2::SetMenuShellLinks(menus);
}

// The launcher's tabs and the pages of the in-game settings dialog.
void InstallSettingsPages() {
  InstallLauncherInformationPage();
  InstallLauncherSettingsPage();
  InstallSoundSettingsPage();
  InstallMessageSettingsPage();
  InstallVoiceSettingsPage();
  InstallOtherSettingsPage();
  InstallSystemInfoPage();
}

void StartInputDevices() {
  StartInput(mainWindow, ReadInputSystemValues(), ReadPadIdentity());
}

// Runs frames whenever the queue is empty; while paused it waits for messages and runs a
// frame only after input arrives.
void RunMessagePump() {
  win::HACCEL accelerators = LoadAcceleratorResource(kMainAcceleratorResource);
  win::MSG message{};
  while (true) {
    bool runFrame = false;
    if (!paused && !win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE)) {
      runFrame = true;
    } else {
      if (win::GetMessage(&message, nullptr, 0, 0) <= 0) return;
      if (!accelerators || !win::TranslateAccelerator(message.hwnd, accelerators, &message)) {
        win::TranslateMessage(&message);
        win::DispatchMessage(&message);
      }
      runFrame = DIApplication::Instance() && DIApplication::TakeInputArrived();
    }
    if (runFrame) RunFrameNow(true);
  }
}

void ShutDown() {
  // A disguise still current goes with the main window: it saves its memo and gives the sound
  // back while the music player and the device are still there.
  TakeCurrentDisguise().reset();
  // The music player belongs to the main window and goes with it, before everything else.
  DestroyMusicPlayer();
  startup_service::ResetScenarioState();
  StopScenarioScripts();
  SaveLastVoiceNames();
  FlushChoiceRecord();
  programClosing = 1;
  startup_service::ReleaseCursor();
  startup_service::DestroyAllFonts();
  if (resetCallbackAdded) {
    startup_service::RemoveGlyphCacheResetCallback();
    resetCallbackAdded = 0;
  }
  startup_service::StopTextRasteriser();
  DIApplication::Terminate();
  if (g_D3DApplication) {
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
  }
  DestroyDirectSound();
  ReleaseSingleInstance();
}

enum class StartResult { Running, TearDown, NoWindow, Cancelled };

// A service nobody installed would leave its commands doing nothing: the start-up names it and
// ends instead.
bool ServicesInstalled(const char* kind, const std::vector<std::string>& missing) {
  for (const std::string& name : missing)
    LogPrintf("Start-up ended: the %s service \"%s\" was never installed.", kind, name.c_str());
  return missing.empty();
}

// Every service from the log to the main window, under the watch.
StartResult StartServicesToMainWindow(StartupWatchdog& watchdog) {
  watchdog.step("log and archives");
  EmptyLogFile();
  MountGameArchives();
  watchdog.step("display");
  std::string noDisplay;
  const bool displayOpened = OpenDisplay(&noDisplay);
  watchdog.step("machine report");
  GetDefaultScreenSize(&ScreenWidth, &ScreenHeight);
  GetMachineInfo();
  WriteLogHeader();
  // Without a display no question can be asked and no window shown: say so and end, rather
  // than store answers nobody gave and wait for a launcher nobody sees.
  if (!displayOpened) {
    LogPrintf("Start-up ended: %s", noDisplay.c_str());
    return StartResult::NoWindow;
  }

  watchdog.step("Direct3D");
  // The models' skinning workers stop, and their objects go, with the device.
  SetD3DShutdownHook(&ShutdownModelObjects);
  if (!CreateDirect3D(ReadD3D9On12Setting(d3d9on12Available))) return StartResult::TearDown;
  watchdog.step("settings and fonts");
  ReadStartupSettings();
  ReadDisplaySettings();
  InitDefaultMessageFont();
  startup_service::LoadCursorSet();
  watchdog.step("network consent and update check");
  if (!NetworkConsentAndUpdateCheck(watchdog)) return StartResult::TearDown;
  platform::imgui::InstallDialogRenderer();
  platform::imgui::InstallMenuRenderer();
  InstallSettingsPages();
  watchdog.step("launcher");
  if (WhileAskingUser(watchdog, [] { return ShowLauncherDialog(); }) == win::IDCANCEL || win::EndSessionRequested()) {
    return StartResult::TearDown;
  }
  watchdog.step("message font");
  InitImageCacheBudget(GetTotalPhysicalMemory());
  SetImageCacheEnabled(EnableImageCache != 0);
  baseFontHeight = ComputeBaseFontHeight(ScreenWidth, ScreenHeight);
  // The message layers' fonts read the font height through the scenario's settings links.
  LinkScenarioSettings();
  startup_service::LoadMessageFont();

  WriteSettingDword(1, kMainSettingsKey, "SafetyQuit");
  InstallDeviceServices();
  LinkFrameServices();
  InstallScreenDisguise();
  if (!ServicesInstalled("window", MissingWindowServices())) return StartResult::TearDown;
  ResetPresentParameters();
  ReadPresentSettings();
  watchdog.step("main window");
  if (!CreateMainWindow()) return StartResult::NoWindow;
  ApplyWindowMode(presentParameters.Windowed ? 0 : 1);
  RestoreWindowPosition();
  return StartResult::Running;
}

// Every service from the main window to the first script; false when the start-up ends early.
bool StartServicesFromMainWindow() {
  LogPrintf("\r\n[DirectSound]");
  LinkSoundSettings();
  LinkStandTouches();
  LinkChoiceServices();
  LinkScriptProcess();
  LinkTitleServices();
  LinkGraphicSettings();
  LinkSceneServices();
  if (!ServicesInstalled("battle turn", velkor::battle::missing_turn_logic())) return false;
  DirectSound::Initialize();
  CreateMusicPlayer();
  if (!CreateDevice()) return false;
  StartInputDevices();
  if (!startup_service::StartTextRasteriser() || !g_D3DApplication || !g_D3DApplication->device) return false;
  if (!resetCallbackAdded) {
    startup_service::RegisterGlyphCacheResetCallback();
    resetCallbackAdded = 1;
  }
  startup_service::LoadMenuFrame();
  SetCursorType(0);
  ApplyTextureFilters(TextureFilterMin, TextureFilterMag, 0);
  if (!presentParameters.Windowed) PlaceOnAdapterMonitor();
  if (g_D3DApplication) {
    startup_service::RegisterLayerResetCallback();
    startup_service::RemoveTemporarySaveFiles();
    // Read before the first script, as a new game's reset reads it: a configuration that does
    // not match the program is in the log before anything uses it.
    velkor::battle::config().ensure_loaded();
    startup_service::ResetScriptVariables(true);
  }
  ReadVoiceSettings();
  ReadSpeakerVoiceStates();
  SetLastVoiceOfSpeakerSource(&GetLastVoiceOfSpeaker);
  // Once per process: a second start-up in the same process finds the arms in place.
  static const bool effectArmsRegistered = efEffect::RegisterEffectLibraryArms(efEffect::EffectArms());
  if (!effectArmsRegistered) return false;
  velkor::Interface::install_library_aura_emitters();
  velkor::Interface::install_library_smoke_links();
  StartScenarioScripts();
  running = 1;
  return true;
}

// Everything up to the message pump. A cancelled emergency dialog ends the program before
// anything has started, so nothing is torn down.
StartResult StartUp() {
  win::InstallEndSessionSignals();
  d3d9on12Available = platform::gfx::FindDirect3DCreate9On12Ex() != nullptr;
  InitResourceTables(L"Ostrelan\\marrowen_1", velkor::save::FindLatestSave("").c_str());
  // A second copy ends quietly before it can touch the running copy's log or settings.
  if (!AcquireSingleInstance()) return StartResult::Cancelled;
  StartResult result;
  {
    StartupWatchdog watchdog(kStartupBoundMs, [](const char* step, uint32_t bound_ms) { GiveUpStartup(step, bound_ms); });
    watchdog.step("stale save files and crash check");
    RemoveStaleSaveTemporariesInUserFolders();  // left by a copy killed while it saved
    if (!PassCrashCheck(watchdog)) return StartResult::Cancelled;
    result = StartServicesToMainWindow(watchdog);
  }
  if (result != StartResult::Running) return result;
  return StartServicesFromMainWindow() ? StartResult::Running : StartResult::TearDown;
}

}  // namespace

void WriteLogHeader() {
  const FixedFileVersion* version = GetExeFileVersion();
  uint32_t productMS = version ? version->productVersionMS : 0;
  uint32_t productLS = version ? version->productVersionLS : 0;
  int letterCode = static_cast<int>(productLS >> 16);
  char letter = letterCode == 0 ? ' ' : static_cast<char>(0x60 + letterCode);
  LogPrintf("Product:         %s%s%s Ver.%d.%02d%c%s", GetFileDescription(), "", "",
            static_cast<int>(productMS >> 16), static_cast<int>(productMS & 0xFFFF), letter, "");
  LogPrintf("Locale:          %s", "ja-JP");
  int offset = 0;
  if (platform::clock::LocalOffsetMinutes(&offset)) {
    platform::clock::CalendarTime t = platform::clock::LocalTime();
    LogPrintf("Time:            %04d-%02d-%02dT%02d:%02d:%02d%+03d:%02d", t.year, t.month, t.day, t.hour,
              t.minute, t.second, offset / 60, std::abs(offset) % 60);
  } else {
    platform::clock::CalendarTime t = platform::clock::UtcTime();
    LogPrintf("Time:            %04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
              t.second);
  }
  LogPrintfW(L"ExecutePath:     %ls", GetModulePathW());
  LogPrintfW(L"WritePath:       %ls", GetResourcePathW(0, L""));
  LogPrintfW(L"LogPath:         %ls", GetLogFilePath());
}

int GameMain() {
  // Stand-ins of the links records say so in the log while the game runs.
  links_record::SetLogUninstalledCalls(true);
  struct QuietAfterwards {
    ~QuietAfterwards() { links_record::SetLogUninstalledCalls(false); }
  } quiet_afterwards;
  StartResult result = StartUp();
  if (result == StartResult::Cancelled) return 0;
  if (result == StartResult::Running) {
    RunMessagePump();
    // Only a normal end clears the marker: after any failure the next start shows the
    // emergency dialog.
    WriteSettingDword(0, kMainSettingsKey, "SafetyQuit");
  }
  ShutDown();
  return result == StartResult::NoWindow ? 1 : 0;
}
