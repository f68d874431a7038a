// A start script that sets up a battle by itself on the sample's first floor: the player at a
// given cell, two enemies, then the run. For real start-up tests on the built sample archive.
#pragma once

#include <filesystem>

#include "tests/app/real_startup.h"

namespace start_script_battle {

constexpr const char* kFirstFloorBattle =
    "local running = false\n"
    "function _start_exist_(label) return label == 'top' end\n"
    "function _start_jump_(label) end\n"
    "function _start_loop_(label)\n"
    "  if not running then\n"
    "    running = true\n"
    "    BTL_EnterPlayer(10)\n"
    "    _BTL_SetActivePlayer(10)\n"
    "    _BTL_Initialize(false)\n"
    "    _BTL_InitFloor(1001, 0, 0, false)\n"
    "    _BTL_LoadStratum(false)\n"
    "    _BTL_SetPlayer(47, 17, 2)\n"
    "    _BTL_AddInitialEnemy(0, 2)\n"
    "    BTL_Initialized()\n"
    "    BTL_SetVisible(true)\n"
    "    _BTL_SetActive(true, false)\n"
    "    _BTL_Run()\n"
    "  end\n"
    "  return nil\n"
    "end\n";

// The built sample archive beside the program, `script` as its start script, a small window.
inline void UseSampleWithStartScript(test_support::TempFolder& program, const char* script) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  program.write("script/start.scb", script);
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
}

}  // namespace start_script_battle
