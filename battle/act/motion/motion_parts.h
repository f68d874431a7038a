#pragma once
// The part classes of the motion table, one per event kind, holding what their event's items and
// modifier bits say.
#include "battle/act/motion/blow_part.h"
#include "battle/act/motion/damage_part.h"
#include "battle/act/motion/effect_parts.h"
#include "battle/act/motion/movement_parts.h"
#include "battle/act/motion/screen_parts.h"
#include "battle/act/motion/sound_parts.h"
#include "battle/act/motion/step_part.h"
