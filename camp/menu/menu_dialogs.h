#pragma once
// What the camp menus open over themselves from the shell above: the in-game query box and the
// save and load menus (notices go through the notice opener). The start-up installs them; until
// then nothing opens and every opener answers false.
#include <functional>

namespace velkor::camp {

struct menu_dialog_links_t {
  // A yes/no box with the text and title; `answered` hears whether yes was chosen.
  std::function<bool(const char* text, const char* title, std::function<void(bool yes)> answered)> query;
  std::function<bool()> open_load_menu;
  std::function<bool()> open_save_menu;
};

// Members left empty keep what they were.
void set_menu_dialog_links(menu_dialog_links_t links);
const menu_dialog_links_t& menu_dialog_links();
// Every link back to its default (tests).
void restore_menu_dialog_links();

// The notice with entry 3 of the command's text (0/id), which says why the command is refused.
void explain_command(int32_t id);

}  // namespace velkor::camp
