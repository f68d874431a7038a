/*
 * Turns a numeric error code into readable text by trying two constant tables in a fixed order and
 * falling back to hexadecimal digits. Symbolic result names are tried first, then the plain words
 * for system errors, so a code that both could answer gets its name. The result is written into a
 * string the caller owns, or into one of a small ring of static strings shared by all threads
 * behind a mutex.
 */
#include "vlib/text/error_text.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace {

// One row of either table. The text points at a string literal, so a pointer found in a table
// stays valid for the whole run.
struct CodeText {
  uint32_t code;
  const char* text;
};

// Windows has a message table for its error numbers; this system has not, so these are ours.
constexpr CodeText kSystemErrors[] = {
    {1, "The function is not supported here."},
    {2, "The file does not exist."},
    {3, "The folder does not exist."},
    {4, "Too many files are open."},
    {5, "Access is not allowed."},
    {6, "The handle is not valid."},
    {8, "There is not enough memory."},
    {11, "The file has a wrong format."},
    {13, "The data is not valid."},
    {14, "Memory ran out."},
    {17, "The file cannot be moved to another drive."},
    {18, "There are no more files."},
    {19, "The medium is write-protected."},
    {21, "The device is not ready."},
    {23, "The data failed its check (CRC)."},
    {29, "The device cannot be written."},
    {30, "The device cannot be read."},
    {31, "The device does not work."},
    {32, "Another process is using the file."},
    {33, "Part of the file is locked."},
    {38, "The end of the file was reached."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {53, "The network path does not exist."},
    {80, "The file exists already."},
    {82, "The file or folder cannot be created."},
    {87, "A parameter is not valid."},
    {109, "The pipe was closed."},
    {112, "There is not enough space on the disk."},
    {122, "The buffer is too small."},
    {123, "The file, folder or volume name is not valid."},
    {131, "The file position cannot be moved before the start."},
    {145, "The folder is not empty."},
    {183, "The file exists already and cannot be created."},
    {206, "The file name is too long."},
    {223, "The file is too large."},
    {234, "More data is available."},
    {259, "There is no more data."},
    {267, "The folder name is not valid."},
    {995, "The operation was cancelled."},
    {1015, "The settings are damaged."},
    {1117, "The device failed to read or write."},
    {1460, "The time ran out."},
    {1921, "The name leads through too many links."},
};

// Rows are grouped by where the codes come from and are not in numeric order, which the linear
// search allows. Names for success statuses stand here too: codes with the top bit clear, such as
// 0x08760878, are not failures.
constexpr CodeText kResultNames[] = {
    {0x80004001, "E_NOTIMPL"},
    {0x80004002, "E_NOINTERFACE"},
    {0x80004005, "E_FAIL"},
    {0x8007000E, "E_OUTOFMEMORY"},
    {0x80070057, "E_INVALIDARG"},
    // Direct3D 9 status codes
    {0x0876086F, "D3DOK_NOAUTOGEN"},
    {0x08760875, "S_NOT_RESIDENT"},
    {0x08760876, "S_RESIDENT_IN_SHARED_MEMORY"},
    {0x08760877, "S_PRESENT_MODE_CHANGED"},
    {0x08760878, "S_PRESENT_OCCLUDED"},
    // Direct3D 9 errors
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x8876021C, "D3DERR_WASSTILLDRAWING"},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081D, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866, "D3DERR_NOTFOUND"},
    {0x88760867, "D3DERR_MOREDATA"},
    {0x88760868, "D3DERR_DEVICELOST"},
    {0x88760869, "D3DERR_DEVICENOTRESET"},
    {0x8876086A, "D3DERR_NOTAVAILABLE"},
    {0x8876086B, "D3DERR_INVALIDDEVICE"},
    {0x8876086C, "D3DERR_INVALIDCALL"},
    {0x8876086D, "D3DERR_DRIVERINVALIDCALL"},
    {0x88760870, "D3DERR_DEVICEREMOVED"},
    {0x88760874, "D3DERR_DEVICEHUNG"},
    {0x8876087B, "D3DERR_UNSUPPORTEDOVERLAY"},
    {0x8876087C, "D3DERR_UNSUPPORTEDOVERLAYFORMAT"},
    {0x8876087D, "D3DERR_CANNOTPROTECTCONTENT"},
    {0x8876087E, "D3DERR_UNSUPPORTEDCRYPTO"},
    {0x88760884, "D3DERR_PRESENT_STATISTICS_DISJOINT"},
    // D3DX file errors
    {0x88760384, "D3DXFERR_BADOBJECT"},
    {0x88760385, "D3DXFERR_BADVALUE"},
    {0x88760386, "D3DXFERR_BADTYPE"},
    {0x88760387, "D3DXFERR_NOTFOUND"},
    {0x88760388, "D3DXFERR_NOTDONEYET"},
    {0x88760389, "D3DXFERR_FILENOTFOUND"},
    {0x8876038A, "D3DXFERR_RESOURCENOTFOUND"},
    {0x8876038B, "D3DXFERR_BADRESOURCE"},
    {0x8876038C, "D3DXFERR_BADFILETYPE"},
    {0x8876038D, "D3DXFERR_BADFILEVERSION"},
    {0x8876038E, "D3DXFERR_BADFILEFLOATSIZE"},
    {0x8876038F, "D3DXFERR_BADFILE"},
    {0x88760390, "D3DXFERR_PARSEERROR"},
    {0x88760391, "D3DXFERR_BADARRAYSIZE"},
    {0x88760392, "D3DXFERR_BADDATAREFERENCE"},
    {0x88760393, "D3DXFERR_NOMOREOBJECTS"},
    {0x88760394, "D3DXFERR_NOMOREDATA"},
    {0x88760395, "D3DXFERR_BADCACHEFILE"},
    // D3DX errors
    {0x88760B54, "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {0x88760B55, "D3DXERR_INVALIDMESH"},
    {0x88760B56, "D3DXERR_CANNOTATTRSORT"},
    {0x88760B57, "D3DXERR_SKINNINGNOTSUPPORTED"},
    {0x88760B58, "D3DXERR_TOOMANYINFLUENCES"},
    {0x88760B59, "D3DXERR_INVALIDDATA"},
    {0x88760B5A, "D3DXERR_LOADEDMESHASNODATA"},
    {0x88760B5B, "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {0x88760B5C, "D3DXERR_CANNOTREMOVELASTITEM"},
    // DirectSound results that are not COM's own
    {0x0878000A, "DS_NO_VIRTUALIZATION"},
    {0x8878000A, "DSERR_ALLOCATED"},
    {0x8878001E, "DSERR_CONTROLUNAVAIL"},
    {0x88780032, "DSERR_INVALIDCALL"},
    {0x88780046, "DSERR_PRIOLEVELNEEDED"},
    {0x88780064, "DSERR_BADFORMAT"},
    {0x88780078, "DSERR_NODRIVER"},
    {0x88780082, "DSERR_ALREADYINITIALIZED"},
    {0x88780096, "DSERR_BUFFERLOST"},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO"},
    {0x887800AA, "DSERR_UNINITIALIZED"},
    {0x887800B4, "DSERR_BUFFERTOOSMALL"},
    {0x887800BE, "DSERR_DS8_REQUIRED"},
    {0x887800C8, "DSERR_SENDLOOP"},
    {0x887800D2, "DSERR_BADSENDBUFFERGUID"},
    {0x887800DC, "DSERR_FXUNAVAILABLE"},
    {0x88781161, "DSERR_OBJECTNOTFOUND"},
};

// Linear search that takes the table by reference, so its length comes from the array type and new
// rows need no other change. If a code stood in a table twice, the first row would win.
template <size_t N>
const char* find_text(const CodeText (&table)[N], uint32_t code) {
  for (const CodeText& entry : table)
    if (entry.code == code) return entry.text;
  return nullptr;
}

// The words of a Windows error number, also when it comes wrapped in an HRESULT (facility 7)
// that has no name of its own.
const char* system_text(uint32_t code) {
  // Only the low 16 bits of a wrapped code hold the error number: 0x80070005 becomes 5 and gets
  // the words for denied access. A plain 5 passes through unchanged and finds the same row.
  if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFFu;
  // Results of other facilities stop here. For example 0x80040154 keeps its high bits, gets no
  // words and ends up as hexadecimal digits in the caller.
  if (code > 0xFFFFu) return nullptr;
  return find_text(kSystemErrors, code);
}

}  // namespace

// Overwrites the caller's string, and the returned pointer is into that string, so it holds only
// until the string is next changed or destroyed.
const char* ErrorCodeToText(std::string& text, uint32_t code) {
  // Names come before words, so 0x80070057 gives "E_INVALIDARG", while the bare number 87 is not
  // in this table and gets the sentence about a parameter.
  if (const char* name = find_text(kResultNames, code)) {
    text = name;
  } else if (const char* words = system_text(code)) {
    text = words;
  } else if (code == 0) {
    // Reached because neither table has a row for 0. The wrapped form 0x80070000 does not come
    // here: only the local copy in system_text is masked, so it is printed as hexadecimal.
    text = "success";
  } else {
    // The longest output is "0x", eight digits and the terminator, 11 bytes in all.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", code);
    text = hex;
  }
  return text.c_str();
}

// Serves callers that have no string of their own to pass. Each call takes the next slot of the
// ring, so several results can stand in one log statement without overwriting each other.
const char* GetErrorText(uint32_t code) {
  static std::mutex lock;
  static std::array<std::string, 16> texts;
  // Starts at the last slot, 15, so that the step before the first use wraps round to slot 0.
  static size_t counter = texts.size() - 1;
  // Held until the text is written, because both the counter and the slots are shared. It does not
  // cover the caller's later reading of the returned pointer.
  std::lock_guard guard(lock);
  counter = (counter + 1) % texts.size();
  return ErrorCodeToText(texts[counter], code);
}
