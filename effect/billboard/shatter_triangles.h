#pragma once
// The billboard layer's side of shattering a mesh: each face becomes a triangle billboard in its
// layer's batcher, spinning about the axis the mesh drew and flying as the mesh says.
#include "effect/model/shatter_shard.h"

// The triangle of `shard`, registered with its layer's batcher and holding the named effect
// texture; its flight setter, or empty (and nothing made) when the batcher refuses it.
efEffect::shatter_flight_setter_t MakeShatterTriangle(const efEffect::SShatterShard& shard);

// Makes every shattered mesh break into triangles; installing it again changes nothing.
void InstallShatterTriangles();
