#pragma once
// The scenario's numbered system flags: process-wide signed words that scripts switch through
// the flag bindings and the scenario code reads. A flag counts as set when its word is 1.
#include <cstdint>

enum SystemFlagId : int {
  kLoadEnable = 0,
  kSaveEnable = 1,
  kRestartEnable = 2,
  kMsgAutoMode = 3,
  kDisableSkip = 4,
  kDisableLog = 5,
  kDisableRecord = 6,
  kDisableSystemMenu = 7,
  kDisableInput = 8,
  kAdvEffectEnableFlag = 9,
  kMovieSkipFlag = 10,
  kDisableSavePoint = 11,
  kDisableSelSkip = 12,
  kSSUploadEnable = 13,
  kMsgSkipFlag = 14,
  kMsgSkipLowCancelFlag = 15,
  kSkipRender = 16,
  kMsgUpper = 17,
  kFaceRight = 18,
  kMultiMsg = 19,
  kCancelLoadSkip = 20,
  kEnableRealtimeScene = 21,
  kStrictWaitSkipped = 22,
  kMsgSkipMode = 23,
  kDisableCtrlSkip = 24,
  kThumbnailMosaic = 25,
  kDebugMsgFlag = 26,
};
inline constexpr int kSystemFlagCount = 27;

struct SystemFlagInfo {
  int id;
  const char* name;  // as the status dump prints it, with its leading blank; null: no name
  int32_t start;     // value at program start (unused where `from_setting`)
  bool from_setting; // the word is a setting's own value, filled in from the settings
};

// The 27 flags in id order.
const SystemFlagInfo* SystemFlagTable();

extern int32_t g_SystemFlags[kSystemFlagCount];

// The word of a flag: for the setting-backed flags (9, 10, 15) the setting's own variable once
// the start-up has bound it, else the flag's entry in g_SystemFlags.
int32_t& SystemFlagWord(int id);
// Makes a setting-backed flag read and write the setting's variable (null: its own word again).
void BindSettingFlag(int id, int32_t* setting);

// True when the flag's word equals 1; ids outside the table are false.
bool IsSystemFlagSet(int id);
// Puts every flag back to its start value (the setting-backed ones are left alone).
void ResetSystemFlagsToStart();
