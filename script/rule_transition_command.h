#pragma once
// `_trans`: a rule-picture wipe on a layer, or its removal.

// Whether the device runs the built-in "transition" effect; the start-up installs it. Without
// it layers wipe by alpha test.
extern bool (*g_CanUsePixelShader2)();

// `layer` empty: the last layer (a prefix match). `rule` names a picture in "trans"; one without
// alpha wipes by its grey level.
void RunTransCommand(const char* layer, const char* rule, float smooth);
