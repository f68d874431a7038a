#pragma once
// The bodies of the link bindings: naming a sprite layer as a link and starting a link choice.
#include <cstdint>

// `animations` holds five names (normal, hovered, decided, entering, leaving); the first empty
// (or null) name ends them. Nothing happens without a sprite layer of that name.
void SetLink(const char* name, int32_t value, const char* const* animations);
// Starts the choice and holds the script; during a fast-forward answers from ChoiceRecord.
void StartLink(bool cancelAllowed, const char* cursorLink, const char* cancelLink);
// `_haslink`: with an empty name any link, else a link of that name (any case).
bool HasLink(const char* name);
