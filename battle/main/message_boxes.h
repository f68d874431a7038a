#pragma once
// The battle's message boxes as the top node opens them: a yes/no question and a notice. The
// boxes are the view's widgets, whose openers the start-up installs; until then (and without a
// battle) nothing opens, the texts go to the program log, and the callers take the paths of a
// box that failed.
#include <functional>
#include <memory>
#include <string>

namespace velkor::battle {

// The box, or null when none can be opened; `detail` is the yes row's text (empty: the battle's
// word for yes); `answered` runs with the answer when it closes.
using question_box_t = std::function<std::shared_ptr<void>(
    const std::string& question, const std::string& detail, std::function<void(bool yes)> answered)>;
void install_question_box(question_box_t opener);
std::shared_ptr<void> open_question_box(const std::string& question, const std::string& detail,
                                        std::function<void(bool yes)> answered);

// The box, or null when none can be opened.
using notice_box_t = std::function<std::shared_ptr<void>(const std::string& text)>;
void install_notice_box(notice_box_t opener);
std::shared_ptr<void> open_notice_box(const std::string& text);

}  // namespace velkor::battle
