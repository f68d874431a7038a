/*
 * Turns a facing and a view angle into one of the drawn directions 0 to 4 plus a mirror flag. The
 * set of existing variants fixes a mode, and the mode decides whether the circle is cut into eight
 * sectors, four sectors or two sides. Sectors are numbered 0 to 7, and those above 4 are shown as
 * the mirrored drawing of 8 minus the number. The previous mirror state feeds into some choices,
 * so a result can depend on the call before it.
 */
#include "puppet/holder/direction_selector.h"

#include <cmath>

namespace velkor::puppet {

namespace {

constexpr float kFullTurn = 6.2831855f;
constexpr float kEighthTurn = 0.7853982f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfEighth = 0.3926991f;

int positive_modulo(int value, int modulus) {
  const int rest = value % modulus;
  return rest < 0 ? rest + modulus : rest;
}

}  // namespace

float wrap_angle(float x) {
  if (std::isnan(x)) return x;
  // fmod keeps the sign of x, so a negative rest needs one more turn: -90 degrees becomes 270.
  x = std::fmod(x, kFullTurn);
  if (x < 0.0f) x += kFullTurn;
  return x;
}

void direction_selector_t::set_variants(const bool exists[5]) {
  std::int32_t chosen = 0;
  if (exists[0] && exists[1] && exists[2] && exists[3] && exists[4]) {
    chosen = 4;
  } else if (exists[1] && exists[3]) {
    chosen = 2;
  } else if (exists[0] && exists[2] && exists[4]) {
    chosen = 3;
  } else if (exists[0]) {
    chosen = 1;
  }
  if (chosen == mode) return;
  mode = chosen;
  // The old direction may name a variant the new mode lacks.
  direction = -1;
}

bool direction_selector_t::inputs_changed(float facing, float view) const {
  // Negated equality makes not-a-number count as changed, which `!=` would do too but `<` or `>`
  // would not.
  return !(last_facing == facing) || !(last_view == view) || !(last_reference == 0.0f);
}

bool direction_selector_t::select(float facing, float view) {
  last_reference = reference;
  last_view = view;
  last_facing = facing;
  const float turned = facing - reference + view;
  if (std::isnan(turned)) return mirror;
  switch (mode) {
    case 2:
    case 4:
      if (!select_eight_way(wrap_angle(turned + kHalfEighth))) return mirror;
      break;
    case 3:
      select_four_way(wrap_angle(turned + kEighthTurn));
      break;
    default:
      select_by_side(wrap_angle(turned));
      return mirror;
  }
  // Sector 6 becomes direction 2 mirrored; sector 4 stays 4 unmirrored.
  mirror = direction > 4;
  if (mirror) direction = 8 - direction;
  return mirror;
}

// False when the side view of mode 2 decided the mirror state itself.
bool direction_selector_t::select_eight_way(float w) {
  // The division gives zero or a negative number, so subtracting it counts up from 4. A turn of 0
  // arrives as 22.5 degrees and gives 4; a turn of 90 arrives as 112.5, truncates to -2 and gives
  // 6.
  const int index = positive_modulo(4 - static_cast<int>(std::trunc(w / -kEighthTurn)), 8);
  direction = index;
  if (mode != 2) return true;
  switch (index) {
    case 0:
      // Only variants 1 and 3 are used in mode 2, so a straight view borrows a diagonal one and
      // keeps the current side; 7 folds back to 1 mirrored.
      direction = mirror ? 7 : 1;
      return true;
    case 2:
      direction = 1;
      mirror = false;
      return false;
    case 4:
      direction = mirror ? 5 : 3;
      return true;
    case 6:
      direction = 1;
      // The caller must skip its folding here, since direction 1 would clear this flag.
      mirror = true;
      return false;
    default:
      return true;
  }
}

void direction_selector_t::select_four_way(float w) {
  // A turn of 90 degrees arrives as 135, truncates to -1 and gives 2 * 3 = 6, which folds to
  // direction 2 mirrored.
  direction = 2 * positive_modulo(2 - static_cast<int>(std::trunc(w / -kQuarterTurn)), 4);
}

// 15 degrees of hysteresis on each side against flicker at the front and the back.
void direction_selector_t::select_by_side(float w) {
  direction = 0;
  if (!mirror) {
    // Mirroring starts within 15 to 165 degrees and, once on, holds from 345 through 0 up to 195.
    // At 170 degrees either state therefore persists.
    mirror = w >= 0.2617994f && w < 2.8797934f;
  } else {
    mirror = w >= 6.021386f || w < 3.403392f;
  }
}

}  // namespace velkor::puppet
