#pragma once
// The walk collision's log lines: "Collision: <operation>: <detail>", formatted into a buffer of
// 4096 bytes.

inline constexpr unsigned kCollisionLogCapacity = 4096;

// A longer message is cut before the character that does not fit, never inside a double-byte
// character.
void LogPrintfBuffered(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogCollision(const char* operation, const char* detail);
