/*
 * Turns words typed while the Applications key is held into switches for the overlay and its
 * parts, and wraps caller functions as suppliers for the text panel. A part is on screen when both
 * the overlay's flag and its own flag are set, and update_part calls show or hide only when that
 * result changes. The map of parts holds weak pointers, so a part needs an owner elsewhere, as the
 * text panel has in implement_t.
 */
#include "scene/debugdraw/debug_overlay.h"

#include <cctype>
#include <cstring>
#include <string>

#include "scene/links/scene_links.h"

namespace velkor::debugdraw {
namespace {

bool applications_key_held() { return scene_links::input().key_down(kApplicationsKey); }

// The typed text ends with `word`, compared without regard to case.
bool typed_ends_with(const char* typed, const char* word) {
  const size_t typed_length = std::strlen(typed);
  const size_t word_length = std::strlen(word);
  if (typed_length < word_length) return false;
  // For typed "abcTVisible" and word "tvisible" the lengths are 11 and 8, so the comparison starts
  // at index 3.
  const char* tail = typed + typed_length - word_length;
  for (size_t i = 0; i < word_length; ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

class function_supplier_t : public supplier_t {
 public:
  explicit function_supplier_t(std::function<void(velkor::basic_string_t<char>&)> function)
      : function_(std::move(function)) {}

  const char* line(unsigned index) override {
    if (index != 0) return nullptr;
    // The buffer still holds the text of the previous call, so a function that appends without
    // clearing makes the line grow. It is a member because the returned pointer must outlive this
    // call.
    function_(text_);
    return text_.empty() ? "" : text_.c_str();
  }

 private:
  std::function<void(velkor::basic_string_t<char>&)> function_;
  velkor::basic_string_t<char> text_;
};

}  // namespace

implement_t::implement_t(draw::container_t* draws)
    : text(std::make_shared<text_draw_t>(draws)), text_ptr(text.get()) {
  priority = -2147483647;
  // The overlay is still off at this point, so the part is recorded without being shown.
  register_part('t', text);
}

void implement_t::register_part(char key, const std::shared_ptr<debugdraw::node_t>& part) {
  for (auto it = nodes.begin(); it != nodes.end();) {
    it = it->second.expired() ? nodes.erase(it) : std::next(it);
  }
  update_part(*part);
  nodes[key] = part;
}

void implement_t::update_part(debugdraw::node_t& part) {
  const bool wanted = visible && part.enabled;
  if (wanted == part.shown) return;
  part.shown = wanted;
  if (wanted) {
    part.show();
  } else {
    part.hide();
  }
}

void implement_t::input(const inputter::state_t& state) {
  if (!state.active || !applications_key_held()) return;
  char* typed = scene_links::shell().typed_text();
  if (typed == nullptr) return;
  const auto play = scene_links::shell().play_effect;
  if (typed_ends_with(typed, "plimsoker")) {
    // Emptying the shared buffer keeps the same word from firing again on the next pass. It also
    // means that no part word can match in the loop below during this pass.
    typed[0] = '\0';
    visible = !visible;
    for (auto& [key, weak] : nodes) {
      if (auto part = weak.lock()) update_part(*part);
    }
    play(visible ? "se001" : "se002");
  }
  if (!visible) return;
  for (auto& [key, weak] : nodes) {
    auto part = weak.lock();
    if (!part) continue;
    const std::string word = std::string(1, key) + "visible";
    if (!typed_ends_with(typed, word.c_str())) continue;
    typed[0] = '\0';
    part->enabled = !part->enabled;
    play(part->enabled ? "se001" : "se002");
    update_part(*part);
    return;
  }
  // The letter belongs to no living part, so the text is dropped.
  if (typed_ends_with(typed, "visible")) typed[0] = '\0';
}

debug_t::debug_t(draw::container_t* draws)
    : implement(std::make_shared<implement_t>(draws)), implement_ptr(implement.get()) {}

std::shared_ptr<void> debug_t::raw_push(const std::function<void(velkor::basic_string_t<char>&)>& function) {
  // The caller still gets a handle that is not null, though it stands for no line.
  if (!function) return std::make_shared<int>(0);
  auto supplier = std::make_shared<function_supplier_t>(function);
  // The panel stores a weak pointer, so the returned handle is the supplier's only lasting owner
  // and releasing it takes the line away.
  implement_ptr->text_ptr->add_supplier(supplier);
  return supplier;
}

bool debug_t::text_shown() const {
  if (!applications_key_held()) return false;
  auto found = implement_ptr->nodes.find('t');
  if (found == implement_ptr->nodes.end()) return false;
  auto part = found->second.lock();
  return part && part->shown;
}

}  // namespace velkor::debugdraw
