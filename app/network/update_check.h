#pragma once
// The update check and its flow: the update server is asked whether a newer release exists
// (it decides, from the version sent in the query); the user is offered the release; its files
// are downloaded into the update folder with a progress dialog (update_download.h).
//
// Downloaded files are never started by the program: when the download is complete the update
// folder is opened on the desktop for the user to run the release's installer.
#include <map>
#include <string>

#include "platform/win/types.h"

class HttpClient;

// Keys of the answer's key=value lines, in matching order.
enum UpdateKey { kUpdateName, kUpdateMajor, kUpdateMinor, kUpdateRevision, kUpdateFile, kUpdateExec, kUpdateKeyCount };

// Several entries may share a key; entries of one key keep the order of their lines.
using UpdateEntryTable = std::multimap<int, std::string>;

inline constexpr int kUpdateAvailableStatus = 101;

// True when the update server reports a newer release. On success the answer text (at most
// 4,096 bytes) is stored in *answer when given. Failures are logged "Connect failed(%d) : %s".
bool CheckForUpdate(HttpClient& client, std::string* answer);

// The script function: a client of its own, the check alone.
bool CheckUpdate();

// The status number of an answer: its first token (delimited by space, CR and LF) read as a
// decimal number; `rest` (when given) receives what follows that token. 0 without a token.
long UpdateAnswerStatus(const std::string& answer, std::string* rest);
// The lines (LF-separated) of `rest` that have the form key=value, for a key of the table
// compared without regard to case. The value is the rest of the line, a CR included.
UpdateEntryTable ParseUpdateEntries(const std::string& rest);

// The table shared by the flow and the download worker.
void SetUpdateEntries(UpdateEntryTable entries);
UpdateEntryTable GetUpdateEntries();
void ClearUpdateEntries();

// What the user is told about the release found.
struct UpdateRelease {
  std::string name;  // first "name" entry
  std::string exec;  // first "exec" entry
  uint16_t major = 0, minor = 0, revision = 0;  // last entry of each, cut to 16 bits
  char letter = ' ';  // 'a' for revision 1 and so on; a space for revision 0
};
UpdateRelease DescribeRelease(const UpdateEntryTable& entries);
// "<name> ver.<major>.<minor 2 digits><letter>" as the question and the dialog title show it.
std::string ReleaseLabel(const UpdateRelease& release);

// The name a downloaded file is saved under: the last part of an address's path (or of a
// path), reduced to safe characters: no folder parts, no "." or ".." names, no control,
// non-ASCII or reserved characters (each becomes '_'), no leading dots or blanks. Empty when
// nothing usable is left.
std::string SafeDownloadName(const std::string& url_or_path);

// The update folder ("<temporary folder>/marrowen_1") and the path of a file in it.
std::wstring UpdateFolderPath();
std::wstring UpdateFilePath(const std::string& safe_name);
// Deletes every plain file of the update folder (sub-folders are skipped); errors are ignored.
void ClearDownloadFolder();

// The whole flow; true when the release was downloaded and its folder shown to the user (the
// caller then ends the program so the installer can replace its files).
bool RunUpdate(HWND owner);
