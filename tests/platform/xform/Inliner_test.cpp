// The predicate-driven inliner over module scopes.
#include "xform/Inliner.hpp"

#include "ModuleFixture.hpp"

namespace {

using xformtest::ModuleTest;

// Accepts the calls of the named callees, keeps the named ones, and records what it saw.
class NamedPredicate : public CG::InlineableFcnPredicate {
public:
    std::vector<std::string> inline_;
    std::vector<std::string> keep;
    int asked = 0;
    bool shouldInlineCall(CG::AbstractCallExpr* aCall) override
    {
        ++asked;
        std::string n = aCall->calleeFcn()->name();
        return std::find(inline_.begin(), inline_.end(), n) != inline_.end();
    }
    bool shouldKeepFcn(CG::Fcn* aFcn) override
    {
        return std::find(keep.begin(), keep.end(), std::string(aFcn->name())) != keep.end();
    }
};

class RecordingFinalize : public CG::InlineableFcnFinalize {
public:
    std::vector<std::string> finalized;
    void finalizeFcn(CG::Fcn* aFcn) override { finalized.push_back(aFcn->name()); }
};

using InlinerTest = ModuleTest;

TEST_F(InlinerTest, InlinesTheAcceptedCallsAndTheCallsTheyBringIn)
{
    NamedPredicate predicate;
    predicate.inline_ = {"split", "poly"};
    predicate.keep = {"split", "poly"};
    RecordingFinalize finalize;
    CG::Inliner inliner(&ctx, &predicate, &finalize);
    inliner.addModuleScope(module);
    // split first (symbol order): its poly; then top: split, whose body has poly inlined already.
    EXPECT_EQ(inliner.run(), 2u);
    EXPECT_EQ(calleeNames(top), std::vector<std::string>{"sq"});
    EXPECT_EQ(calleeNames(split), std::vector<std::string>{"sq"});
    EXPECT_EQ(finalize.finalized, (std::vector<std::string>{"split", "top"}));
    for (CG::Fcn* f : {top, split, poly}) {
        expectUnchanged(f);
    }
    EXPECT_FALSE(split->isDestroyed());
}

TEST_F(InlinerTest, ACalleeNotKeptGoesWhenNothingCallsItAnyMore)
{
    NamedPredicate predicate;
    predicate.inline_ = {"poly", "rec"};
    CG::Inliner inliner(&ctx, &predicate, nullptr);
    inliner.addModuleScope(module);
    inliner.run();
    // poly was called only by split: gone. rec calls itself and is never inlined into itself.
    EXPECT_TRUE(poly->isDestroyed());
    EXPECT_FALSE(rec->isDestroyed());
    EXPECT_EQ(calleeNames(rec), std::vector<std::string>{"rec"});
    for (CG::Fcn* f : {top, split, rec}) {
        expectUnchanged(f);
    }
}

TEST_F(InlinerTest, TheBasePredicateFollowsTheInlineFlags)
{
    sq->setFlags(CG_Obj::FLAG_MUST_INLINE);
    split->setFlags(CG_Obj::FLAG_MUST_INLINE | CG_Obj::FLAG_MUST_NOT_INLINE);
    CG::Inliner inliner(&ctx, nullptr, nullptr);
    inliner.addModuleScope(module);
    inliner.run();
    EXPECT_EQ(calleeNames(top), std::vector<std::string>{"split"});
    EXPECT_EQ(calleeNames(poly), std::vector<std::string>{});
    for (CG::Fcn* f : {top, poly, unused}) {
        expectUnchanged(f);
    }
}

}  // namespace
