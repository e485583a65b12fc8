// Values of the IR interpreter: a numeric scalar (an exact FXP::DataValue), a complex pair, an
// aggregate (a column-major matrix or a structure: its elements or members in order), or a
// pointer to a place (a variable, optionally a member of it, optionally an element of that).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fxp/DataValue.hpp"

namespace CG {

class Type;

// Where a variable's value lives while the interpreter runs.
struct Cell;

class Value {
public:
    enum Kind : uint8_t { VOID, SCALAR, COMPLEX, AGGREGATE, POINTER };

    // A place: the cell, then up to two steps into it (a member or element index each).
    struct Pointer {
        Cell* cell = nullptr;
        uint8_t depth = 0;
        int64_t path[2] = {0, 0};
        bool operator==(const Pointer& aOther) const;
    };

    Value() = default;
    static Value scalar(const FXP::DataValue& aValue);
    static Value complex(const FXP::DataValue& aRe, const FXP::DataValue& aIm);
    static Value aggregate(std::vector<Value> aElements);
    static Value pointer(const Pointer& aPointer);
    static Value nullPointer();

    Kind kind() const { return fKind; }
    bool isScalar() const { return fKind == SCALAR; }
    bool isComplex() const { return fKind == COMPLEX; }
    bool isAggregate() const { return fKind == AGGREGATE; }
    bool isPointer() const { return fKind == POINTER; }

    // Scalar: the value; complex: the real part.
    const FXP::DataValue& re() const { return fRe; }
    // Complex: the imaginary part.
    const FXP::DataValue& im() const { return fIm; }
    const std::vector<Value>& elements() const { return fElements; }
    std::vector<Value>& elements() { return fElements; }
    const Pointer& pointerValue() const { return fPointer; }

    // A scalar's real-world value as a double (complex: the real part).
    double toDouble() const { return fRe.toDouble(); }
    // Readable text: "1.25", "(1 + 2i)", "[1, 2, 3]", "&cell".
    std::string toString() const;

    // Same kind and identical representation throughout.
    bool operator==(const Value& aOther) const;
    bool operator!=(const Value& aOther) const { return !(*this == aOther); }

private:
    Kind fKind = VOID;
    FXP::DataValue fRe;
    FXP::DataValue fIm;
    std::vector<Value> fElements;
    Pointer fPointer;
};

struct Cell {
    Value value;
    const char* name = nullptr;
    // The cell holds a value: the interpreter starts the locals and outputs of a call
    // unassigned until something (a part counts) is stored in them, and a read before that is
    // an error.
    bool assigned = true;
};

}  // namespace CG
