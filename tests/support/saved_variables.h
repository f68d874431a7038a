#pragma once
// Process-wide integer variables (the game's settings and flags) put back as they were when it
// goes away: a fixture that sets such variables for its tests holds one, made before it sets them.
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace test_support {

class SavedVariables {
 public:
  SavedVariables(std::initializer_list<int*> variables) {
    for (int* variable : variables) saved_.emplace_back(variable, *variable);
  }
  // Every element of an array.
  template <std::size_t N>
  explicit SavedVariables(int (&array)[N]) {
    for (int& element : array) saved_.emplace_back(&element, element);
  }
  ~SavedVariables() {
    for (const auto& [variable, value] : saved_) *variable = value;
  }
  SavedVariables(const SavedVariables&) = delete;
  SavedVariables& operator=(const SavedVariables&) = delete;

 private:
  std::vector<std::pair<int*, int>> saved_;
};

}  // namespace test_support
