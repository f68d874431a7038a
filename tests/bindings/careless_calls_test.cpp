// A script writer's mistakes cost one error line and nothing else: every binding called with too
// few arguments, wrong types, surplus arguments, NaN, infinities and huge numbers answers within a
// second, with its argument error or an ordinary answer; the music volume, the capture scale,
// the companion level limit, the numbered variables, the drop tables' difficulty and the initial
// enemies' count each take what a careless script gives them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "bindings/binding_table.h"
#include "bindings/named_bindings.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_in_progress.h"
#include "save/save_engine.h"
#include "save/slot_cache.h"
#include "script/choices/choice_replay.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "data/sections/game_variables.h"
#include "device/graphics/application/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_volume.h"
#include "device/sprite/scenario_layer.h"
#include "device/sprite/scenario_layer_list.h"
#include "device/sprite/scene_layers.h"
#include "lua/script_variables.h"
#include "menu2/callback_menu.h"
#include "platform/sound/audio_output.h"
#include "platform/win/window_object.h"
#include "save/menus/save_load_flows.h"
#include "script/choices/select_menu.h"
#include "tests/bindings/battle_binding_test.h"
#include "tests/bindings/sample_first_floor.h"

namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Now() { return Seconds(CLOCK_MONOTONIC); }

// One parameter as the argument check names it.
enum class Kind { number, string, boolean };

struct Signature {
  std::vector<Kind> parameters;
  bool checked = true;  // false: the binding reads its arguments with Lua's own lenient accessors
};

// Two bindings keep optional arguments, because the sample's own scripts call them shorter:
// `_wait("", 1.0)` leaves out the label flag, `_backvoice` passes fewer than ten pairs.
const std::map<std::string, size_t> kShortestCalls = {{"_wait", 2}, {"_backvoice", 3}};

const char* ProbeValue(Kind kind) {
  switch (kind) {
    case Kind::number:
      return "0";
    case Kind::string:
      return "''";
    case Kind::boolean:
      return "false";
  }
  return "nil";
}

std::string Call(const std::string& name, const std::vector<std::string>& arguments) {
  std::string call = name + "(";
  for (size_t i = 0; i < arguments.size(); ++i) call += (i ? ", " : "") + arguments[i];
  return call + ")";
}

std::string ArgumentError(const std::string& name, size_t position, const char* given, const char* expected) {
  return "test:1: error in function '" + name + "'.\n     argument #" + std::to_string(position) + " is '" + given +
         "'; '" + expected + "' expected.\n";
}

const char* KindName(Kind kind) {
  return kind == Kind::number ? "number" : kind == Kind::string ? "string" : "boolean";
}

// Calls every checked binding carelessly through a script runner, timing each call.
class CarelessCaller {
 public:
  explicit CarelessCaller(std::function<std::string(const std::string&)> run) : run_(std::move(run)) {}

  // Runs a chunk; a call that worked a second or more fails the test. The work is the thread's
  // processor time, which a loaded machine does not stretch; a call that waits instead of working
  // is caught by the wall clock, ten times as patient.
  std::string TimedRun(const std::string& chunk, double limit = 1.0) {
    const double start = Now();
    const double work = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const std::string error = run_(chunk);
    EXPECT_LT(Seconds(CLOCK_THREAD_CPUTIME_ID) - work, limit) << chunk;
    EXPECT_LT(Now() - start, 10 * limit) << chunk;
    return error;
  }

  // The parameters of a checked binding, read from its own argument errors: a table after the
  // known parameters fails every parameter's test, and after the last one the surplus test, so
  // the probe never runs the binding.
  Signature Probe(const std::string& name) {
    Signature signature;
    std::vector<std::string> arguments;
    for (size_t position = 1; position <= 30; ++position) {
      std::vector<std::string> probe = arguments;
      probe.push_back("{}");
      const std::string error = TimedRun(Call(name, probe));
      if (error == ArgumentError(name, position, "table", "[no object]")) return signature;
      bool found = false;
      for (Kind kind : {Kind::number, Kind::string, Kind::boolean}) {
        if (error == ArgumentError(name, position, "table", KindName(kind))) {
          signature.parameters.push_back(kind);
          arguments.push_back(ProbeValue(kind));
          found = true;
        }
      }
      if (!found) {
        signature.checked = false;
        return signature;
      }
    }
    ADD_FAILURE() << name << " takes more than 30 arguments";
    return signature;
  }

  // Every number argument `number`, every string `text`, every boolean true.
  static std::vector<std::string> Filled(const Signature& signature, const std::string& number,
                                         const std::string& text) {
    std::vector<std::string> arguments;
    for (Kind kind : signature.parameters)
      arguments.push_back(kind == Kind::number ? number : kind == Kind::string ? text : "true");
    return arguments;
  }

  // Too few, surplus and mistyped arguments raise the argument error naming the binding; hostile
  // numbers and texts give an ordinary answer. Each within a second.
  void CallCarelessly(const std::string& name) {
    SCOPED_TRACE(name);
    const Signature signature = Probe(name);
    ASSERT_TRUE(signature.checked) << "no argument check of the common kind";
    const size_t count = signature.parameters.size();
    const auto shortest = kShortestCalls.find(name);
    const size_t required = shortest != kShortestCalls.end() ? shortest->second : count;
    if (required > 0) {
      std::vector<std::string> arguments = Filled(signature, "1", "'a'");
      arguments.resize(required - 1);
      const char* expected = KindName(signature.parameters[required - 1]);
      EXPECT_EQ(TimedRun(Call(name, arguments)), ArgumentError(name, required, "[no object]", expected));
      arguments.push_back("print");
      EXPECT_EQ(TimedRun(Call(name, arguments)), ArgumentError(name, required, "function", expected));
    }
    std::vector<std::string> surplus = Filled(signature, "1", "'a'");
    surplus.push_back("nil");
    EXPECT_EQ(TimedRun(Call(name, surplus)), ArgumentError(name, count + 1, "nil", "[no object]"));

    static const char* const kNumbers[] = {"0/0", "1/0", "-1/0", "1e300", "-1e300", "2^31", "-2^31 - 1",
                                           "2^53", "-1", "-0.5", "3.9"};
    // A huge enemy count fills every free cell of the floor, one new enemy each: about a third of
    // a second under the sanitizers. Each later call then tries every cell of the full floor.
    const double limit = name == "_BTL_AddInitialEnemy" ? 2.0 : 1.0;
    for (const char* number : kNumbers)
      EXPECT_EQ(TimedRun(Call(name, Filled(signature, number, "''")), limit), "");
    EXPECT_EQ(TimedRun(Call(name, Filled(signature, "2^31", "'%s%s%n*\\0x'")), limit), "");
    EXPECT_EQ(TimedRun(Call(name, Filled(signature, "-1", "string.rep('x', 5000)")), limit), "");
    CloseWhatTheCallsOpened();
  }

  // The save, load and system menus and the choice menus that a call opened, as a player would
  // close them, so that the next binding starts on the plain scenario.
  static void CloseWhatTheCallsOpened() {
    velkor::save::CloseAllToplevelMenus();
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    for (CMenu* menu : menus) delete menu;
    ResetChoiceMenus();
  }

  static std::vector<std::string> CheckedNames() {
    std::vector<std::string> names;
    size_t count = 0;
    const script_binding_t* table = ScriptBindingTable(&count);
    for (size_t i = 0; i < count; ++i)
      if (table[i].kind == script_binding_t::FUNCTION && table[i].body != nullptr) names.push_back(table[i].name);
    return names;
  }

 private:
  std::function<std::string(const std::string&)> run_;
};

class CarelessCalls : public binding_test::BattleBindingTest {
 protected:
  // Every binding ran, so the scenario's state goes back to a new program's.
  void TearDown() override {
    CarelessCaller::CloseWhatTheCallsOpened();
    velkor::save::ResetSaveEngine();
    velkor::save::save_slot_info_table() = velkor::save::SaveSlotInfoTable{};
    velkor::save::RefreshSlotInfoCache(true);
    velkor::data::set_game_in_progress(false);
    ChoiceRecord.clear();
    ChoiceReplayIndex = 0;
    g_FastForward = FastForwardState{};
    g_SaveSnapshot = SaveSnapshotState{};
    g_ScenarioModes = ScenarioModes{};
    g_SavePoint = SavePointState{};
    g_PageWait = PageWaitState{};
    ResetSystemFlagsToStart();
    SceneLayerList().clear();
    ClearScriptVars();
    velkor::battle::reset_game_mode_state();
    BattleBindingTest::TearDown();
    ResetGameData();
  }
  std::string TimedRun(const std::string& chunk) { return caller_.TimedRun(chunk); }

  CarelessCaller caller_{[this](const std::string& chunk) { return Run(chunk); }};
};

TEST_F(CarelessCalls, EveryBindingAnswersCarelessArgumentsWithItsErrorOrAnAnswerWithinASecond) {
  for (const std::string& name : CarelessCaller::CheckedNames()) {
    caller_.CallCarelessly(name);
  }
}

TEST_F(CarelessCalls, TheBattleAndCampFamilyRefusesOnlyWithLuasOwnErrors) {
  // Every surplus argument is dropped; a table where a number is read is Lua's argument error.
  for (const named_binding_t& binding : NamedBindings()) {
    SCOPED_TRACE(binding.name);
    const std::string name = binding.name;
    if (name == "_DAT_Camp" || name == "BTL_AddInitialStopSp") continue;  // opens the camp; reads a table
    for (const char* arguments : {"", "0/0", "1/0, -1/0", "1e300, 2^31, -2^31 - 1", "nil, nil, nil"}) {
      EXPECT_EQ(TimedRun(name + "(" + arguments + ")"), "") << arguments;
    }
    for (const char* arguments : {"'x', 'y'", "{}, {}", "print"}) {
      const std::string error = TimedRun(name + "(" + arguments + ")");
      EXPECT_TRUE(error.empty() || error.rfind("test:1: bad argument #1 to '" + name + "'", 0) == 0) << error;
    }
  }
  for (const char* call : {"BTL_AddInitialStopSp({})", "BTL_AddInitialStopSp({0/0, {1/0, 2^31}})",
                           "BTL_AddInitialStopSp({1, {0/0, 1/0}, {2^31, -1/0}, {-2^31 - 1, 1e300}, 5, {}})"})
    EXPECT_EQ(TimedRun(call), "") << call;
}

TEST_F(CarelessCalls, BindingsWithoutOptionalArgumentsRefuseAMissingOne) {
  ExpectArgumentErrors({
      {"_stopsound()", "error in function '_stopsound'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_request_snapshot_for_save()",
       "error in function '_request_snapshot_for_save'.\n     argument #1 is '[no object]'; 'boolean' expected.\n"},
      {"_snapshot_for_save()",
       "error in function '_snapshot_for_save'.\n     argument #1 is '[no object]'; 'boolean' expected.\n"},
      {"_InitVar()", "error in function '_InitVar'.\n     argument #1 is '[no object]'; 'boolean' expected.\n"},
      {"_SaveMenu()", "error in function '_SaveMenu'.\n     argument #1 is '[no object]'; 'boolean' expected.\n"},
      {"_SetCancelLabel()",
       "error in function '_SetCancelLabel'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"LoadTitleFlagData()",
       "error in function 'LoadTitleFlagData'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_SceneSetInfo(1, 1.0, 1.5, 2.0)",
       "error in function '_SceneSetInfo'.\n     argument #5 is '[no object]'; 'string' expected.\n"},
      {"_LoadUserIcon()", "error in function '_LoadUserIcon'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_BTL_GetValetMaxLevel()",
       "error in function '_BTL_GetValetMaxLevel'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
  });
  // The shorter calls of the sample's scripts.
  EXPECT_EQ(Run("_wait('', 0)"), "");
  EXPECT_EQ(Run("_backvoice(1, true, false, 'La0001', 100)"), "");
}

TEST_F(CarelessCalls, TheCompanionLevelLimitTakesARaceAndIgnoresIt) {
  const std::string limit = Eval("_BTL_GetValetMaxLevel(20)");
  EXPECT_EQ(Eval("_BTL_GetValetMaxLevel(0)"), limit);
  EXPECT_EQ(Eval("_BTL_GetValetMaxLevel(0/0)"), limit);
  EXPECT_NE(limit.rfind("error", 0), 0u) << limit;
  EXPECT_GT(std::stoi(limit), 0);
}

TEST_F(CarelessCalls, NumberedVariablesBeyondTheirLimitAreRefusedWithALine) {
  ClearLog();
  Run("DAT_SetSigned(5000, 5) DAT_SetReal(4096, 1.5) DAT_SetString(1e9, 'x') DAT_SetSigned(4095, 7)");
  EXPECT_EQ(Eval("DAT_GetSigned(5000)"), "0");
  EXPECT_EQ(Eval("DAT_GetReal(4096)"), "0");
  EXPECT_EQ(Eval("DAT_GetSigned(4095)"), "7");
  EXPECT_EQ(velkor::data::ivalues().size(), 4096u);
  EXPECT_NE(LogText().find("DAT_SetSigned: variable index 5000 is too large; nothing stored"), std::string::npos)
      << LogText();
}

// A mono 16-bit 8000 Hz WAV of `frames` frames.
std::string Wav(uint32_t frames) {
  const auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; };
  const auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  std::string bytes = "RIFF" + u32(36 + frames * 2) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
                      u32(16000) + u16(2) + u16(16) + "data" + u32(frames * 2);
  bytes.append(frames * 2, '\0');
  return bytes;
}

class CarelessMusic : public CarelessCalls {
 protected:
  void SetUp() override {
    CarelessCalls::SetUp();
    program_.write("music/bgm01a.wav", Wav(8000));
    platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    ASSERT_TRUE(GetMusicPlayer().Create());
  }
  void TearDown() override {
    Run("_stopmusic()");
    GetMusicPlayer().Destroy();
    DestroyDirectSound();
    platform::sound::SetOutputKind(platform::sound::OutputKind::System);
    CarelessCalls::TearDown();
  }
};

TEST_F(CarelessMusic, VolumesAndTimesBeyondTheirRangesAreHeldToThem) {
  ASSERT_EQ(Run("_playmusic(1, 0, 100)"), "");
  struct Case {
    const char* call;
    int target;  // of the full background volume: 0 silent, 1 full
  } cases[] = {
      {"_volume(-1e300, 2147483648)", 0}, {"_volume(1e300, -1)", 1},  {"_volume(0/0, 0/0)", 0},
      {"_volume(-2^31, 1/0)", 0},         {"_volume(2^31, -1/0)", 1}, {"_volume(50, 2)", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimedRun(c.call), "") << c.call;
    const int target = GetMusicPlayer().targetLevel();
    if (c.target >= 0) {
      EXPECT_EQ(target, c.target * GetMusicVolume()) << c.call;
    } else {
      EXPECT_EQ(target, GetMusicVolume() / 2) << c.call;
    }
  }
  for (const char* call : {"_playmusic(1, 0, -1e300)", "_playmusic(1, 0, 2^31)", "_playmusic(0, 0, 0/0)"})
    EXPECT_EQ(TimedRun(call), "") << call;
}

class CarelessCapture : public CarelessCalls {
 protected:
  void SetUp() override {
    CarelessCalls::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    sdl_ = SDL_CreateWindow("capture", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
    ASSERT_TRUE(CreateDirect3D(false));
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 320;
    params.BackBufferHeight = 240;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_), D3D_OK);
  }
  void TearDown() override {
    SceneLayerList().clear();
    if (g_D3DApplication) {
      DestroyD3DApplication(g_D3DApplication);
      g_D3DApplication = nullptr;
    }
    if (sdl_) SDL_DestroyWindow(sdl_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    CarelessCalls::TearDown();
  }
  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;
};

TEST_F(CarelessCapture, AScaleNoTextureCanHaveIsRefusedWithALine) {
  for (const char* scale : {"-1", "-0.5", "0", "0.001", "0/0", "1/0", "-1/0", "1e300", "64"}) {
    ClearLog();
    EXPECT_EQ(TimedRun(std::string("_capture('x', '', 1, ") + scale + ", 0)"), "") << scale;
    EXPECT_EQ(FindLayerPlane("x"), nullptr) << scale;
    EXPECT_NE(LogText().find("CreateCaptureLayer: scale "), std::string::npos) << scale << "\n" << LogText();
  }
  EXPECT_EQ(TimedRun("_capture('x', '', 1, 0.5, 0)"), "");
  const CLayer* half = FindLayerPlane("x");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->width, 160);
  EXPECT_EQ(half->height, 120);
}

class CarelessBattleCalls : public binding_test::SampleFirstFloorTest {};


TEST_F(CarelessBattleCalls, TheDropTablesFollowTheDifficultyVariableDuringABattle) {
  StartSampleFirstFloor();
  const struct {
    std::int32_t difficulty;
    const char* name;
  } cases[] = {
      {-3, "droppedinf_nml_dungeon_t+droppedinf_veryeasy_t"}, {-2, "droppedinf_nml_dungeon_t+droppedinf_veryeasy_t"},
      {-1, "droppedinf_nml_dungeon_t+droppedinf_easy_t"},      {0, "droppedinf_nml_dungeon_t+droppedinf_normal_t"},
      {1, "droppedinf_nml_dungeon_t+droppedinf_easy_t"},       {7, "droppedinf_nml_dungeon_t+droppedinf_nightmare_t"},
  };
  for (const auto& c : cases) {
    Run("SetVar('Difficulty', " + std::to_string(c.difficulty) + ")");
    ASSERT_NE(velkor::battle::current_system(), nullptr);
    EXPECT_EQ(Eval("BTL_GetDropInfName()"), c.name) << c.difficulty;
  }
  velkor::battle::battle_process().release_body();
  Run("SetVar('Difficulty', -3)");
  EXPECT_EQ(Eval("BTL_GetDropInfName()"), "droppedinf_nml_dungeon_t+droppedinf_veryeasy_t");
  Run("EraseVar('Difficulty')");
}

TEST_F(CarelessBattleCalls, AHugeEnemyCountIsCutToTheFreeCellsBeforeAnyWork) {
  StartSampleFirstFloor();
  EXPECT_EQ(Eval("_BTL_AddInitialEnemy(0, 0/0)"), "false");
  EXPECT_EQ(Eval("_BTL_AddInitialEnemy(0, -1/0)"), "true") << "the floor's own count";
  EXPECT_EQ(Eval("_BTL_AddInitialEnemy(1/0, 1)"), "true");
  const size_t before = System().units.size();
  ClearLog();
  // Processor time: a loaded machine does not stretch it.
  const double start = Seconds(CLOCK_THREAD_CPUTIME_ID);
  EXPECT_EQ(Eval("_BTL_AddInitialEnemy(0, 2^31)"), "true");
  EXPECT_LT(Seconds(CLOCK_THREAD_CPUTIME_ID) - start, 5.0);
  const std::string log = LogText();
  const std::string line = "add_initial_enemies: count 2147483647 cut to the floor's ";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  const size_t cells = std::stoul(log.substr(at + line.size()));
  EXPECT_GT(System().units.size(), before);
  EXPECT_LE(System().units.size(), before + cells);
  const double full = Seconds(CLOCK_THREAD_CPUTIME_ID);
  EXPECT_EQ(Eval("_BTL_AddInitialEnemy(0, 2^31)"), "false") << "no cell is left";
  // The search for free cells over the filled floor is all it costs: under the sanitizers about
  // half a second, twice that beside a busy machine's other work.
  EXPECT_LT(Seconds(CLOCK_THREAD_CPUTIME_ID) - full, 5.0);
}

TEST_F(CarelessBattleCalls, TheBattleBindingsAnswerCarelessArgumentsOnARunningFloor) {
  // The same calls on the floor the sample battle starts with; a call that ended the battle is
  // followed by a new floor.
  CarelessCaller caller([this](const std::string& chunk) { return Run(chunk); });
  for (const std::string& name : CarelessCaller::CheckedNames()) {
    if (name.find("BTL") == std::string::npos && name.find("Btl") == std::string::npos) continue;
    if (velkor::battle::current_system() == nullptr) {
      velkor::battle::battle_process().release_body();
      ASSERT_NO_FATAL_FAILURE(StartSampleFirstFloor());
    }
    caller.CallCarelessly(name);
    if (HasFailure()) break;
  }
}

}  // namespace
