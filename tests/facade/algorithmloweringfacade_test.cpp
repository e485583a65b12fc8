// The algorithm lowering facade: the naming state table, element builders, loop queries, the
// facade pass's dispatch rows and the target-library replacement of convolution, FIR and n-D
// lookup calls with its fallback folding.
#include "facade/algorithmloweringfacade.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "facade/facadelowerers.hpp"
#include "facade/loweringswitches.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Expr.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "services/SharedUtilityInterface.hpp"
#include "tfl/AlgorithmTflInfo.hpp"
#include "tfl/TflFacade.hpp"
#include "tfl/TflTarget.hpp"

namespace {

using CG::AlgorithmLoweringFacade;

// ---- Naming ----

// Answers every registration with a fixed text (null allowed) and records the identities.
class FixedAnswerInterface : public SCM::SharedUtilityInterface {
public:
    // Keeps the pointer and not a copy, so the text must outlive the object. The tests pass string
    // literals or null.
    explicit FixedAnswerInterface(const char* aAnswer) : fAnswer(aAnswer) {}
    const char* registerSharedUtility(const SCM::SCMBasicUtilityIdentity& aIdentity,
                                      const SCM::SCMBasicUtilityData& aData) override
    {
        // Recorded before the answer is chosen, so a null or empty answer still leaves its
        // identity and data to check.
        identities.push_back(aIdentity.text());
        data.push_back(aData.text());
        // The null test has to come first, because comparing a null pointer with a std::string is
        // undefined. The text "<echo>" is a marker that hands back the caller's own data text;
        // other texts are returned as they stand.
        return fAnswer == nullptr ? nullptr : (fAnswer == std::string("<echo>") ? aData.text() : fAnswer);
    }
    std::vector<std::string> identities;
    std::vector<std::string> data;

private:
    const char* fAnswer;
};

// What the facade is given as its shared-utility interface. NONE passes a null interface pointer,
// while NUL passes a real interface whose answer is null, so the two reach different paths with
// the same expected name.
enum class Interface { NONE, ECHO, RENAME, EMPTY, NUL };
// Which text getUtilityFcnName must give: the long name, the short name, the interface's
// "shared_util_7", or null when no name was set.
enum class Expect { LONG, SHORT, ANSWER, NONE_SET };

// One row of the state table: the inputs of the naming calls, the order in which they are made and
// the name expected at the end.
struct NamingCase {
    std::string name;
    Interface iface;
    // Value given to the BXFEAT_KMZCGUtilFunctionSanityChecker switch for the whole life of the
    // facade.
    bool hook;
    size_t longLength;       // 0: setUtilityFcnName(null)
    const char* shortName;   // null: no setAltUtilityFcnName
    bool altFirst;           // setAltUtilityFcnName before setUtilityFcnName
    bool altAfterHook;       // setAltUtilityFcnName after setUtilityFcnName (with the hook's state)
    Expect expect;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const NamingCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// Builds a name of exactly aLength characters, so a case can sit right on a length limit. The nine
// characters of "rt_lookup" are padded with letters picked by position: for 12, sizes 9, 10 and 11
// add j, k and l, giving "rt_lookupjkl". Lengths under nine cut the stem, and 0 gives an empty
// string.
std::string nameOf(size_t aLength)
{
    std::string n = "rt_lookup";
    while (n.size() < aLength) {
        n += static_cast<char>('a' + n.size() % 26);
    }
    return n.substr(0, aLength);
}

const char* const kShort = "short_name";
// Exactly 32 characters, one more than the longest name the table treats as short enough. Changing
// its length would move the cases that use it off the limit.
const char* const kShort32 = "short_name_that_is_32_chars_long";

// The table pins the limit between 31 and 32 characters from both sides. With no interface and no
// hook, a long name of 31 stays in use even if a short one is given, and one of 32 gives way to
// the short name. The short name must itself fit: one of 32 characters or an empty one is dropped
// and the long name stays.
std::vector<NamingCase> namingCases()
{
    // Two groups depend on order. After an interface has renamed a 12-character name, a later
    // short name wins although it has 32 characters, so the length limits do not apply there. With
    // the hook on, the long name beats a short name set earlier and an interface's answer, but a
    // short name set afterwards takes over again if the long name has 32 characters, and not if it
    // has 31.
    return {
        {"NoInterfaceLong31KeepsLong", Interface::NONE, false, 31, kShort, false, false, Expect::LONG},
        {"NoInterfaceLong32TakesShort", Interface::NONE, false, 32, kShort, false, false, Expect::SHORT},
        {"NoInterfaceShort32IsDropped", Interface::NONE, false, 32, kShort32, false, false, Expect::LONG},
        {"NoInterfaceEmptyShortIsDropped", Interface::NONE, false, 40, "", false, false, Expect::LONG},
        {"NoInterfaceNoShort", Interface::NONE, false, 40, nullptr, false, false, Expect::LONG},
        {"NoInterfaceShortFirstLong32", Interface::NONE, false, 32, kShort, true, false, Expect::SHORT},
        {"NoInterfaceShortFirstLong31", Interface::NONE, false, 31, kShort, true, false, Expect::LONG},
        {"NoInterfaceNullName", Interface::NONE, false, 0, nullptr, false, false, Expect::NONE_SET},
        {"EchoingInterfaceKeepsLong", Interface::ECHO, false, 40, nullptr, false, false, Expect::LONG},
        {"RenamingInterfaceTakesAnswer", Interface::RENAME, false, 12, nullptr, false, false, Expect::ANSWER},
        {"RenamingInterfaceThenShort", Interface::RENAME, false, 12, kShort32, false, true, Expect::SHORT},
        {"EmptyAnswerKeepsLong", Interface::EMPTY, false, 40, nullptr, false, false, Expect::LONG},
        {"NullAnswerKeepsLong", Interface::NUL, false, 40, nullptr, false, false, Expect::LONG},
        {"InterfaceNullNameUsesNoAnswer", Interface::RENAME, false, 0, nullptr, false, false, Expect::NONE_SET},
        {"HookKeepsLongOverShort", Interface::NONE, true, 32, kShort, true, false, Expect::LONG},
        {"HookKeepsLongOverAnswer", Interface::RENAME, true, 12, nullptr, false, false, Expect::LONG},
        {"HookThenShortTurnsShortOn", Interface::NONE, true, 32, kShort, false, true, Expect::SHORT},
        {"HookThenShortOn31KeepsLong", Interface::NONE, true, 31, kShort, false, true, Expect::LONG},
    };
}

class NamingTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(NamingTest, NameInUse)
{
    const NamingCase& c = GetParam();
    ScopedSwitch hook(*BXFEAT_KMZCGUtilFunctionSanityChecker, c.hook);
    // The count starts from zero here so that the check further down sees just the reads made by
    // this case's facade.
    BXFEAT_KMZCGUtilFunctionSanityChecker->resetReadCount();
    std::unique_ptr<FixedAnswerInterface> iface;
    switch (c.iface) {
    case Interface::NONE: break;
    case Interface::ECHO: iface.reset(new FixedAnswerInterface("<echo>")); break;
    case Interface::RENAME: iface.reset(new FixedAnswerInterface("shared_util_7")); break;
    case Interface::EMPTY: iface.reset(new FixedAnswerInterface("")); break;
    case Interface::NUL: iface.reset(new FixedAnswerInterface(nullptr)); break;
    }
    // The function is made before the baseline is read, so its own pool memory is not counted
    // against the facade.
    CG::Fcn* f = makeFcn("f", {dbl()}, {dbl()});
    size_t baseline = mempool_live_bytes(f->localScope()->pool());
    // For length 0 this is an empty string that is never passed on; the facade gets a null pointer
    // instead.
    std::string longName = nameOf(c.longLength);
    {
        // The inner scope destroys the facade before the pool is measured again. The interface is
        // declared outside it and so outlives the facade that holds its pointer.
        AlgorithmLoweringFacade facade(f, &checker, utilities, nullptr, nullptr, nullptr, nullptr, iface.get());
        if (c.shortName != nullptr && c.altFirst) {
            facade.setAltUtilityFcnName(c.shortName);
        }
        facade.setUtilityFcnName(c.longLength == 0 ? nullptr : longName.c_str());
        // In each row of the table the short name is set at most once, either before or after the
        // long one. The order matters because setting a name can change which of the two is in
        // use.
        if (c.shortName != nullptr && (c.altAfterHook || (!c.altFirst && !c.altAfterHook))) {
            facade.setAltUtilityFcnName(c.shortName);
        }
        const char* got = facade.getUtilityFcnName();
        switch (c.expect) {
        case Expect::LONG: ASSERT_NE(got, nullptr); EXPECT_EQ(std::string(got), longName); break;
        case Expect::SHORT: ASSERT_NE(got, nullptr); EXPECT_EQ(std::string(got), c.shortName); break;
        case Expect::ANSWER: ASSERT_NE(got, nullptr); EXPECT_EQ(std::string(got), "shared_util_7"); break;
        case Expect::NONE_SET: EXPECT_EQ(got, nullptr); break;
        }
        // The switch is read once in each case, even when the name is null or a short name is set
        // as well. A second read would mean the choice is being made from more than one look at
        // the switch.
        EXPECT_EQ(BXFEAT_KMZCGUtilFunctionSanityChecker->readCount(), 1u);
        // A null name must not reach the interface, so the identity is checked just for a real
        // one. The identity is the fixed prefix "AlgorithmLowering" followed by the long name,
        // while the data is the long name alone.
        if (iface && c.longLength > 0) {
            ASSERT_EQ(iface->identities.size(), 1u);
            EXPECT_EQ(iface->identities[0], "AlgorithmLowering" + longName);
            EXPECT_EQ(iface->data[0], longName);
        }
        // Passing false yields the long name whatever name is in use, including the cases where
        // the short name or the interface's answer won.
        if (c.longLength > 0) {
            EXPECT_EQ(std::string(facade.selectUtilityFcnName(false)), longName);
        }
    }
    // Both names went back to the pool with the facade.
    EXPECT_EQ(mempool_live_bytes(f->localScope()->pool()), baseline);
}

// The case name becomes part of the test name, so it has to be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(States, NamingTest, ::testing::ValuesIn(namingCases()),
                         [](const ::testing::TestParamInfo<NamingCase>& aInfo) { return aInfo.param.name; });

// ---- Element builders and loops ----

class FacadeTest : public qxtest::LoweringTest {
protected:
    // Builds a facade with every optional collaborator null, which is enough for the element
    // builders and loop queries.
    std::unique_ptr<AlgorithmLoweringFacade> lowering(CG::Fcn* aFcn)
    {
        return std::unique_ptr<AlgorithmLoweringFacade>(
            new AlgorithmLoweringFacade(aFcn, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
};

TEST_F(FacadeTest, ElementBuilders)
{
    // A static 3x1 matrix, a scalar and a pointer to such a matrix are the three shapes the
    // builders tell apart. The operator of the resulting node shows which one was recognised.
    CG::Type* m = t().staticMatrixType(dbl(), {3, 1});
    CG::Fcn* f = makeFcn("f", {m, dbl(), t().pointerType(m)}, {dbl()});
    auto a = lowering(f);
    CG::Var* matrix = f->inputVar(0);
    CG::Var* scalar = f->inputVar(1);
    CG::Var* pointer = f->inputVar(2);
    EXPECT_EQ(a->varElementE(matrix, 1u)->op(), CG::OP_MATRIX_ELEMENT);
    EXPECT_EQ(a->varElementE(pointer, 1u)->op(), CG::OP_ELEMENT);
    // A scalar has no elements, so its element 0 is a plain dereference of the variable.
    EXPECT_EQ(a->varElementE(scalar, 0u)->op(), CG::OP_DEREF);
    // A static matrix's element 0 reference is the whole variable; element 1 a matrix element.
    CG::Expr* whole = a->varElementRefE(matrix, 0u);
    EXPECT_TRUE(CG::VarExpr::isa(whole));
    EXPECT_EQ(whole->var(), matrix);
    EXPECT_EQ(a->varElementRefE(matrix, 1u)->op(), CG::OP_MATRIX_ELEMENT_REF);
    EXPECT_EQ(a->varElementRefE(pointer, 2u)->op(), CG::OP_ELEMENT_REF);
    // The index may also be an expression: a constant 0 on a scalar folds to the variable itself,
    // as the matrix does with the plain number 0.
    EXPECT_TRUE(CG::VarExpr::isa(a->varElementRefE(scalar, a->uint32E(0))));
    // The expression form looks at what it is handed. Both a matrix variable and a dereferenced
    // pointer to a matrix lead to a matrix element reference, whereas the pointer variable above
    // gave an ordinary one.
    EXPECT_EQ(a->exprElementRefE(a->varE(matrix), a->uint32E(2))->op(), CG::OP_MATRIX_ELEMENT_REF);
    EXPECT_EQ(a->exprElementRefE(a->derefE(pointer), a->uint32E(2))->op(), CG::OP_MATRIX_ELEMENT_REF);
}

TEST_F(FacadeTest, EnclosingLoopAndInsertionBeforeIt)
{
    CG::Type* m = t().staticMatrixType(dbl(), {4, 1});
    CG::Fcn* f = makeFcn("f", {m}, {dbl()});
    auto a = lowering(f);
    CG::Var* i = a->localV(a->indexT(), "i");
    CG::Var* acc = f->outputVar(0);
    // The element is built before its loop exists. Keeping the pointer lets the test ask for the
    // enclosing loop once the node has been placed in the loop body.
    CG::Expr* element = a->varElementE(f->inputVar(0), i);
    a->insertRegionAtEnd(a->basicBlockR(a->assignS(acc, a->numericConstE(dbl(), 0.0))));
    // The upper bound is inclusive: i runs over 0, 1, 2 and 3 and so covers all four elements.
    a->insertRegionAtEnd(a->forLoopR(i, a->sint32E(3), a->basicBlockR(a->assignS(acc, a->addE(a->derefE(acc), element)))));
    CG::ForEntryStmt* loop = a->getEnclosingForLoop(element);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->indexVar(), i);
    // y = 10 before the loop: the loop adds the elements to it once.
    a->insertRegionBeforeLoop(loop, a->basicBlockR(a->assignS(acc, a->numericConstE(dbl(), 10.0))));
    EXPECT_EQ(verifyAll(), "");
    std::vector<CG::Value> out = interp().run(f, {interp().makeMatrix(m, {1.0, 2.0, 3.0, 4.0})});
    EXPECT_EQ(out.at(0).toDouble(), 20.0);

    // With this recorder in place a failed assertion is noted and the call returns, so both the
    // null result and the assertion text can be checked.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    CG::Expr* outside = a->derefE(acc);
    // Placed at the start of the function, this read of y lies in no loop, which is the case the
    // query reports.
    a->insertRegionAtStart(a->basicBlockR(a->assignS(acc, outside)));
    EXPECT_EQ(a->getEnclosingForLoop(outside), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"aLD != 0"});
}

// ---- The convolution record ----

TEST(AlgorithmTflInfoConvCorr1dTest, DefaultsCopiesAndEquality)
{
    CG_Ctx ctx;
    CG::ManagedCGPool pool(&ctx);
    CG::AlgorithmTflInfoConvCorr1d info;
    // The record carries its algorithm identity, 23, separately from the 14 that the facade uses
    // when it asks the target library about a convolution.
    EXPECT_EQ(info.getAlgorithmID(), 23);
    EXPECT_EQ(info.getRoundingMode(), 3);
    EXPECT_EQ(info.getOverflowMode(), 0);
    EXPECT_EQ(info.fParam0 + info.fParam1 + info.fParam2, 0);
    // A value other than the default shows that the copy takes over the fields and is not just a
    // fresh record.
    info.fParam1 = 5;
    CG::AlgorithmTflInfo* copy = info.getCopy(pool);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(*copy == info);
    CG::AlgorithmTflInfoConvCorr1d* typed = CG::AlgorithmTflInfoConvCorr1d::cast(copy);
    ASSERT_NE(typed, nullptr);
    // The copy is a separate object: changing its field makes it differ from the original, which
    // keeps its own value.
    typed->fParam2 = 1;
    EXPECT_FALSE(*copy == info);
    // A record of another class is unequal without its fields being read.
    CG::AlgorithmTflInfoFir2d fir;
    EXPECT_FALSE(info == fir);
    // A null record casts to null. This runs before the recorder exists, so the one text expected
    // below comes from the cast of the wrong class.
    EXPECT_EQ(CG::AlgorithmTflInfoConvCorr1d::cast(nullptr), nullptr);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(CG::AlgorithmTflInfoConvCorr1d::cast(&fir), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"(info -> getAlgorithmID()) == CONVCORR1D"});
    // The copy was taken from the pool, so it is given back to the same pool. It was reached
    // through two pointers, copy and typed, but is released once.
    CG::AlgorithmTflInfo::destroyCopy(pool, copy);
}

// ---- Target-library replacement: convolution and FIR ----

// A function holding `call; if (flag) { y = <fallback>; }` as the IR has it after a
// convolution or FIR call, run with y starting at -1.
class TflCallTest : public qxtest::LoweringTest {
protected:
    TflCallTest() : tfl(ctx.get()) {}

    // The function and the call inside it. After a successful lowering the call is detached, so a
    // test can ask whether it is still attached.
    struct Built {
        CG::Fcn* fcn;
        CG::AbstractCallExpr* call;
    };

    // The call of algorithm aId with aNumInputs inputs: addresses of x where aIsAddress says,
    // constants (int32 0..) elsewhere, modes aRounding/aOverflow at aModeInputs.
    Built build(CG::AlgorithmIntrinsic aId, unsigned aNumInputs, const std::vector<bool>& aIsAddress,
                const std::map<unsigned, int>& aConstants, bool aWithFallback = true)
    {
        CG::Fcn* f = makeFcn(aId == CG::CONV_CORR_1D ? "conv" : "fir", {dbl()}, {dbl()});
        auto a = facade(f);
        CG::Var* x = a->localV(dbl(), "x");
        std::vector<CG::Type*> types;
        std::vector<CG::Expr*> inputs;
        for (unsigned i = 0; i < aNumInputs; ++i) {
            if (aIsAddress[i]) {
                inputs.push_back(a->varE(x));
            } else {
                auto it = aConstants.find(i);
                inputs.push_back(a->sint32E(it == aConstants.end() ? static_cast<int32_t>(i) : it->second));
            }
            // The type list is taken from the built inputs, so the signature of the call matches
            // its arguments by construction.
            types.push_back(inputs.back()->type());
        }
        CG::AbstractCallExpr* call = a->getIntrinsicFcnCall(aId, types, {}, inputs, nullptr);
        CG::Var* y = f->outputVar(0);
        // The call is the last statement of this block, and the conditional added next follows it
        // directly. The lowering relies on that neighbourhood to find the fallback. Starting y at
        // -1 makes a run in which neither path executes visible: for u = 3 the results are 3 for
        // the replacement, 6 for the fallback and -1 for neither.
        a->insertRegionAtEnd(a->basicBlockR({a->assignS(x, a->derefE(f->inputVar(0))),
                                             a->assignS(y, a->numericConstE(dbl(), -1.0)), a->exprS(call)}));
        if (aWithFallback) {
            // The fallback computes y = 2 * u; the flag is false, as the IR leaves it.
            CG::Expr* twice = a->multiplyE(a->numericConstE(dbl(), 2.0), a->derefE(f->inputVar(0)));
            a->insertRegionAtEnd(a->ifR(a->boolE(false), a->basicBlockR(a->assignS(y, twice))));
        }
        return {f, call};
    }

    // A replacement of the call: y = *x (x holds u), so y is u where the fallback gives 2u.
    void offerReplacement(int aTflId)
    {
        tfl->setReplacement(aTflId, [this](CG::Cfg* aCfg, const std::vector<CG::Expr*>& aInputs,
                                           const CG::AlgorithmTflInfo* aInfo) -> CG::Expr* {
            // The record handed in is copied so that it can be examined after the lowering has
            // finished. An earlier copy is released first, and the new one is taken even when the
            // replacement is going to be declined.
            CG::AlgorithmTflInfo::destroyCopy(ctx->pool(), seenInfo);
            seenInfo = aInfo ? aInfo->getCopy(ctx->pool()) : nullptr;
            if (!replace) {
                return nullptr;
            }
            CG::NodeFactory nodes(aCfg);
            // The input is cloned because the original node still belongs to the list it was
            // passed in; the new assignment needs a node of its own.
            return nodes.assignExpr(nodes.varExpr(aCfg->fcn()->outputVar(0)), nodes.derefExpr(aInputs[0]->clone()));
        });
    }
    // The copy lives in the context's pool. The destructor body runs before the members and the
    // base class are torn down, so the pool still exists at this point.
    ~TflCallTest() override { CG::AlgorithmTflInfo::destroyCopy(ctx->pool(), seenInfo); }

    CG::ScopedTflTarget tfl;
    bool replace = true;
    CG::AlgorithmTflInfo* seenInfo = nullptr;
};

// Inputs 0 to 2 of the ten are addresses; 3 to 9 are constants.
std::vector<bool> convAddresses()
{
    std::vector<bool> a(10, false);
    a[0] = a[1] = a[2] = true;
    return a;
}

// Inputs 0 to 4 and 15 to 22 are addresses, 13 of the 23; the ten between them, 5 to 14, are the
// constants.
std::vector<bool> firAddresses()
{
    std::vector<bool> a(23, false);
    for (unsigned i = 0; i < 23; ++i) {
        a[i] = i <= 4 || i >= 15;
    }
    return a;
}

TEST_F(TflCallTest, ConvolutionWithReplacementBypassesTheFallback)
{
    offerReplacement(CG::TflFacade::TFL_CONVCORR1D);
    // Inputs 5 to 7 feed the three parameters of the record, 8 the rounding mode and 9 the
    // overflow mode. The values differ from each other, so a swapped pair would show in the checks
    // below.
    Built b = build(CG::CONV_CORR_1D, 10, convAddresses(), {{5, 7}, {6, -2}, {7, 9}, {8, 1}, {9, 2}});
    AlgorithmLoweringFacade pass(b.fcn, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
    pass.lowerAlgorithmCalls(b.fcn, utilities, nullptr, nullptr, true, true);
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(remainingCallees(module), std::vector<std::string>{});
    // The replacement ran and the fallback did not.
    EXPECT_EQ(runDouble(b.fcn, {3.0}), 3.0);
    ASSERT_EQ(tfl->queries().size(), 1u);
    const CG::TflQuery& q = tfl->queries()[0];
    EXPECT_EQ(q.mId, 14);
    EXPECT_EQ(q.mNumInputs, 10u);
    // The address inputs are described by the type they point to, double, and not as pointers. The
    // call has no result: its output type list holds void, while the output count is 0.
    EXPECT_EQ(q.inTypeNames(), std::vector<std::string>({"double", "double", "double", "int32", "int32", "int32", "int32",
                                                    "int32", "int32", "int32"}));
    EXPECT_EQ(q.outTypeNames(), std::vector<std::string>{"void"});
    EXPECT_EQ(q.mNumOutputs, 0u);
    auto* info = dynamic_cast<CG::AlgorithmTflInfoConvCorr1d*>(seenInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getAlgorithmID(), 23);
    EXPECT_EQ(std::vector<int>({info->fParam0, info->fParam1, info->fParam2}), std::vector<int>({7, -2, 9}));
    EXPECT_EQ(info->getRoundingMode(), 1);
    EXPECT_EQ(info->getOverflowMode(), 2);
}

TEST_F(TflCallTest, ConvolutionWithoutReplacementRunsTheFallback)
{
    replace = false;
    offerReplacement(CG::TflFacade::TFL_CONVCORR1D);
    // Valid modes are given here because the defaults for inputs 8 and 9 would be 8 and 9. This
    // way the declined replacement is the sole reason for taking the fallback.
    Built b = build(CG::CONV_CORR_1D, 10, convAddresses(), {{8, 3}, {9, 0}});
    AlgorithmLoweringFacade pass(b.fcn, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
    pass.lowerAlgorithmCalls(b.fcn, utilities, nullptr, nullptr, true, true);
    EXPECT_EQ(verifyAll(), "");
    EXPECT_FALSE(b.call->isAttached());
    EXPECT_EQ(remainingCallees(module), std::vector<std::string>{});
    // The fallback computes 2 * 3 = 6. A result of -1 would mean that the call was removed without
    // switching its branch on.
    EXPECT_EQ(runDouble(b.fcn, {3.0}), 6.0);
    // The if's condition is the constant true, tagged as the call.
    bool foundTrue = false;
    for (CG::Stmt* s : b.fcn->cfg()->statementsInOrder()) {
        if (CG::IfStmt* i = CG::IfStmt::cast(s)) {
            foundTrue = CG::ConstExpr::isa(i->condition()) && CG::CoreAnalysisFacade::boolValue(i->condition());
        }
    }
    EXPECT_TRUE(foundTrue);
}

TEST_F(TflCallTest, FirQueryFieldsAndReplacement)
{
    offerReplacement(CG::TflFacade::TFL_FIR2D);
    // Each of inputs 5 to 12 is ten times its index, so a field's value tells which input it came
    // from.
    std::map<unsigned, int> constants{{5, 50}, {6, 60}, {7, 70}, {8, 80}, {9, 90}, {10, 100}, {11, 110}, {12, 120},
                                      {13, 6}, {14, 1}};
    Built b = build(CG::FIR_2D, 23, firAddresses(), constants);
    b.call->setSourceLoc(CG::SourceLoc{"model/fir", 12, 3});
    AlgorithmLoweringFacade pass(b.fcn, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
    pass.lowerAlgorithmCalls(b.fcn, utilities, nullptr, nullptr, true, true);
    EXPECT_EQ(verifyAll(), "");
    // The replacement returns u, 2.5, where the fallback would have given 5.
    EXPECT_EQ(runDouble(b.fcn, {2.5}), 2.5);
    ASSERT_EQ(tfl->queries().size(), 1u);
    EXPECT_EQ(tfl->queries()[0].mId, 26);
    EXPECT_EQ(tfl->queries()[0].mNumInputs, 23u);
    auto* info = dynamic_cast<CG::AlgorithmTflInfoFir2d*>(seenInfo);
    ASSERT_NE(info, nullptr);
    std::vector<int> fields;
    for (int i = 0; i < CG::AlgorithmTflInfoFir2d::kNumFields; ++i) {
        fields.push_back(info->field(i));
    }
    // The fields do not follow the order of the inputs: inputs 7 to 10 come first, then 5 and 6,
    // then 11 and 12. Inputs 13 and 14 are not among them and arrive as the rounding and overflow
    // modes.
    EXPECT_EQ(fields, std::vector<int>({70, 80, 90, 100, 50, 60, 110, 120}));
    EXPECT_EQ(info->getRoundingMode(), 6);
    EXPECT_EQ(info->getOverflowMode(), 1);
}

// One malformed call together with the single assertion text it must produce.
struct UnfitCase {
    std::string name;
    CG::AlgorithmIntrinsic id;
    unsigned numInputs;
    std::map<unsigned, int> constants;
    bool withFallback;
    // Replaces the rounding mode input with a value read at run time, so that it is no longer a
    // constant.
    bool variableMode;
    std::string report;
};

void PrintTo(const UnfitCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class UnfitTflCallTest : public TflCallTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitTflCallTest, IsReportedAndLeftUnchanged)
{
    const UnfitCase& c = GetParam();
    // A replacement is on offer in each case, so an unchanged function shows that the shape was
    // refused and not that nothing was available.
    offerReplacement(c.id == CG::CONV_CORR_1D ? 14 : 26);
    std::vector<bool> addresses = c.id == CG::CONV_CORR_1D ? convAddresses() : firAddresses();
    // The address pattern is cut to the number of inputs in the call, for example from 10 to 9 or
    // from 23 to 22.
    addresses.resize(c.numInputs, false);
    Built b = build(c.id, c.numInputs, addresses, c.constants, c.withFallback);
    if (c.variableMode) {
        auto a = facade(b.fcn);
        // Input 8 of a convolution and input 13 of a FIR call hold the rounding mode.
        b.call->setInput(c.id == CG::CONV_CORR_1D ? 8 : 13, a->derefE(b.fcn->inputVar(0)));
    }
    // Printed after the input has been changed, so the comparison at the end measures what the
    // pass did and not the test's own edit.
    std::string before = CG::Printer::print(b.fcn);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    AlgorithmLoweringFacade pass(b.fcn, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
    pass.lowerAlgorithmCalls(b.fcn, utilities, nullptr, nullptr, true, true);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.report});
    EXPECT_EQ(CG::Printer::print(b.fcn), before);
    // The shape is checked before the library is asked, so a refused call leaves no query behind.
    EXPECT_TRUE(tfl->queries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, UnfitTflCallTest,
    ::testing::ValuesIn(std::vector<UnfitCase>{
        {"ConvolutionWithNineInputs", CG::CONV_CORR_1D, 9, {}, true, false,
         "a convolution or correlation call has 10 inputs"},
        {"ConvolutionWithoutFallback", CG::CONV_CORR_1D, 10, {{8, 0}, {9, 0}}, false, false,
         "the statement after the call is the if of its fallback branch"},
        {"ConvolutionModeNotConstant", CG::CONV_CORR_1D, 10, {{8, 0}, {9, 0}}, true, true,
         "inputs 5 to 9 of a convolution or correlation call are constants"},
        {"ConvolutionModeOutOfRange", CG::CONV_CORR_1D, 10, {{8, 7}, {9, 0}}, true, false,
         "inputs 8 and 9 of a convolution or correlation call are a rounding and an overflow mode"},
        {"FirWithTwentyTwoInputs", CG::FIR_2D, 22, {}, true, false, "a 2-D FIR call has 23 inputs"},
        {"FirModeNotConstant", CG::FIR_2D, 23, {{13, 0}, {14, 0}}, true, true,
         "inputs 5 to 14 of a 2-D FIR call are constants"},
        {"FirOverflowOutOfRange", CG::FIR_2D, 23, {{13, 0}, {14, 3}}, true, false,
         "inputs 13 and 14 of a 2-D FIR call are a rounding and an overflow mode"},
    }),
    [](const ::testing::TestParamInfo<UnfitCase>& aInfo) { return aInfo.param.name; });

// ---- n-D lookup and dispatch ----

// Stub lowerers that record which row ran.
std::vector<std::string>& ranLowerers()
{
    static std::vector<std::string> ran;
    return ran;
}

// A row of the table is a plain function pointer and cannot carry state. Making the row number a
// template argument gives each row its own function, and the number picks the name to record.
template <int Row>
void recordRow(const CG::FacadeLowererArgs& aArgs)
{
    static const char* const names[] = {"arithShift", "prelookup", "interpnd", "vqInterpnd", "interpndSfun",
                                        "indexSearch", "vqIndexSearch", "lookupnd", "vqLookupnd"};
    EXPECT_NE(aArgs.call, nullptr);
    ranLowerers().push_back(names[Row]);
}

// The numbers here must keep the order of the names in recordRow; a mismatch would report one row
// under another's name.
CG::FacadeLowerers recordingLowerers()
{
    CG::FacadeLowerers l;
    l.arithShift = &recordRow<0>;
    l.prelookup = &recordRow<1>;
    l.interpnd = &recordRow<2>;
    l.vqInterpnd = &recordRow<3>;
    l.interpndSfun = &recordRow<4>;
    l.indexSearch = &recordRow<5>;
    l.vqIndexSearch = &recordRow<6>;
    l.lookupnd = &recordRow<7>;
    l.vqLookupnd = &recordRow<8>;
    return l;
}

class DispatchTest : public qxtest::LoweringTest {
protected:
    // Clearing here keeps the records of an earlier test out of this one.
    DispatchTest() : tfl(ctx.get()) { ranLowerers().clear(); }

    // y = <algorithm>(u) with the given record (none when null).
    CG::AbstractCallExpr* libraryCall(CG::Fcn* aFcn, int aId, const CG::AlgorithmFcnInfo* aInfo = nullptr)
    {
        auto a = facade(aFcn);
        CG::AbstractCallExpr* call = a->getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aId), {dbl()}, {dbl()},
                                                            {a->derefE(aFcn->inputVar(0))}, nullptr, aInfo);
        a->insertRegionAtEnd(a->basicBlockR(a->assignS(aFcn->outputVar(0), call)));
        return call;
    }

    // An n-D lookup call of aDims dimensions: inputs, breakpoints (two per dimension when evenly
    // spaced), table, one further input per dimension, output: every one an address of a local,
    // a spacing and a further input a constant.
    CG::AbstractCallExpr* lookupCall(CG::Fcn* aFcn, int aDims, int aEvenSpacing, int32_t aRecordDims = -2)
    {
        auto a = facade(aFcn);
        CG::Type* bpType = t().staticMatrixType(dbl(), {5, 1});
        std::vector<CG::Expr*> inputs;
        std::vector<CG::Type*> types;
        auto addVar = [&](CG::Type* aType, const char* aName) {
            inputs.push_back(a->varE(a->localV(aType, aName)));
            types.push_back(inputs.back()->type());
        };
        for (int i = 0; i < aDims; ++i) {
            addVar(t().staticMatrixType(dbl(), {2, 1}), "u");
        }
        for (int i = 0; i < aDims; ++i) {
            if (aEvenSpacing != 0) {
                // An evenly spaced dimension is described by two constants, 0.0 and 0.5, in place
                // of a breakpoint array.
                inputs.push_back(a->numericConstE(dbl(), 0.0));
                types.push_back(dbl());
                inputs.push_back(a->numericConstE(dbl(), 0.5));
                types.push_back(dbl());
            } else {
                addVar(bpType, "bp");
            }
        }
        addVar(t().staticMatrixType(dbl(), {5, 5}), "table");
        for (int i = 0; i < aDims; ++i) {
            inputs.push_back(a->uint32E(5));
            types.push_back(inputs.back()->type());
        }
        addVar(t().staticMatrixType(dbl(), {2, 1}), "y");
        CG::AlgorithmFcnInfo info;
        info.setNumDims(aRecordDims == -2 ? aDims : aRecordDims);
        // The values are mostly distinct so that the query test can tell which setting reached
        // which field of the lookup record.
        info.setInternals({{"evenSpacingFormat", aEvenSpacing}, {"RndMeth", 4}, {"SaturateOnIntegerOverflow", 1},
                           {"IndexSearchMethod", 2}, {"InterpMethod", 1}, {"ExtrapMethod", 1}});
        CG::AbstractCallExpr* call = a->getIntrinsicFcnCall(CG::LOOKUPND, types, {}, inputs, nullptr, &info);
        a->insertRegionAtEnd(a->basicBlockR(a->exprS(call)));
        return call;
    }

    void dispatch(CG::Fcn* aFcn, bool aVQ)
    {
        // Calls the form of the pass that takes a lowerer table, with the recording stubs in it.
        // The last constructor argument selects between the plain and the vq rows.
        AlgorithmLoweringFacade pass(aFcn, &checker, utilities, "p_", nullptr, nullptr, nullptr, nullptr, aVQ);
        pass.lowerAlgorithmCalls(recordingLowerers(), aFcn, utilities, "p_", nullptr);
    }

    CG::ScopedTflTarget tfl;
};

TEST_F(DispatchTest, RowsByIdentityAndConfiguration)
{
    struct Row {
        int id;
        const char* plain;
        const char* vq;
    };
    // A null name means the dispatcher has no row for that identity and must leave the call alone.
    // Just 17 and 25 depend on the vq setting; the others with a row use the same one both ways.
    std::vector<Row> rows = {{12, "arithShift", "arithShift"}, {14, "prelookup", "prelookup"},
                             {17, "interpnd", "vqInterpnd"},   {24, "interpndSfun", "interpndSfun"},
                             {25, "indexSearch", "vqIndexSearch"}, {13, nullptr, nullptr},
                             {27, nullptr, nullptr},           {33, nullptr, nullptr},
                             {86, nullptr, nullptr}};
    for (bool vq : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE("id " + std::to_string(r.id) + (vq ? " vq" : ""));
            ranLowerers().clear();
            // Each round adds a function to the same module, so the name carries the identity and
            // the vq setting to stay unique, for example "f17" and "f17v".
            CG::Fcn* f = makeFcn(("f" + std::to_string(r.id) + (vq ? "v" : "")).c_str(), {dbl()}, {dbl()});
            libraryCall(f, r.id);
            dispatch(f, vq);
            const char* expected = vq ? r.vq : r.plain;
            EXPECT_EQ(ranLowerers(), expected ? std::vector<std::string>{expected} : std::vector<std::string>{});
        }
    }
    // Intrinsic calls are not the dispatcher's.
    ranLowerers().clear();
    CG::Fcn* g = makeFcn("g", {dbl()}, {dbl()});
    auto a = facade(g);
    a->insertRegionAtEnd(a->basicBlockR(
        a->assignS(g->outputVar(0), a->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), a->derefE(g->inputVar(0)),
                                                           nullptr))));
    dispatch(g, false);
    EXPECT_TRUE(ranLowerers().empty());
}

TEST_F(DispatchTest, EveryStandardRowIsOn)
{
    // Each lowerer's own tests run its row through this dispatcher.
    const CG::FacadeLowerers& rows = CG::FacadeLowerers::standard();
    // The list repeats the nine rows that the recording table fills.
    for (CG::FacadeLowererRun run : {rows.arithShift, rows.prelookup, rows.interpnd, rows.vqInterpnd, rows.interpndSfun,
                                 rows.indexSearch, rows.vqIndexSearch, rows.lookupnd, rows.vqLookupnd}) {
        EXPECT_NE(run, nullptr);
    }
}

TEST_F(DispatchTest, LookupQueryEntriesByEvenSpacing)
{
    for (int even : {0, 1}) {
        SCOPED_TRACE(even);
        tfl->clearQueries();
        ranLowerers().clear();
        CG::Fcn* f = makeFcn(even ? "even" : "searched", {dbl()}, {dbl()});
        CG::AbstractCallExpr* call = lookupCall(f, 3, even);
        CG::AlgorithmTflInfoLookup seen;
        // Registered anew in each round because the callback writes to that round's own record.
        // Returning null declines the call after the record has been captured.
        tfl->setReplacement(CG::TflFacade::TFL_LOOKUPND,
                            [&](CG::Cfg*, const std::vector<CG::Expr*>&, const CG::AlgorithmTflInfo* aInfo) -> CG::Expr* {
                                seen = *dynamic_cast<const CG::AlgorithmTflInfoLookup*>(aInfo);
                                return nullptr;
                            });
        dispatch(f, false);
        ASSERT_EQ(tfl->queries().size(), 1u);
        const CG::TflQuery& q = tfl->queries()[0];
        EXPECT_EQ(q.mId, 50);
        // The query counts inputs, breakpoints and the table: 3 + 3 + 1 = 7 when searched and 3 +
        // 6 + 1 = 10 when evenly spaced. The further input per dimension is left out, and the
        // output address is described as an output type.
        EXPECT_EQ(q.mNumInputs, even ? 10u : 7u);
        EXPECT_EQ(q.inTypeNames()[0], "double");  // the element type of the matrix input
        EXPECT_EQ(q.inTypeNames().back(), "double[5x5]");
        EXPECT_EQ(q.outTypeNames(), std::vector<std::string>{"double[2x1]"});
        EXPECT_EQ(q.mNumOutputs, 1u);
        EXPECT_EQ(std::vector<int>({seen.getN(), seen.getIndexSearchMethod(), seen.getInterpMethod(),
                                    seen.getExtrapMethod(), seen.getRoundingMode(), seen.getOverflowMode()}),
                  std::vector<int>({3, 2, 1, 1, 4, 1}));
        // Without a replacement the lowerer runs.
        EXPECT_EQ(ranLowerers(), std::vector<std::string>{"lookupnd"});
        // The stub lowerer changes nothing, so the call stays in place; the query itself must not
        // have removed it.
        EXPECT_TRUE(call->isAttached());
    }
}

TEST_F(DispatchTest, LookupWithReplacementSkipsTheLowerer)
{
    CG::Fcn* f = makeFcn("f", {dbl()}, {dbl()});
    CG::AbstractCallExpr* call = lookupCall(f, 2, 0);
    call->setSourceLoc(CG::SourceLoc{"model/lookup", 4, 1});
    CG::SourceLoc seenLoc;
    tfl->setReplacement(CG::TflFacade::TFL_LOOKUPND,
                        [&](CG::Cfg* aCfg, const std::vector<CG::Expr*>& aInputs, const CG::AlgorithmTflInfo*) {
                            seenLoc = aInputs[0]->sourceLoc();
                            // Even an empty expression counts as a replacement, because it is not
                            // null. The call is then removed and no lowerer runs.
                            return CG::NodeFactory(aCfg).nilExpr();
                        });
    dispatch(f, true);
    EXPECT_TRUE(ranLowerers().empty());
    EXPECT_FALSE(call->isAttached());
    // The entries built for the query carry the call's location.
    EXPECT_EQ(seenLoc, call->sourceLoc());
}

TEST_F(DispatchTest, LookupOfUnfitShapeIsReportedAndLeftUnchanged)
{
    struct Case {
        int dims;
        int recordDims;
        bool dropInput;
        std::string report;
    };
    // The first two cases contradict the inputs through the recorded number of dimensions, one
    // above the limit and one below 1. The third keeps a valid record but drops one input.
    for (const Case& c : std::vector<Case>{{2, 31, false, "aNumDims <= MAX_NUM_TABLE_DIMS"},
                                           {2, 0, false, "aNumDims >= 1"},
                                           {2, 2, true, "an n-D lookup call has its inputs, breakpoints, table and output"}}) {
        SCOPED_TRACE(c.report);
        tfl->clearQueries();
        ranLowerers().clear();
        CG::Fcn* f = makeFcn(("f" + std::to_string(c.recordDims) + (c.dropInput ? "d" : "")).c_str(), {dbl()}, {dbl()});
        CG::AbstractCallExpr* call = lookupCall(f, c.dims, 0, c.recordDims);
        if (c.dropInput) {
            // The same call without its output: one input short.
            auto a = facade(f);
            std::vector<CG::Expr*> inputs;
            // The last input is the output address, so a two-dimensional call shrinks from 8
            // inputs to 7. The inputs are cloned because the originals still belong to the call
            // being replaced.
            for (unsigned i = 0; i + 1 < call->numInputs(); ++i) {
                inputs.push_back(call->input(i)->clone());
            }
            std::vector<CG::Type*> types;
            for (CG::Expr* e : inputs) {
                types.push_back(e->type());
            }
            CG::AbstractCallExpr* shorter = a->getIntrinsicFcnCall(CG::LOOKUPND, types, {}, inputs, nullptr,
                                                                   CG::CalleeFcn::cast(call->calleeFcn())->getAlgorithmInfo());
            // The shorter call takes the place of the first one in the function, so the pass meets
            // only the shorter one. This happens before the function is printed for comparison.
            CG::Expr::swap(call, shorter);
        }
        std::string before = CG::Printer::print(f);
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        dispatch(f, false);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.report});
        EXPECT_TRUE(tfl->queries().empty());
        EXPECT_TRUE(ranLowerers().empty());
        EXPECT_EQ(CG::Printer::print(f), before);
    }
}

}  // namespace
