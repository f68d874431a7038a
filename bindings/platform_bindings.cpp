/*
 * Answers scripts' questions about the kind of build and passes their web and server requests to
 * shell_links(). Many of the functions give a constant once their arguments are checked, so
 * scripts see a release build without debug, league or streaming mode. Web addresses and server
 * paths are tested here before they are handed on. The server's answer and the two encoders'
 * results are held to fixed lengths, by cutting or, for Base64, by refusing.
 */
#include "bindings/platform_bindings.h"

#include <strings.h>

#include <cstring>
#include <string>

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/shell_links.h"
#include "vlib/log.h"
#include "vlib/text/web_encoding.h"

namespace {

// The script functions' result buffers hold 4,096 bytes with their terminator.
constexpr size_t kResultBytes = 4095;
// One byte less than kResultBytes; only _UrlEncode uses this limit.
constexpr size_t kUrlEncodedBytes = 4094;

// Only plain web addresses are handed to the desktop: whatever a script passes must not become
// a local file, another scheme or a second argument of the opener.
bool IsWebAddress(const std::string& address) {
  const bool web = strncasecmp(address.c_str(), "https://", 8) == 0 || strncasecmp(address.c_str(), "http://", 7) == 0;
  if (!web) return false;
  // The unsigned type matters: as negative signed chars, bytes from 0x80 up would fall under the
  // 0x20 bound and be refused.
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// A path below the product's folder on the information server: no query, fragment, user part,
// backslash or parent step of its own.
bool IsServerPath(const char* path) {
  if (std::strpbrk(path, "?#@\\") != nullptr) return false;
  // Two dots in a row are refused wherever they stand, so 'news/a..b' fails just as 'news/../b'
  // does.
  return std::strstr(path, "..") == nullptr;
}

}  // namespace

int tolua_CheckTypeName(lua_State* L) {
  CHECK_ARGS("CheckTypeName", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // 'release' in any letter case gives true, every other name false.
  return PushBoolean(L, strcasecmp(TextArgument(L, 1), "release") == 0);
}

int tolua_IsDebug(lua_State* L) {
  NO_ARGS("IsDebug");
  return PushBoolean(L, false);
}

int tolua_IsLeague(lua_State* L) {
  NO_ARGS("IsLeague");
  return PushBoolean(L, false);
}

int tolua_IsStreaming(lua_State* L) {
  NO_ARGS("IsStreaming");
  return PushBoolean(L, false);
}

int tolua_IsSkipBattle(lua_State* L) {
  NO_ARGS("IsSkipBattle");
  return PushBoolean(L, false);
}

int tolua_IsSkipTrain(lua_State* L) {
  NO_ARGS("IsSkipTrain");
  return PushBoolean(L, false);
}

int tolua_IsEntryRanking(lua_State* L) {
  NO_ARGS("IsEntryRanking");
  return PushBoolean(L, false);
}

int tolua__IsSteam(lua_State* L) {
  NO_ARGS("_IsSteam");
  return PushBoolean(L, false);
}

int tolua_set_btlskipmode_id(lua_State* L) {
  CHECK_ARGS("set_btlskipmode_id", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The id is dropped, so get_btlskipmode_id goes on answering 0 whatever was set.
  return 0;
}

int tolua_get_btlskipmode_id(lua_State* L) {
  NO_ARGS("get_btlskipmode_id");
  return PushInteger(L, 0);
}

int tolua_get_btlskipmode_text(lua_State* L) {
  CHECK_ARGS("get_btlskipmode_text", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  return PushText(L, "");
}

int tolua__GetPellarin(lua_State* L) {
  NO_ARGS("_GetPellarin");
  return PushInteger(L, 0);
}

int tolua__GetQuostin(lua_State* L) {
  NO_ARGS("_GetQuostin");
  return PushInteger(L, 0);
}

int tolua__GetRindavel(lua_State* L) {
  NO_ARGS("_GetRindavel");
  return PushInteger(L, 0);
}

int tolua__GetSothmira(lua_State* L) {
  NO_ARGS("_GetSothmira");
  return PushInteger(L, 0);
}

int tolua__GetMarrowen(lua_State* L) {
  NO_ARGS("_GetMarrowen");
  // Answers 1, where the four similar functions above answer 0.
  return PushInteger(L, 1);
}

int tolua__QueryName(lua_State* L) {
  CHECK_ARGS("_QueryName", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const int which = IntegerArgument(L, 1);
  // Names exist for 1 to 3; any other number gets an empty text without asking shell_links().
  if (which < 1 || which > 3) return PushText(L, "");
  std::string name = shell_links().program_name(which);
  // Only number 3 has a fallback, so 1 and 2 can come back empty.
  if (which == 3 && name.empty()) name = "Ostrelan";
  return PushText(L, name);
}

int tolua__ShowWebSite(lua_State* L) {
  CHECK_ARGS("_ShowWebSite", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 3, &tolua_err));
  const int page = IntegerArgument(L, 1);
  // Page 0 opens the address given by the script. Pages 1 to 9 are looked up by number, and the
  // second argument, though its type is checked, is then not read.
  if (page < 0 || page > 9) return 0;
  const std::string address = page == 0 ? std::string(TextArgument(L, 2)) : shell_links().web_page(page);
  // A page without an address is passed over silently, while an address of the wrong form is
  // logged below.
  if (address.empty()) return 0;
  // Looked-up pages go through the same test as the script's own address.
  if (!IsWebAddress(address)) {
    LogPrintf("_ShowWebSite: page %d is not an http or https address; nothing is opened.", page);
    return 0;
  }
  shell_links().open_address(address);
  return 0;
}

int tolua__RequestGameServer(lua_State* L) {
  CHECK_ARGS("_RequestGameServer", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                       tolua_isnoobj(L, 3, &tolua_err));
  // A nil argument passes the string check and is read as a null pointer, which is handed on as
  // null. The path test below therefore has to skip a null path, since strpbrk and strstr need a
  // real string.
  const char* path = tolua_tostring(L, 1, nullptr);
  const char* query = tolua_tostring(L, 2, nullptr);
  if (path != nullptr && !IsServerPath(path)) {
    LogPrintf("_RequestGameServer: the path leaves the product's folder on the server; nothing is asked.");
    return PushText(L, "");
  }
  std::string answer = shell_links().request_info_server(path, query);
  // A longer answer is cut to its first 4,095 bytes, which leaves room for the terminator.
  if (answer.size() > kResultBytes) answer.resize(kResultBytes);
  return PushText(L, answer);
}

int tolua_RequestGameServer(lua_State* L) {
  CHECK_ARGS("RequestGameServer", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                      tolua_isnoobj(L, 3, &tolua_err));
  // The name without the underscore asks no server: whatever the arguments, the answer is empty.
  return PushText(L, "");
}

int tolua_CheckUpdate(lua_State* L) {
  NO_ARGS("CheckUpdate");
  return PushBoolean(L, shell_links().check_update());
}

int tolua__EncodeBase64(lua_State* L) {
  CHECK_ARGS("_EncodeBase64", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  const char* text = TextArgument(L, 1);
  // The text up to its first NUL, as the scripts' strings reach the encoder.
  const std::string encoded = EncodeBase64Text(text, std::strlen(text), tolua_toboolean(L, 2, 0) != 0, false);
  // A result that is too long is refused whole, because cut Base64 would decode to incomplete
  // data. In plain padded Base64, 3,069 bytes become 4,092 characters and fit, while 3,070 become
  // 4,096 and do not.
  if (encoded.size() > kResultBytes) {
    LogPrintf("_EncodeBase64: %zu characters do not fit the result of %zu; the answer is empty.", encoded.size(),
              kResultBytes);
    return PushText(L, "");
  }
  return PushText(L, encoded);
}

int tolua__UrlEncode(lua_State* L) {
  CHECK_ARGS("_UrlEncode", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  std::string encoded = UrlEncodeText(TextArgument(L, 1));
  // Here a long result is shortened rather than refused: 5,000 characters come back as the first
  // 4,094.
  if (encoded.size() > kUrlEncodedBytes) encoded.resize(kUrlEncodedBytes);
  return PushText(L, encoded);
}
