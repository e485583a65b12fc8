// The library's facade lowerers. A lowerer switches its row on with one line below, for
// example `l.arithShift = &runFacadeLowerer<CGArithShiftLower>;`, and the include of its header
// (math/cg_arithshift.hpp, lookup/cg_rtprelookup.hpp, lookup/cg_interp.hpp,
// lookup/cg_lookupnd.hpp). Rows not switched on leave their calls for later.
#include "facade/facadelowerers.hpp"

#include "lookup/cg_interp.hpp"
#include "lookup/cg_interpndsfun.hpp"
#include "lookup/cg_lookupnd.hpp"
#include "lookup/cg_rtprelookup.hpp"
#include "lookup/cg_vq_lookupnd.hpp"
#include "lookup/cg_vq_prelookup.hpp"
#include "math/cg_arithshift.hpp"

namespace CG {

const FacadeLowerers& FacadeLowerers::standard()
{
    static const FacadeLowerers lowerers = [] {
        FacadeLowerers l;
        l.arithShift = &runFacadeLowerer<CGArithShiftLower>;
        l.prelookup = &runFacadeLowerer<CGPrelookupLower>;
        l.indexSearch = &runFacadeLowerer<CGIndexSearchLower>;
        l.vqIndexSearch = &runFacadeLowerer<CGVQIndexSearchLower>;
        l.lookupnd = &runFacadeLowerer<CGLookupndLower>;
        l.vqLookupnd = &runFacadeLowerer<CGVQLookupndLower>;
        l.interpnd = &runFacadeLowerer<CGInterpndLower>;
        l.vqInterpnd = &runFacadeLowerer<CGVQInterpndLower>;
        l.interpndSfun = &runFacadeLowerer<CGInterpndSfunLower>;
        return l;
    }();
    return lowerers;
}

}  // namespace CG
