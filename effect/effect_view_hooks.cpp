/*
 * Keeps one set of hooks in a function-local static, built on first use; installing replaces the
 * whole set, so hooks left empty in the new one are switched off.
 */
#include "effect/effect_view_hooks.h"

#include <utility>

namespace efEffect {
namespace {

effect_view_hooks_t& installed_hooks() {
  static effect_view_hooks_t hooks;
  return hooks;
}

}  // namespace

void set_effect_view_hooks(effect_view_hooks_t hooks) { installed_hooks() = std::move(hooks); }

const effect_view_hooks_t& effect_view_hooks() { return installed_hooks(); }

}  // namespace efEffect
