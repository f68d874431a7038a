#pragma once
// The shell hands its services down to lower folders in records of functions that the start-up
// installs. A member nobody installed must not fail silently: it keeps a stand-in that writes one
// log line naming the record and the member the first time it is called while the game runs, and
// the record's latest installation is remembered, so that a start-up test can list every member
// left out. Tests that build the lower folders alone, with stand-ins, keep the log quiet.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace links_record {

// "record.member" of every member that the latest installation of its record left out, sorted.
std::vector<std::string> Uninstalled();
// The records installed at least once.
std::vector<std::string> InstalledRecords();

// On while the game runs (the start-up turns it on and off); off, stand-ins do not log.
void SetLogUninstalledCalls(bool on);

void NoteInstallation(const char* record, std::vector<const char*> left_out);
// Writes "<record>.<member>: not installed" once per member; false while logging is off.
bool LogUninstalledCall(const char* record, const char* member);

template <typename R, typename... A>
std::function<R(A...)> LoggingStandIn(const char* record, const char* member, std::function<R(A...)> stand_in) {
  auto logged = std::make_shared<bool>(false);
  return [record, member, logged, stand_in = std::move(stand_in)](A... args) -> R {
    if (!*logged) *logged = LogUninstalledCall(record, member);
    return stand_in(std::forward<A>(args)...);
  };
}

// Installs one record member by member: a given member is taken, a missing one gets its stand-in
// wrapped to log, and the members left out are noted when the installer goes.
class Installer {
 public:
  explicit Installer(const char* record) : record_(record) {}
  ~Installer() { NoteInstallation(record_, std::move(left_out_)); }
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

  template <typename F>
  void operator()(const char* member, F& target, F& given, F stand_in) {
    if (given) {
      target = std::move(given);
    } else {
      target = LoggingStandIn(record_, member, std::move(stand_in));
      left_out_.push_back(member);
    }
  }

  // A plain pointer cannot carry a logging stand-in: the reader's own answer for null stays, and
  // a null member is noted as left out.
  template <typename P>
  void Pointer(const char* member, P*& target, P* given) {
    target = given;
    if (given == nullptr) left_out_.push_back(member);
  }

 private:
  const char* record_;
  std::vector<const char*> left_out_;
};

}  // namespace links_record
