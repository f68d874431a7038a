/*
 * Holds the flag words and maps each id to the word in use. A flag normally lives in
 * g_SystemFlags; for the from_setting entries BindSettingFlag can store a pointer in
 * setting_words, and SystemFlagWord follows it from then on, so readers and writers need not know
 * which kind they have.
 */
#include "script/system_flags.h"

namespace {

// Entries must stay in id order, because BindSettingFlag looks up kTable[id] directly.
constexpr SystemFlagInfo kTable[kSystemFlagCount] = {
    {kLoadEnable, " LoadEnable", 1, false},
    {kSaveEnable, " SaveEnable", 0, false},
    {kRestartEnable, " RestartEnable", 1, false},
    {kMsgAutoMode, " MsgAutoMode", 0, false},
    {kDisableSkip, " DisableSkip", 0, false},
    {kDisableLog, " DisableLog", 0, false},
    {kDisableRecord, " DisableRecord", 0, false},
    {kDisableSystemMenu, " DisableSystemMenu", 0, false},
    {kDisableInput, " DisableInput", 0, false},
    {kAdvEffectEnableFlag, nullptr, 0, true},
    {kMovieSkipFlag, nullptr, 0, true},
    {kDisableSavePoint, " DisableSavePoint", 0, false},
    {kDisableSelSkip, " DisableSelSkip", 0, false},
    {kSSUploadEnable, " SSUploadEnable", 0, false},
    {kMsgSkipFlag, " MsgSkipFlag", 0, false},
    {kMsgSkipLowCancelFlag, nullptr, 0, true},
    {kSkipRender, " SkipRender", 0, false},
    {kMsgUpper, " MsgUpper", 0, false},
    {kFaceRight, " FaceRight", 0, false},
    {kMultiMsg, " MultiMsg", 0, false},
    {kCancelLoadSkip, " CancelLoadSkip", 0, false},
    {kEnableRealtimeScene, " EnableRealtimeScene", 0, false},
    {kStrictWaitSkipped, " StrictWaitSkipped", 0, false},
    {kMsgSkipMode, " MsgSkipMode", 0, false},
    {kDisableCtrlSkip, " DisableCtrlSkip", 0, false},
    {kThumbnailMosaic, " ThumbnailMosaic", 0, false},
    {kDebugMsgFlag, " DebugMsgFlag", 1, false},
};

}  // namespace

// Repeats the start column of kTable, so a change to a start value has to be made in both.
int32_t g_SystemFlags[kSystemFlagCount] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

namespace {

int32_t* setting_words[kSystemFlagCount] = {};

}  // namespace

const SystemFlagInfo* SystemFlagTable() { return kTable; }

// There is no range check here: the id must be 0 to 26, and a bound variable must outlive its
// binding.
int32_t& SystemFlagWord(int id) { return setting_words[id] ? *setting_words[id] : g_SystemFlags[id]; }

void BindSettingFlag(int id, int32_t* setting) {
  if (id >= 0 && id < kSystemFlagCount && kTable[id].from_setting) setting_words[id] = setting;
}

bool IsSystemFlagSet(int id) { return id >= 0 && id < kSystemFlagCount && SystemFlagWord(id) == 1; }

void ResetSystemFlagsToStart() {
  for (const SystemFlagInfo& flag : kTable) {
    if (!flag.from_setting) g_SystemFlags[flag.id] = flag.start;
  }
}
