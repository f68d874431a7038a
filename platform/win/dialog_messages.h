#pragma once
// The messages dialogs and their controls exchange, with Windows' numbers: what a dialog
// procedure receives (init, command and notification codes, notify records, scroll, timer,
// close, destroy, colour queries) and what the program sends to controls (text, check state,
// combo box, trackbar, tab, up-down, progress bar and list view messages).
#include <cstdint>

#include "platform/win/messages.h"
#include "platform/win/types.h"

namespace platform::win {

struct Dialog;
struct DialogControl;

// ---- messages to a dialog procedure ---------------------------------------------------------
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

// ---- WM_COMMAND notification codes (high word of wParam) -------------------------------------
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DROPDOWN = 7;
inline constexpr UINT CBN_CLOSEUP = 8;
inline constexpr UINT EN_CHANGE = 0x0300;

// ---- WM_NOTIFY ---------------------------------------------------------------------------------
struct NMHDR {
  DialogControl* hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  UINT code = 0;
};
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_RETURN = static_cast<UINT>(-4);
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);  // a non-zero result refuses
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);     // a non-zero result refuses
inline constexpr UINT TRBN_THUMBPOSCHANGING = static_cast<UINT>(-1501);
inline constexpr UINT BCN_DROPDOWN = static_cast<UINT>(-1248);

// A link control's click: the link's index among the control's links and its href (code page
// 932, empty when the link has none).
struct NMLINK {
  NMHDR hdr;
  int iLink = 0;
  const char* szUrl = "";
};
struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};
// The split button's arrow: the button's rectangle in the dialog's client coordinates.
struct NMBCDROPDOWN {
  NMHDR hdr;
  RECT rcButton;
};
struct NMTRBTHUMBPOSCHANGING {
  NMHDR hdr;
  uint32_t dwPos = 0;
  int nReason = 0;
};

// ---- WM_HSCROLL / WM_VSCROLL codes (low word of wParam; lParam is the control) ------------------
inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr UINT TB_ENDTRACK = 8;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_ENDSCROLL = 8;

// ---- WM_CTLCOLORSTATIC ---------------------------------------------------------------------------
// wParam points at this record, lParam is the static control. A procedure that fills the
// record returns non-zero; colours are 0x00BBGGRR as Windows' COLORREF.
struct ControlColors {
  bool set_text = false;
  uint32_t text = 0;
  bool set_background = false;
  uint32_t background = 0;
};

// ---- generic control messages -------------------------------------------------------------------
// WM_SETTEXT: lParam = const char* (code page 932). WM_GETTEXT: wParam = buffer size in bytes,
// lParam = char* buffer; returns the bytes copied without the terminator.

// ---- buttons ---------------------------------------------------------------------------------------
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;

// ---- edits ---------------------------------------------------------------------------------------
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;  // wParam: characters (bytes of code page 932); 0 = the maximum
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// ---- combo boxes -----------------------------------------------------------------------------------
inline constexpr UINT CB_ADDSTRING = 0x0143;      // lParam: const char*; returns the index
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;      // lParam: char* with room for GETLBTEXTLEN + 1
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;     // prefix match after index wParam
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;      // wParam: index, -1 clears
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr LRESULT CB_ERR = -1;

// ---- trackbars ---------------------------------------------------------------------------------------
inline constexpr UINT TBM_GETPOS = 0x0400;
inline constexpr UINT TBM_GETRANGEMIN = 0x0401;
inline constexpr UINT TBM_GETRANGEMAX = 0x0402;
inline constexpr UINT TBM_SETPOS = 0x0405;        // lParam: position
inline constexpr UINT TBM_SETRANGE = 0x0406;      // lParam: MAKELPARAM(min, max)
inline constexpr UINT TBM_SETRANGEMIN = 0x0407;
inline constexpr UINT TBM_SETRANGEMAX = 0x0408;
inline constexpr UINT TBM_SETTICFREQ = 0x0414;
inline constexpr UINT TBM_SETPAGESIZE = 0x0415;   // returns the previous page size
inline constexpr UINT TBM_GETPAGESIZE = 0x0416;
inline constexpr UINT TBM_SETLINESIZE = 0x0417;
inline constexpr UINT TBM_GETLINESIZE = 0x0418;

// ---- tab controls --------------------------------------------------------------------------------------
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_INSERTITEMA = 0x1307;   // wParam: index, lParam: const TCITEMA*
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;     // returns the previous selection
inline constexpr UINT TCIF_TEXT = 0x0001;
struct TCITEMA {
  UINT mask = 0;
  const char* pszText = nullptr;
  LPARAM lParam = 0;
};

// ---- up-down controls ------------------------------------------------------------------------------------
inline constexpr UINT UDM_SETBUDDY = 0x0469;      // wParam: DialogControl*
inline constexpr UINT UDM_GETBUDDY = 0x046A;
inline constexpr UINT UDM_SETRANGE32 = 0x046F;    // wParam: low, lParam: high
inline constexpr UINT UDM_GETRANGE32 = 0x0470;    // wParam, lParam: int* low, int* high
inline constexpr UINT UDM_SETPOS32 = 0x0471;
inline constexpr UINT UDM_GETPOS32 = 0x0472;

// ---- progress bars ---------------------------------------------------------------------------------------
inline constexpr UINT PBM_SETPOS = 0x0402;        // returns the previous position
inline constexpr UINT PBM_DELTAPOS = 0x0403;
inline constexpr UINT PBM_SETSTEP = 0x0404;
inline constexpr UINT PBM_STEPIT = 0x0405;
inline constexpr UINT PBM_SETRANGE32 = 0x0406;    // wParam: low, lParam: high
inline constexpr UINT PBM_GETPOS = 0x0408;

// ---- list views ------------------------------------------------------------------------------------------
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_INSERTITEMA = 0x1007;   // lParam: const LVITEMA*; returns the index
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
inline constexpr UINT LVM_INSERTCOLUMNA = 0x101B; // wParam: index, lParam: const LVCOLUMNA*
inline constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
inline constexpr UINT LVM_GETITEMTEXTA = 0x102D;  // wParam: item, lParam: LVITEMA* (iSubItem, pszText, cchTextMax)
inline constexpr UINT LVM_SETITEMTEXTA = 0x102E;  // wParam: item, lParam: const LVITEMA* (iSubItem, pszText)
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_PARAM = 0x0004;
struct LVCOLUMNA {
  UINT mask = 0;
  int cx = 0;  // pixels
  const char* pszText = nullptr;
};
struct LVITEMA {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  LPARAM lParam = 0;
};

}  // namespace platform::win
