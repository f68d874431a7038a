#pragma once
// X files made to hurt a reader, built in memory: a reference cycle, a compressed list of
// millions of zeros, and frames by the thousand all naming one frame.
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// "xof 0303txt 0032", "Frame A { Frame B { {A} } }" and a line feed: 44 bytes whose one
// reference leads back into its own branch.
std::string ReferenceCycleXFile();

// A compressed binary file (MSZIP blocks of 32 KiB) whose one Mesh holds one integer list of
// `zeros` zeros: 10 million make about 63 KB, 60 million about 380 KB.
std::vector<uint8_t> CompressedZerosXFile(uint32_t zeros);

// A text file of `references` frames "f0" ... each holding the reference {f<references>}, then
// that frame, empty: 40,000 make about a megabyte.
std::string ManyReferencesXFile(uint32_t references);

}  // namespace test_support
