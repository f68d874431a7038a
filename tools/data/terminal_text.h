#pragma once
// Code page 932 text to UTF-8 for the terminal; bytes that are no character show as \xNN.
#include <string>

std::string ToTerminalText(const std::string& text);
