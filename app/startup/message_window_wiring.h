#pragma once
// Points the message windows at the shell's settings, game menus, sounds and pointer.
void LinkMessageWindow();
// Points the choices, links and the scenario message box at the message windows, the backlog
// and the shell's cursor.
void LinkChoiceServices();
