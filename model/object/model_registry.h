#pragma once
// The model lock and the three process-wide structures it guards: every live model object,
// every live mesh container, and the name registry (lowercased file name to objects, several
// per name, the earliest registered answering a lookup).
#include <string>

#include "platform/sync/recursive_lock.h"

class D3DObject;
struct D3DMesh;

platform::sync::RecursiveLock& ModelLock();

void ListModelObject(D3DObject* object);
void UnlistModelObject(D3DObject* object);
void ListModelMesh(D3DMesh* mesh);
void UnlistModelMesh(D3DMesh* mesh);

// After any entries already holding `key`.
void RegisterModelName(const std::string& key, D3DObject* object);
// The entry of `key` whose value is `object`, if any.
void UnregisterModelName(const std::string& key, D3DObject* object);
D3DObject* FindRegisteredModel(const std::string& key);

// For the shutdown, which destroys whatever is still listed.
void ClearModelNames();
D3DObject* FirstModelObject();
D3DMesh* FirstModelMesh();
