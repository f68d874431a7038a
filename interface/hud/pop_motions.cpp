/*
 * Keeps the pop-up motions in one constant table and hands out pointers into it, which stay valid
 * for the whole run.
 */
#include "interface/hud/pop_motions.h"

namespace velkor::Interface::POP_ANY {
namespace {

// The row index is the motion number callers pass, so rows must keep their order.
constexpr motion_t motions[motion_count] = {
    {0.5, 2.17, 2.5, 1.4, -75.0f, -75.0f, 0.6, 0.25f, 1.0f},
    {0.5, 1.25 - 0.33, 1.25, 0.9, -75.0f, -75.0f, 0.6, 0.25f, 1.0f},
    {0.0, 0.7 - 0.33, 0.7, 0.4, -75.0f, -75.0f, 0.6, 0.66f, 0.66f},
    {0.5, 2.17, 2.5, 1.4, -75.0f, -100.0f, 0.6, 0.25f, 1.0f},
    {0.5, 2.17, 2.5, 1.4, -40.0f, -100.0f, 0.6, 0.25f, 1.0f},
};

}  // namespace

const motion_t* find_motion(std::int32_t number) {
  return number >= 0 && number < motion_count ? &motions[number] : nullptr;
}

}  // namespace velkor::Interface::POP_ANY
