/*
 * Turns a status number into a fixed text for log lines by using it as an index into a static
 * array, so the texts must stay in the order of the Status enum.
 */
#include "device/text/gdiplus_status.h"

const char* GetGdiplusStatusText(int status) {
  static const char* const kTexts[] = {
      "Ok",                       "Generic Error",           "Invalid Parameter",
      "Out Of Memory",            "Object Busy",             "Insufficient Buffer",
      "Not Implemented",          "Win32 Error",             "Wrong State",
      "Aborted",                  "File Not Found",          "Value Overflow",
      "Access Denied",            "Unknown Image Format",    "Font Family Not Found",
      "Font Style Not Found",     "Not True Type Font",      "Unsupported Gdiplus Version",
      "Gdiplus Not Initialized",  "Property Not Found",      "Property Not Supported",
      "Profile Not Found",
  };
  // The upper bound follows the array's length, so a text added at the end is picked up without a
  // change here.
  if (status < 1 || status >= static_cast<int>(sizeof kTexts / sizeof kTexts[0]))
    return "Unknown Status";
  return kTexts[status];
}
