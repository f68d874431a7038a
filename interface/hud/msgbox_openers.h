#pragma once
// The battle's notices and questions as the battle's top node asks for them: boxes on the
// running battle's core, or null without a battle.
#include <functional>
#include <memory>
#include <string>

namespace velkor::Interface {

std::shared_ptr<void> open_battle_notice(const std::string& text);
// An empty yes text shows the battle's own word for yes; the cursor starts on yes.
std::shared_ptr<void> open_battle_question(const std::string& question, const std::string& yes_text,
                                           std::function<void(bool yes)> answered);

}  // namespace velkor::Interface
