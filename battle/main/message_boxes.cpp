/*
 * Keeps one replaceable opener per kind of box in a function-local static. The install calls
 * overwrite it, and the open calls forward to it, or log the texts and return null while it is
 * empty.
 */
#include "battle/main/message_boxes.h"

#include <utility>

#include "vlib/log.h"

namespace velkor::battle {

namespace {

question_box_t& question_opener() {
  static question_box_t opener;
  return opener;
}

notice_box_t& notice_opener() {
  static notice_box_t opener;
  return opener;
}

}  // namespace

void install_question_box(question_box_t opener) { question_opener() = std::move(opener); }

std::shared_ptr<void> open_question_box(const std::string& question, const std::string& detail,
                                        std::function<void(bool yes)> answered) {
  // Without an opener `answered` is dropped uncalled, so a caller that gets null must not wait for
  // an answer.
  if (question_opener()) return question_opener()(question, detail, std::move(answered));
  LogPrintf("battle\\btMain(-1): no message box can be opened yet for \"%s\" \"%s\".", question.c_str(),
            detail.c_str());
  return nullptr;
}

void install_notice_box(notice_box_t opener) { notice_opener() = std::move(opener); }

std::shared_ptr<void> open_notice_box(const std::string& text) {
  if (notice_opener()) return notice_opener()(text);
  LogPrintf("battle\\btMain(-1): no message box can be opened yet for \"%s\".", text.c_str());
  return nullptr;
}

}  // namespace velkor::battle
