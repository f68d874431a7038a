/*
 * Slot 1 is current only while the flag equals 1.
 */
#include "script/message/message_layers.h"

#include "script/system_flags.h"

ScenarioTextSlot& CurrentMessageLayer() { return g_ScenarioTextSlots[g_SystemFlags[kMsgUpper] == 1 ? 1 : 0]; }
