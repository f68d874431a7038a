#pragma once
// The main menu as the game shows it: menu 134 with the maker's and product's names put in,
// and the fullscreen pop-up copy of it.
#include "platform/win/menu.h"

// Removes the items 41037 and 41023 and names 41021 and 41022 after the maker and the product.
void FixUpMainMenu(platform::win::HMENU menu);

// The fullscreen pop-up: a copy of menu 134 (fixed up, with a separator and "もどる(&R)" 41042
// at its end) held as the sub-menu "Menu" of an otherwise empty pop-up menu.
struct FullscreenPopup {
  platform::win::HMENU menu = nullptr;     // owns the sub-menu
  platform::win::HMENU subMenu = nullptr;
};
FullscreenPopup BuildFullscreenPopupMenu();
