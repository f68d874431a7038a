#pragma once
// The launcher's first tab: the maker's information page for this product. The page is fetched
// from the information server on a worker while network use is allowed and the server's
// address is set (a loading line shows meanwhile), or read from the local "index.html"
// otherwise, and shown as text whose links open in the user's browser.
#include <string>
#include <string_view>

#include "platform/win/dialog.h"

platform::win::INT_PTR InfoPageDialogProc(platform::win::Dialog* page, platform::win::UINT message,
                                          platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Makes the launcher build its information tab with InfoPageDialogProc (the settings tab stays
// as the launcher builds it).
void InstallLauncherInformationPage();

// The page's address (code page 932, at most 2,083 characters): the information server's base
// address or the local "index.html", then "?" and the product query; for the local page also
// "&title=" and the program's escaped file description. The server is used while network use
// is allowed and its address is set.
std::string BuildInformationPageUrl();
std::string BuildInformationPageUrlFor(bool server);

// The text of an HTML page for a link control: tags dropped except links (kept as
// <a href="...">...</a>), line breaks for block ends, runs of white space made one blank,
// character references decoded (escaped angle brackets become full-width ones so that they
// never read as mark-up), script, style and head contents left out.
std::wstring InformationPageText(std::wstring_view html);

// The control that shows the page's text, over the browser host area.
inline constexpr int kInformationTextControl = 1298;
