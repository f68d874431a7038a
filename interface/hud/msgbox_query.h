#pragma once
// The query box: a question with a yes row and a no row in the middle of the screen, answered
// by choosing a row, by cancel (no) or by the Y and N keys; the answer goes to the caller.
#include <functional>
#include <memory>

#include "interface/hud/msgbox_menu.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"
#include "vlib/text/basic_string.h"

namespace velkor::Interface {

class query_msgbox_t : public suicider::node_t,
                       public suicider::has_on_suicide,
                       public has_menu_t,
                       public pre_shared::enable_pre_shared_from_this<query_msgbox_t> {
 public:
  using on_answer_t = std::function<void(bool yes)>;

  // An empty yes text shows the battle's own word for yes. The cursor starts on the yes row
  // when `default_yes` is set.
  static std::shared_ptr<query_msgbox_t> create(core::core_t* core, const basic_string_t<char>& question,
                                                const basic_string_t<char>& yes_text, on_answer_t on_answer,
                                                bool default_yes);
  static std::shared_ptr<query_msgbox_t> create(core::core_t* core, const basic_string_t<char>& question,
                                                on_answer_t on_answer, bool default_yes);

  query_msgbox_t(std::weak_ptr<query_msgbox_t> self, core::core_t* core, const basic_string_t<char>& question,
                 const basic_string_t<char>& yes_text, on_answer_t on_answer, bool default_yes);
  ~query_msgbox_t() override;

  void on_suicide(bool forced) override;

  core::core_t* core;
  bool default_yes;
  bool answer = false;
  on_answer_t on_answer;

 private:
  void take_yes_no_keys();
};

}  // namespace velkor::Interface
