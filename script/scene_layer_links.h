#pragma once
// Points the layer code of the device at the scenario's services: the voice page, the
// realtime-scene flag, the transition shader test and the difference-picture limit. The
// start-up calls it once; the two settings come from the shell.
void LinkSceneLayerServices(bool (*canUsePixelShader2)(), bool (*limitDifferenceCG)());
