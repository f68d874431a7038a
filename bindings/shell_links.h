#pragma once
// What the system and platform bindings ask of the shell: the window and its picture, the
// program's version and names, the display settings, quitting, the settings dialog, the
// display mode, web pages and the servers. The start-up installs the shell's; until then each
// member answers as a game in a 1280 x 720 window without a version, network or pages.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/win/types.h"

struct shell_links_t {
  std::function<int()> client_width;
  std::function<int()> client_height;
  // The part of the client area the game picture is drawn into.
  std::function<platform::win::RECT()> visual_rect;
  std::function<bool()> windowed;
  // major, minor, third, fourth of the product version; empty without a version resource.
  std::function<std::optional<std::array<uint16_t, 4>>()> product_version;
  std::function<bool()> hscene_skip;
  // int(min(client width / 1280, client height / 720) * 25).
  std::function<int()> base_font_height;
  // Sends the window its close request (false) or only marks the program as quitting (true),
  // and returns when the window has handled it.
  std::function<void(bool immediate)> quit_game;
  // The settings dialog, modal; returns when it is closed.
  std::function<void(int command)> open_settings_dialog;
  // 1 switches to full screen, 0 to a window.
  std::function<void(int mode)> change_display_mode;
  // 1 the description, 2 the product name, 3 the company name of the version resource.
  std::function<std::string(int which)> program_name;
  // The configured address of web page 1 to 9; empty when none is set.
  std::function<std::string(int page)> web_page;
  // Opens an address with the desktop's program for it; false when it could not be started.
  std::function<bool(const std::string& address)> open_address;
  std::function<std::string(const char* path, const char* query)> request_info_server;
  std::function<bool()> check_update;
};

// Members left empty keep what they were.
void set_shell_links(shell_links_t links);
void restore_default_shell_links();
const shell_links_t& shell_links();
