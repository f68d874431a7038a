/*
 * Searches and reorders one function-local vector of raw process pointers, created on first use;
 * name lookups go from the top down.
 */
#include "scene/process/process_stack.h"

#include <algorithm>

#include "scene/process/process.h"

ProcessStackType& ProcessStack() {
  static ProcessStackType stack;
  return stack;
}

ProcessStackType::iterator FindProcess(const char* name) {
  auto& stack = ProcessStack();
  // With Script, Camp on the stack, finding Script returns begin() + 1, which leaves begin() free
  // to mean no match.
  for (auto it = stack.end(); it != stack.begin(); --it) {
    CProcess* candidate = *(it - 1);
    if (candidate != nullptr && candidate->is_named(name)) return it;
  }
  return stack.begin();
}

CProcess* FindProcessByName(const char* name) {
  auto it = FindProcess(name);
  return it == ProcessStack().begin() ? nullptr : *(it - 1);
}

CProcess* GetTopProcess() {
  auto& stack = ProcessStack();
  return stack.empty() ? nullptr : stack.back();
}

bool IsTopProcess(const char* name) {
  CProcess* top = GetTopProcess();
  return top != nullptr && top->is_named(name);
}

CProcess* BringProcessToTop(CProcess* p) {
  if (p == nullptr) return nullptr;
  auto& stack = ProcessStack();
  for (auto it = stack.end(); it != stack.begin(); --it) {
    if (*(it - 1) == p) {
      // Raising Script in Script, Camp, Battle gives Camp, Battle, Script.
      std::rotate(it - 1, it, stack.end());
      return stack.back();
    }
  }
  return nullptr;
}
