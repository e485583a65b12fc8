// Source tags: the modelled element a node came from. New nodes that stand for an old one
// carry its tag.
#pragma once

#include "qxir/SourceLoc.hpp"

class CG_Ctx;

namespace CG {

class Node;
class Region;

// The tag a node made for aFrom carries.
int deriveTag(const Node* aFrom);
// Gives every statement of the region and every expression node in them the tag (and source
// location, when they have none) of aFrom.
void deriveTagsInRegion(Region* aRegion, const Node* aFrom);

}  // namespace CG

namespace CG {

class Fcn;

// Clears the tag and the source location of every statement and expression node of the
// function's graph (attached or not).
void cleanTagsInFcn(Fcn* aFcn);

// While it lives, nodes created in the context carry no source location (a disabled
// source-location propagator).
class DisableTagHandlerSourceLocationPutTag {
public:
    explicit DisableTagHandlerSourceLocationPutTag(::CG_Ctx* aCtx);
    ~DisableTagHandlerSourceLocationPutTag();
    DisableTagHandlerSourceLocationPutTag(const DisableTagHandlerSourceLocationPutTag&) = delete;
    DisableTagHandlerSourceLocationPutTag& operator=(const DisableTagHandlerSourceLocationPutTag&) = delete;

private:
    SourceLocPropagator fPropagator;
};

}  // namespace CG
