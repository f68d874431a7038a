#pragma once
// The part classes of the motion table, one per event kind, holding what their event's items and
// modifier bits say.
#include "battle/act/blow_part.h"
#include "battle/act/damage_part.h"
#include "battle/act/effect_parts.h"
#include "battle/act/movement_parts.h"
#include "battle/act/screen_parts.h"
#include "battle/act/sound_parts.h"
#include "battle/act/step_part.h"
