/*
 * Passes notices to the one installed opener; without it, logs the text and runs on_close at once,
 * so callers that continue from there still do.
 */
#include "camp/menu/notice_opener.h"

#include "vlib/log.h"

namespace velkor::camp {
namespace {

notice_opener_t& opener() {
  static notice_opener_t installed;
  return installed;
}

}  // namespace

void install_notice_opener(notice_opener_t made) { opener() = std::move(made); }

std::shared_ptr<void> open_notice(const std::string& text, std::function<void()> on_close, double placement) {
  if (opener()) return opener()(text, std::move(on_close), placement);
  LogPrintf("camp:notice: no notice box; %s", text.c_str());
  if (on_close) on_close();
  return nullptr;
}

}  // namespace velkor::camp
