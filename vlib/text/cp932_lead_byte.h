#pragma once
// Whether a byte opens a double-byte character of code page 932 (the byte after it is its trail
// byte, which may look like an ASCII letter, '\' or '/').
inline bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Whether a byte can close a double-byte character of code page 932.
inline bool IsCp932TrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}
