#pragma once
// The "動作環境" page of the settings dialog: the machine the game runs on, for support
// requests. A simple view of single fields (processor, clock, memory, system, drives, video
// and sound devices with their driver versions) and a detailed view showing the whole log
// file, whose text a button copies to the clipboard. The page changes no settings.
#include <cstdint>
#include <string>

#include "platform/win/dialog.h"

platform::win::INT_PTR SystemInfoPageProc(platform::win::Dialog* page, platform::win::UINT message,
                                          platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Registers the page as the "動作環境" tab of the settings dialog.
void InstallSystemInfoPage();

// A clock in hundredths of MHz: "%d.%02dMHz" below 1000 MHz, else "%d.%02dGHz".
std::string FormatProcessorClock(uint32_t clock);
// "%d.%02d.%02d.%04d" from four 16-bit parts, most significant first.
std::string FormatDriverVersion(uint64_t version);

// Colours of the detailed view (0x00BBGGRR).
inline constexpr uint32_t kDetailBackground = 0x1E1E1E;
inline constexpr uint32_t kDetailText = 0xC8C8C8;
