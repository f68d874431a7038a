#pragma once
// Screenshots: the content rectangle of render target 0 saved in the "CaptureFormat" format,
// by default under the write folder's "ss" with a name from the local date and time.
#include <string>

#include "platform/clock/clock.h"

// ".bmp" 0, ".jpg" 1, ".png" 3, ".dds" 4, ".dib" 6, "." for any other format.
const wchar_t* ScreenshotExtension(int captureFormat);
// "<folder>\yymmdd_hhmmss<ext>", or with "(1)", "(2)" ... before the extension while a file of
// that name exists; empty when no free name is found.
std::wstring DatedScreenshotPath(const std::wstring& folder, const platform::clock::CalendarTime& time,
                                 const wchar_t* extension);
// `path` empty: a dated file in "ss", whose path `path` receives; otherwise that file, with the
// extension added when it has none. True when the file was written.
bool SaveScreenshot(std::wstring& path);
