#pragma once
// The hold state all list menus share: the long press of cancel being timed.
#include "menu2/widgets.h"

namespace velkor::widget::menu {

// Disarms a long press of cancel under way, so that a key still held from the menu before does
// not close a list just laid out.
inline void reset_shared_state() { menu2::CWidget::DisarmLongCancel(); }

}  // namespace velkor::widget::menu
