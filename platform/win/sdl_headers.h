#pragma once
// SDL for the platform layer's headers. SDL's CPU-feature header would pull in every x86
// intrinsics header (AVX-512 included), which nothing here uses and which made up a quarter of
// what each source including SDL had to parse.
#ifndef SDL_DISABLE_IMMINTRIN_H
#define SDL_DISABLE_IMMINTRIN_H
#endif
#include <SDL.h>
