#pragma once
// The scenario's two message layers (layer 0 below, layer 1 above) are the text slots of the
// device layer; the current one is chosen by the system flag "MsgUpper".
#include "device/sprite/scenario_layer_text_slot.h"

ScenarioTextSlot& CurrentMessageLayer();
