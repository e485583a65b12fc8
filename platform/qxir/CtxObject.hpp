// Base of the objects a context owns. A context frees its objects only when it dies, so
// pointers to removed nodes and destroyed functions stay valid until then.
#pragma once

namespace CG {

class CtxObject {
public:
    CtxObject() = default;
    virtual ~CtxObject() = default;
    CtxObject(const CtxObject&) = delete;
    CtxObject& operator=(const CtxObject&) = delete;
};

}  // namespace CG
