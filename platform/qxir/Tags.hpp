// Source tags: the modelled element a node came from. New nodes that stand for an old one
// carry its tag.
#pragma once

namespace CG {

class Node;
class Region;

// The tag a node made for aFrom carries.
int deriveTag(const Node* aFrom);
// Gives every statement of the region and every expression node in them the tag (and source
// location, when they have none) of aFrom.
void deriveTagsInRegion(Region* aRegion, const Node* aFrom);

}  // namespace CG
