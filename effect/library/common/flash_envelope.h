#pragma once
// The size curve of pillars, glows and sword flashes: a quick rise over the first 5 %, a hold,
// and a linear fall over the last 30 %.
namespace efEffect {

float EaseFlashEnvelope(double t);

}  // namespace efEffect
