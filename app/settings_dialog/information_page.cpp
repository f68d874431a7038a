/*
 * Loads an HTML page, reduces it to text with links and shows it in a link control on a launcher
 * tab. A local page is read and shown during dialog initialisation; a server page is fetched by a
 * detached thread into a shared PendingFetch, which a dialog timer polls until it is done. Both
 * ways end in ShowResult, which decodes the bytes and passes them through InformationPageText. The
 * thread touches no dialog; the handlers of InfoPageDialogProc do that. Clicked links go to the
 * desktop when they are web addresses.
 */
#include "app/settings_dialog/information_page.h"

#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/network/game_server_requests.h"
#include "app/network/http_client.h"
#include "app/dialogs/launcher_dialog.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "platform/codepage/codepage.h"
#include "platform/shell/shell_open.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

#include "app/settings_dialog/window_names.h"

namespace {

constexpr int kHostControl = 1297;
constexpr size_t kUrlCharacters = 2083;
// Larger pages are not shown; the maker's page is a few kilobytes.
constexpr uint32_t kPageBytesLimit = 1u << 20;
constexpr int kDocumentResourceKind = 3;

// The server's page is fetched on a worker, so that a slow or unreachable server leaves the
// launcher responsive; the page shows this line meanwhile and looks for the answer on a timer.
constexpr const wchar_t* kLoadingLine = L"読み込み中...";
constexpr uintptr_t kFetchTimer = 1;
constexpr UINT kFetchPollMs = 50;

struct FetchResult {
  bool ok = false;
  int status = 0;  // HTTP status, 0 for the local page
  std::string bytes;
};

FetchResult FetchFromServer(const std::string& url) {
  FetchResult result;
  HttpClient client;
  // The buffer is allocated at the full limit up front; `count` then says how much of it is page,
  // and the rest is dropped below.
  std::string received(kPageBytesLimit, '\0');
  uint32_t count = 0;
  if (client.HasInternet() && client.OpenUrl(url.c_str())) {
    result.ok = client.Read(received.data(), kPageBytesLimit, &count, false);
    result.status = client.StatusCode();
  }
  client.Close();
  if (result.ok) result.bytes.assign(received.data(), count);
  return result;
}

FetchResult FetchLocalPage(const std::string& url) {
  FetchResult result;
  // BuildInformationPageUrlFor appends a query to the local path as well, so it is cut off here:
  // "index.html?a=b" opens "index.html".
  const std::string path = url.substr(0, url.find('?'));
  uint32_t size = 0;
  void* block = LoadWholeFile(path.c_str(), &size, kPageBytesLimit);
  if (!block) return result;
  result.bytes.assign(static_cast<const char*>(block), size);
  std::free(block);
  result.ok = true;
  return result;
}

void LogNavigationError(const FetchResult& result, const std::string& url) {
  LogPrintf("[Infomation Navigate error]");
  if (result.status != 0) LogPrintf("Status code: %ld", static_cast<long>(result.status));
  LogPrintf("URL        : %s", url.c_str());
  LogPrintf("%s", "");
}

// Pages are UTF-8 or, failing that, code page 932.
std::wstring DecodePage(const std::string& bytes) {
  std::wstring text = platform::codepage::utf8_to_wide(bytes);
  if (text.empty() && !bytes.empty()) platform::codepage::to_wide(bytes, 932, text);
  return text;
}

// Works character by character, so the result has the same length as the input. HrefOf and
// InformationPageText rely on that when they use positions found in the lowered copy on the
// original text.
std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower;
}

// Success is reported through `known`, and on false the caller keeps the text as written. Numeric
// references are decimal or, after "x", hexadecimal; surrogates, zero and values above 0x10FFFF
// are refused. "#60" and "#x3C" become the full-width bracket just as "lt" does.
wchar_t EntityCharacter(std::wstring_view name, bool* known) {
  *known = true;
  if (name == L"amp") return L'&';
  if (name == L"lt") return L'＜';
  if (name == L"gt") return L'＞';
  if (name == L"quot") return L'"';
  if (name == L"apos") return L'\'';
  if (name == L"nbsp") return L' ';
  if (name.size() > 1 && name[0] == L'#') {
    const bool hex = name[1] == L'x' || name[1] == L'X';
    const std::wstring digits(name.substr(hex ? 2 : 1));
    if (!digits.empty() && digits.size() <= 7) {
      wchar_t* end = nullptr;
      const unsigned long code = std::wcstoul(digits.c_str(), &end, hex ? 16 : 10);
      // `*end == 0` rejects digits followed by other characters, such as "12z".
      if (end && *end == 0 && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        if (code == '<') return L'＜';
        if (code == '>') return L'＞';
        return static_cast<wchar_t>(code);
      }
    }
  }
  *known = false;
  return 0;
}

std::wstring DecodeEntities(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      const size_t semicolon = text.find(L';', i + 1);
      // At most nine characters may stand between '&' and ';', so a plain ampersand with a
      // semicolon far behind it is left alone. Decoding is a single pass: "&amp;lt;" yields
      // "&lt;", which is not decoded again.
      if (semicolon != std::wstring_view::npos && semicolon - i <= 10) {
        bool known = false;
        const wchar_t c = EntityCharacter(text.substr(i + 1, semicolon - i - 1), &known);
        if (known) {
          out.push_back(c);
          i = semicolon;
          continue;
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The value of the href attribute of an opening tag's text, or empty.
std::wstring HrefOf(std::wstring_view tag) {
  const std::wstring lower = Lower(tag);
  size_t at = lower.find(L"href");
  while (at != std::wstring::npos) {
    size_t i = at + 4;
    while (i < tag.size() && std::iswspace(static_cast<wint_t>(tag[i]))) ++i;
    if (i < tag.size() && tag[i] == L'=') {
      ++i;
      while (i < tag.size() && std::iswspace(static_cast<wint_t>(tag[i]))) ++i;
      if (i >= tag.size()) return {};
      // A quoted value runs to the same kind of quote and may hold blanks; an unquoted one ends at
      // the first white space.
      const wchar_t quote = (tag[i] == L'"' || tag[i] == L'\'') ? tag[i] : 0;
      const size_t start = quote ? i + 1 : i;
      size_t end = start;
      while (end < tag.size() && (quote ? tag[end] != quote : !std::iswspace(static_cast<wint_t>(tag[end])))) ++end;
      std::wstring value = DecodeEntities(tag.substr(start, end - start));
      // The link control reads the value up to the next quote.
      for (wchar_t& c : value) {
        if (c == L'"') c = L'\'';
      }
      return value;
    }
    // This "href" had no '=' behind it, so it was not the attribute; the search goes on after it.
    at = lower.find(L"href", at + 4);
  }
  return {};
}

// Expects a lower-case name with its slash kept. Headings break the line at their closing tag,
// while paragraphs and list items do so at both ends.
bool IsBlockEnd(const std::wstring& name) {
  static const wchar_t* const kBlocks[] = {L"br", L"p", L"/p", L"div", L"/div", L"/h1", L"/h2", L"/h3", L"/h4",
                                           L"/h5", L"/h6", L"li", L"/li", L"tr", L"/tr", L"/table", L"hr", L"/ul"};
  for (const wchar_t* block : kBlocks) {
    if (name == block) return true;
  }
  return false;
}

Dialog* CreateInformationLauncherPage(DialogControl* tab, int index, LPARAM flag) {
  if (index == 0) return CreateDialogOnControl(kInfoPageLayout, tab, &InfoPageDialogProc, flag);
  // Every other tab as the launcher itself builds it.
  SetLauncherPageFactory(nullptr);
  // The factory is taken out around this call so that the launcher's own builder runs, and put
  // back afterwards so that the next tab is offered to this function again.
  Dialog* page = CreateLauncherPage(tab, index, flag);
  SetLauncherPageFactory(&CreateInformationLauncherPage);
  return page;
}

// The server path calls this twice, first with the loading line and then with the answer. The
// first call creates the text control over the host control's area, or over the whole client area
// when that can't be found; the later one just replaces the text.
void ShowPage(Dialog* page, const std::wstring& text) {
  if (DialogControl* shown = GetDlgItem(page, kInformationTextControl)) {
    SetWindowTextW(shown, text.c_str());
    return;
  }
  DialogControl* host = GetDlgItem(page, kHostControl);
  RECT area{};
  if (!host || !GetControlRect(host, &area)) GetClientRect(page, &area);
  DialogControl* shown = CreateControl(page, kInformationTextControl, ControlKind::Link, "", area,
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, host);
  if (shown) SetWindowTextW(shown, text.c_str());
}

void ShowResult(Dialog* page, const FetchResult& result, const std::string& url) {
  if (!result.ok) {
    LogNavigationError(result, url);
    ShowPage(page, L"");
    return;
  }
  ShowPage(page, InformationPageText(DecodePage(result.bytes)));
}

// A fetch the worker fills in; the worker keeps it alive after the page has gone.
struct PendingFetch {
  std::mutex lock;
  bool done = false;
  FetchResult result;
  std::string url;
};

// Maps an open page to its fetch. The dialog's handlers use it and the worker does not, so it has
// no lock of its own.
std::map<Dialog*, std::shared_ptr<PendingFetch>>& PendingFetches() {
  static std::map<Dialog*, std::shared_ptr<PendingFetch>> fetches;
  return fetches;
}

bool UsesServer() {
  std::string base;
  return ConnectNetwork && GetInfoServerUrl(base, "InformationPage");
}

void OnInformationInitDialog(Dialog* page) {
  ReparentToGrandparent(page);
  // Decided once, so that the address and the way of fetching agree.
  const bool server = UsesServer();
  const std::string url = BuildInformationPageUrlFor(server);
  if (!server) {
    ShowResult(page, FetchLocalPage(url), url);
    return;
  }
  ShowPage(page, kLoadingLine);
  auto fetch = std::make_shared<PendingFetch>();
  fetch->url = url;
  std::thread([fetch] {
    // The slow request runs outside the lock; otherwise the timer handler would block the launcher
    // for as long as the server takes.
    FetchResult result = FetchFromServer(fetch->url);
    std::lock_guard guard(fetch->lock);
    fetch->result = std::move(result);
    fetch->done = true;
  }).detach();
  PendingFetches()[page] = fetch;
  SetTimer(page, kFetchTimer, kFetchPollMs);
}

void OnFetchTimer(Dialog* page) {
  auto found = PendingFetches().find(page);
  if (found == PendingFetches().end()) {
    KillTimer(page, kFetchTimer);
    return;
  }
  // This copy keeps the record alive past the erase below, because `fetch->url` is still needed
  // for ShowResult.
  const std::shared_ptr<PendingFetch> fetch = found->second;
  FetchResult result;
  {
    std::lock_guard guard(fetch->lock);
    // Not finished yet: the timer keeps running and asks again after the next period.
    if (!fetch->done) return;
    result = std::move(fetch->result);
  }
  KillTimer(page, kFetchTimer);
  PendingFetches().erase(found);
  ShowResult(page, result, fetch->url);
}

void OnInformationDestroy(Dialog* page) {
  KillTimer(page, kFetchTimer);
  // Drops the dialog's reference only. A worker still running holds its own, finishes into a
  // record nobody reads, and frees it at the end.
  PendingFetches().erase(page);
}

void OnLinkClicked(const NMLINK& link) {
  const std::string url = link.szUrl ? link.szUrl : "";
  // Tests the start of the address, so relative links and other schemes do nothing when clicked.
  if (url.rfind("http:", 0) != 0 && url.rfind("https:", 0) != 0) return;
  std::wstring wide;
  if (!platform::codepage::to_wide(url, 932, wide)) return;
  platform::shell::OpenWithDesktop(std::wstring_view(wide));
}

}  // namespace

std::string BuildInformationPageUrl() { return BuildInformationPageUrlFor(UsesServer()); }

std::string BuildInformationPageUrlFor(bool server) {
  std::string url;
  if (server) {
    GetInfoServerUrl(url, "InformationPage");
  } else {
    const char* local = GetResourcePathA(kDocumentResourceKind, "index.html");
    if (local) url = local;
  }
  url += '?';
  url += BuildProductQuery(nullptr);
  if (!server) {
    url += "&title=";
    url += UrlEncodeText(GetFileDescription());
  }
  if (url.size() > kUrlCharacters) url.resize(kUrlCharacters);
  return url;
}

// Text collects in `text` until a tag ends it; `flush` then decodes it and appends it to `out`.
// "<p>Hi &amp; <b>bye</b></p>" becomes "Hi & bye": the first break is dropped because `out` is
// empty, and the last one is trimmed at the end.
std::wstring InformationPageText(std::wstring_view html) {
  std::wstring out;
  std::wstring text;  // pending text, white space not yet collapsed
  bool in_link = false;
  auto flush = [&]() {
    // Decoding comes before collapsing, so blanks written as "&nbsp;" merge with their neighbours
    // too. A line feed left at this point came from a character reference, since those in the
    // source have already become blanks.
    const std::wstring decoded = DecodeEntities(text);
    for (wchar_t c : decoded) {
      if (std::iswspace(static_cast<wint_t>(c)) && c != L'\n') {
        if (!out.empty() && out.back() != L' ' && out.back() != L'\n') out.push_back(L' ');
      } else {
        out.push_back(c);
      }
    }
    text.clear();
  };
  auto line_break = [&]() {
    while (!out.empty() && out.back() == L' ') out.pop_back();
    // Allows two line feeds in a row at most, that is one empty line: "A</p><p>B" gives "A", two
    // line feeds, "B", and further block tags between them add nothing.
    if (!out.empty() && !(out.size() >= 2 && out[out.size() - 1] == L'\n' && out[out.size() - 2] == L'\n')) {
      out.push_back(L'\n');
    }
  };
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] != L'<') {
      text.push_back(html[i] == L'\n' || html[i] == L'\r' || html[i] == L'\t' ? L' ' : html[i]);
      ++i;
      continue;
    }
    if (html.substr(i, 4) == L"<!--") {
      const size_t end = html.find(L"-->", i + 4);
      // An unclosed comment swallows the rest of the page. A closed one does not flush, so the
      // text on both sides of it stays joined.
      i = end == std::wstring_view::npos ? html.size() : end + 3;
      continue;
    }
    const size_t close = html.find(L'>', i + 1);
    if (close == std::wstring_view::npos) {
      text.append(html.substr(i));
      break;
    }
    const std::wstring_view tag = html.substr(i + 1, close - i - 1);
    size_t name_end = 0;
    // Stopping at '/' makes "br/" read as "br". A closing tag stops at position 0 and is read
    // again below with its slash, giving names such as "/a".
    while (name_end < tag.size() && !std::iswspace(static_cast<wint_t>(tag[name_end])) && tag[name_end] != L'/') {
      ++name_end;
    }
    if (name_end == 0 && !tag.empty() && tag[0] == L'/') {
      name_end = 1;
      while (name_end < tag.size() && !std::iswspace(static_cast<wint_t>(tag[name_end]))) ++name_end;
    }
    const std::wstring name = Lower(tag.substr(0, name_end));
    i = close + 1;
    if (name == L"script" || name == L"style" || name == L"head" || name == L"title") {
      const std::wstring lower_rest = Lower(html.substr(i));
      // The contents are skipped unparsed up to the matching closing tag, so a '<' inside a script
      // is not taken for a tag. Without a closing tag the rest of the page is dropped.
      const size_t end = lower_rest.find(L"</" + name);
      if (end == std::wstring::npos) {
        i = html.size();
      } else {
        const size_t end_close = html.find(L'>', i + end);
        i = end_close == std::wstring_view::npos ? html.size() : end_close + 1;
      }
      continue;
    }
    flush();
    if (name == L"a") {
      const std::wstring href = HrefOf(tag);
      // Links are not nested in the output: a new anchor first closes the one still open, and the
      // end of the page does the same.
      if (in_link) out += L"</a>";
      out += L"<a href=\"" + href + L"\">";
      in_link = true;
    } else if (name == L"/a") {
      if (in_link) out += L"</a>";
      in_link = false;
    } else if (IsBlockEnd(name)) {
      line_break();
    }
  }
  flush();
  if (in_link) out += L"</a>";
  while (!out.empty() && (out.back() == L' ' || out.back() == L'\n')) out.pop_back();
  size_t start = 0;
  while (start < out.size() && (out[start] == L' ' || out[start] == L'\n')) ++start;
  return out.substr(start);
}

void InstallLauncherInformationPage() { SetLauncherPageFactory(&CreateInformationLauncherPage); }

INT_PTR InfoPageDialogProc(Dialog* page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInformationInitDialog(page);
      return 1;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // The id and code are checked before the cast below, because other notifications carry a
      // different structure behind the common header. NM_RETURN is the keyboard's counterpart of a
      // click.
      if (header && header->idFrom == static_cast<uintptr_t>(kInformationTextControl) &&
          (header->code == NM_CLICK || header->code == NM_RETURN)) {
        OnLinkClicked(*reinterpret_cast<const NMLINK*>(lparam));
        return 1;
      }
      return 0;
    }
    case WM_TIMER:
      if (wparam == kFetchTimer) OnFetchTimer(page);
      return 1;
    case WM_DESTROY:
      OnInformationDestroy(page);
      return 0;
    case WM_USER + 25:
      // The page's text follows the dialog's own scale; nothing to re-apply.
      return 1;
    default:
      return 0;
  }
}
