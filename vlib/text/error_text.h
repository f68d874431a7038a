#pragma once
// Texts for Windows error numbers and HRESULTs in log lines.
#include <cstdint>
#include <string>

// The symbolic name of a COM, Direct3D, D3DX or DirectSound result; else our words for the
// Windows errors the game meets (also wrapped as HRESULT 0x8007xxxx); "success" for 0; else
// the code as "0x%08x". Returns the text of `text`.
const char* ErrorCodeToText(std::string& text, uint32_t code);

// The same text in one of 16 rotating strings: valid until 16 further calls from any thread.
const char* GetErrorText(uint32_t code);
