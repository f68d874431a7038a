#pragma once
// Keeps the camp directly beneath the system menu: when the system menu closes, the camp comes
// back to the top and its focused menu shows its descriptions again.
#include <cstdint>

namespace velkor::camp {

class sysmenu_care_t {
 public:
  sysmenu_care_t();
  ~sysmenu_care_t();
  sysmenu_care_t(const sysmenu_care_t&) = delete;
  sysmenu_care_t& operator=(const sysmenu_care_t&) = delete;

  static void on_system_menu(bool opening, bool game_changed, void* context, int32_t value);

 private:
  bool registered_ = true;
};

}  // namespace velkor::camp
