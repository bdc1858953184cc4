#pragma once
// Rectangle helpers the panel manager applies to layer roots and new panels.
#include "engine/core/node.h"

// Anchors 0..1 and offsets 0: the node covers its parent. Adds a rectangle when it has none.
void StretchToParent(engine::Node& node);
// Size delta and anchored position 0, when the node has a rectangle.
void ResetRectOffsets(engine::Node& node);
