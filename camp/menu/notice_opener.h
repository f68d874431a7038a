#pragma once
// The notice box the camp shows its notices and reports in. The box belongs to the toplevel
// overlay, which lies above the camp and installs the opener at start-up; without one the text
// goes to the log and the box counts as closed at once.
#include <functional>
#include <memory>
#include <string>

namespace velkor::camp {

struct notice_options_t {
  std::function<void()> on_close;
};

// The open box, or null when none opened (the opener then ran on_close itself).
using notice_opener_t =
    std::function<std::shared_ptr<void>(const std::string& text, std::function<void()> on_close, double placement)>;

void install_notice_opener(notice_opener_t opener);
std::shared_ptr<void> open_notice(const std::string& text, std::function<void()> on_close, double placement);

}  // namespace velkor::camp
