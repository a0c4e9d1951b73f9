/*
 * Turns operand types into table positions, refuses a combination without a body, types the
 * result, records the guards and then stores and runs the body. Unary and Binary carry out these
 * steps; the public dispatchers supply the rule for the result type and, for one operand, which
 * argument decides. Refusal comes before the node is changed, so a throw leaves its result type,
 * guards and callback as they were.
 */
#include "expr/ExprDispatch.h"

namespace kalvo {

namespace {

/// Column of an accepted type in the body tables; -1 for the others.
int Slot(int Type) {
  switch (Type) {
    case vtDouble: return 0;
    case vtComplex: return 1;
    case vtVector: return 2;
    case vtMatrix: return 3;
    default: return -1;
  }
}

// An index at or past ArgCount, or a null operand, counts as vtUndefined. Slot gives -1 for that,
// so a missing operand ends in the undefined-variable message.
int TypeOf(const TExprRec* Node, int Arg) {
  const TValueRec* v = Arg < Node->ArgCount ? Node->Args[static_cast<size_t>(Arg)] : nullptr;
  return v ? int(v->ValueType) : int(vtUndefined);
}

// Asks the data of a vector or matrix, since its type code is the same for real and complex
// values.
bool HoldsComplex(TValueRec& V) {
  switch (V.ValueType) {
    case vtComplex: return true;
    case vtVector: return V.GetVector()->Complex();
    case vtMatrix: return V.Matrix->Complex();
    default: return false;
  }
}

/// Steps 5 and 6 of every dispatch: store the body and run it.
void Install(TExprRec* Node, TExprFunc Body) {
  // Stored before the run, so the body stays installed even when it throws.
  Node->Callback = Body;
  Body(Node);
}

template <class Rule>
void Unary(TExprRec* Node, const TUnaryBodies& Table, int Arg, Rule ResultType) {
  const int t = TypeOf(Node, Arg);
  const int s = Slot(t);
  // A type the word has no body for is refused like a type no dispatcher accepts.
  const TExprFunc body = s < 0 ? nullptr : Table[static_cast<size_t>(s)];
  if (!body) RaiseUnsupportedType(Node, t);
  SetResultType(Node, ResultType(t));
  // Restarting the count drops the guards of an earlier dispatch. The operand that chose the body
  // is the one guarded.
  Node->GuardCount = 0;
  Node->Guard(Arg);
  Install(Node, body);
}

template <class Rule>
void Binary(TExprRec* Node, const TBinaryBodies& Table, Rule ResultType) {
  const int t1 = TypeOf(Node, 0), t2 = TypeOf(Node, 1);
  const int s1 = Slot(t1), s2 = Slot(t2);
  // Both slots are tested before -1 could become a huge index. A double with a matrix reads
  // Table[0][3].
  const TExprFunc body = s1 < 0 || s2 < 0 ? nullptr : Table[static_cast<size_t>(s1)][static_cast<size_t>(s2)];
  if (!body) RaiseUnsupportedTypes(Node, t1, t2);
  SetResultType(Node, ResultType(t1, t2));
  Node->GuardCount = 0;
  Node->Guard(0);
  Node->Guard(1);
  Install(Node, body);
}

int Either(int T1, int T2, int Type) { return T1 == Type || T2 == Type; }

}  // namespace

void SetResultType(TExprRec* Node, int Type) {
  switch (Type) {
    case vtDouble: Node->Result.InitDouble(); break;
    case vtComplex: Node->Result.InitComplex(); break;
    case vtVector: Node->Result.InitVector(); break;
    default: Node->Result.InitMatrix(); break;
  }
}

void RaiseUnsupportedType(const TExprRec* Node, int Type) {
  if (Type == vtUndefined) throw EKalParseError("Unrecognized function or undefined variable!");
  throw EKalParseError("Unsupported value types: " + Node->Word->Name + " ( " + ValueTypeName(Type) + " )");
}

void RaiseUnsupportedTypes(const TExprRec* Node, int Type1, int Type2) {
  // One undefined operand is enough; the type of the other is then not reported.
  if (Type1 == vtUndefined || Type2 == vtUndefined)
    throw EKalParseError("Unrecognized function or undefined variable!");
  throw EKalParseError("Unsupported value types: " + Node->Word->Name + " ( " + ValueTypeName(Type1) + ", " +
                       ValueTypeName(Type2) + " )");
}

void UnarySameType(TExprRec* Node, const TUnaryBodies& Table) {
  Unary(Node, Table, 0, [](int t) { return t; });
}

void UnaryRealScalar(TExprRec* Node, const TUnaryBodies& Table) {
  Unary(Node, Table, 0, [](int t) { return t == vtComplex ? int(vtDouble) : t; });
}

void UnaryComplexScalar(TExprRec* Node, const TUnaryBodies& Table) {
  Unary(Node, Table, 0, [](int t) { return t == vtDouble ? int(vtComplex) : t; });
}

// Operand 1 is neither checked nor guarded here, so a body that reads it must allow for its type.
void UnaryBySecond(TExprRec* Node, const TUnaryBodies& Table) {
  Unary(Node, Table, 1, [](int t) { return t; });
}

void UnaryToMatrix(TExprRec* Node, const TUnaryBodies& Table) {
  Unary(Node, Table, 0, [](int) { return int(vtMatrix); });
}

void BinaryWiden(TExprRec* Node, const TBinaryBodies& Table) {
  Binary(Node, Table, [](int a, int b) {
    // Tested from widest to narrowest: complex with vector gives vtVector, and the body decides
    // whether its elements are complex.
    return Either(a, b, vtMatrix) ? vtMatrix : Either(a, b, vtVector) ? vtVector : Either(a, b, vtComplex) ? vtComplex : vtDouble;
  });
}

void BinaryRealScalar(TExprRec* Node, const TBinaryBodies& Table) {
  Binary(Node, Table, [](int a, int b) {
    // Two complex scalars give vtDouble.
    return Either(a, b, vtMatrix) ? vtMatrix : Either(a, b, vtVector) ? vtVector : vtDouble;
  });
}

void BinaryComplexScalar(TExprRec* Node, const TBinaryBodies& Table) {
  Binary(Node, Table, [](int a, int b) {
    return Either(a, b, vtMatrix) ? vtMatrix : Either(a, b, vtVector) ? vtVector : vtComplex;
  });
}

void BinaryScalarByComplexity(TExprRec* Node, const TBinaryBodies& Table) {
  Binary(Node, Table, [Node](int, int) {
    // Binary has already refused null operands, so both can be dereferenced. The answer describes
    // the data at this dispatch; MaxMinBody sets the result type again on each run.
    return HoldsComplex(*Node->Args[0]) || HoldsComplex(*Node->Args[1]) ? vtComplex : vtDouble;
  });
}

}  // namespace kalvo
