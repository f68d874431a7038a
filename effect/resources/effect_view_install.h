#pragma once
// Hands the effect list the effect camera and the billboard view (start-up calls it once).
void InstallEffectViewHooks();
