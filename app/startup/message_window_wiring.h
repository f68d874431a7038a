#pragma once
// Points the message windows at the shell's settings, game menus, sounds and pointer.
void LinkMessageWindow();
