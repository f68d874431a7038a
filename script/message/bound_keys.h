#pragma once
// The decide and cancel keys of the reader's key configuration, asked of the input object.

inline constexpr int kDecideBinding = 4;
inline constexpr int kCancelBinding = 5;

// The binding's key went down this frame; false when the binding has no key.
bool BoundKeyPushed(int binding);
// The binding's key is down; false when the binding has no key.
bool BoundKeyHeld(int binding);
