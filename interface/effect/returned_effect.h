#pragma once
// The battle view's one-shot effect commands keep nothing they start. An effect that the
// dispatcher hands back unlisted would be neither run nor freed, so it goes to the effect list,
// which runs it to its end and deletes it.
namespace efEffect {
class CEffect;
}

namespace velkor::Interface {

void list_returned_effect(efEffect::CEffect* effect);

}  // namespace velkor::Interface
