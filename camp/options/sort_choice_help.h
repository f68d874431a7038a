#pragma once
// The balloon help of the item-organizing choices, cut out of the one help text
// that lists the choices as tab-indented lines and closes with a note about
// Shift.
#include <string>
#include <string_view>

namespace velkor::camp {

inline constexpr int kSortChoiceCount = 4;

// The choice names in mode order (0-3).
const char* sort_choice_name(int choice);

// The organizing help text the program carries.
std::string_view sort_help_text();

// "{00}" and the choice's tab-indented description (nothing when the text has
// fewer), then for every choice but 2 the closing note on its own line; line
// breaks become "/{00}".
std::string sort_choice_help(std::string_view help, int choice);

}  // namespace velkor::camp
