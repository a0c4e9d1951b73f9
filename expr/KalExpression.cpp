/*
 * Keeps one sorted word table and a list of statements, each compiled into a chain of nodes that
 * point at words of that table and at literal words. Because of those pointers, removing a word
 * first drops the chains of all statements, while their texts stay. A dropped statement is
 * compiled again when it next runs, so words can change between evaluations. Running a chain
 * yields its last node, and callers get a reference to the value inside it, which dies with the
 * chain.
 */
#include "expr/KalExpression.h"

#include "expr/ExprEvaluator.h"

namespace kalvo {

TKalExpression::TKalExpression() {
  FExpressions.reserve(10);
  RegisterDefaults();
}

// Members are destroyed in reverse order of declaration, which would free the words before the
// statements; clearing here frees the chains first.
TKalExpression::~TKalExpression() { Clear(); }

// ---- Word table ----

TExprWord* TKalExpression::FindWord(const std::string& Name) const {
  int32_t index = 0;
  return FWords.Find(Name, index) ? FWords.Items(index) : nullptr;
}

// The caller must not use Word after a merge, since it is freed once its overload is taken; the
// chains survive in that case.
int32_t TKalExpression::AddWord(TExprWord* Word) {
  int32_t index = 0;
  if (FWords.Find(Word->Name, index)) {
    TExprWord* existing = FWords.Items(index);
    // Overloads of other argument counts merge into a function of the same name; any other word
    // (a variable or constant under a function's name too) replaces the existing one, so that
    // the word passed in is always the one in the table.
    if (existing->IsFunction() && Word->IsFunction()) {
      static_cast<TExprFunction*>(existing)->AddOverload(*Word);
      delete Word;
      return index;
    }
    // With the match gone, index is the slot where the new name belongs, just as Find reports it
    // for an unknown name, so the insert below keeps the table sorted.
    DeleteWord(index);
  }
  FWords.Insert(index, Word);
  return index;
}

void TKalExpression::DropChains() {
  for (auto& s : FExpressions) {
    FreeExprChain(s->Compiled);
    // A null chain tells RunStatement to compile again; the result node was part of the freed
    // chain.
    s->Compiled = nullptr;
    s->ResultNode = nullptr;
  }
}

void TKalExpression::DeleteWord(int32_t Index) {
  // Nodes refer to words and their values: the chains go first.
  DropChains();
  FWords.Delete(Index);
}

// Calls with one name and different counts build up one word: registering it for 1 and then 2
// arguments leaves a single entry with two callbacks.
void TKalExpression::AddFunction(const std::string& Name, TExprFunc Callback, int32_t ArgCount,
                                 const std::string& Description) {
  AddWord(new TExprFunction(Name, Callback, ArgCount, Description));
}

void TKalExpression::AddVaryingFunction(const std::string& Name, TExprFunc Callback, int32_t ArgCount,
                                        const std::string& Description) {
  AddWord(new TExprVaryingFunction(Name, Callback, ArgCount, Description));
}

void TKalExpression::AddOperator(const std::string& Name, TExprFunc Callback, int32_t ArgCount, int32_t Precedence,
                                 const std::string& Description) {
  AddWord(new TExprOperator(Name, Callback, ArgCount, Precedence, Description));
}

void TKalExpression::AddDoubleConstant(const std::string& Name, const std::string& Description, double Value) {
  AddWord(new TExprDoubleConstant(Name, Description, static_cast<TSample>(Value)));
}

void TKalExpression::AddComplexConstant(const std::string& Name, const TCplx& Value, const std::string& Description) {
  AddWord(new TExprComplexConstant(Name, Description, Value));
}

// ---- Statements ----

TSingleExpression& TKalExpression::Expressions(int32_t Index) const {
  if (Index < 0 || Index >= ExpressionCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return *FExpressions[static_cast<size_t>(Index)];
}

int32_t TKalExpression::AddExpression(const std::string& Text) {
  auto s = std::make_unique<TSingleExpression>();
  s->Text = Text;
  // Compiling comes before the append, so a throw leaves the list unchanged.
  s->Compiled = Compile(Text);
  FExpressions.push_back(std::move(s));
  return ExpressionCount() - 1;
}

// "a=1;;b=2" gives two statements, as the empty middle piece is skipped. If a piece fails to
// compile, the ones before it stay and the old statements are already gone.
void TKalExpression::SetExpressions(const std::string& Text) {
  ClearExpressions();
  if (Trim(Text).empty()) return;
  size_t from = 0;
  for (;;) {
    const size_t to = Text.find(';', from);
    const std::string piece = Text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (!Trim(piece).empty()) AddExpression(piece);
    if (to == std::string::npos) break;
    from = to + 1;
  }
}

void TKalExpression::ClearExpressions() {
  // Chains go before the literals that their nodes refer to.
  FExpressions.clear();
  FLiterals.Clear();
}

void TKalExpression::RemoveVariables() {
  // Runs backwards because a deletion shifts the entries after it, which have been visited
  // already.
  for (int32_t i = FWords.Count() - 1; i >= 0; --i)
    if (FWords.Items(i)->Kind == ewVariable) DeleteWord(i);
}

void TKalExpression::Clear() {
  ClearExpressions();
  RemoveVariables();
}

void TKalExpression::RunStatement(TSingleExpression& S) {
  if (!S.Compiled) S.Compiled = Compile(S.Text);
  S.ResultNode = RunChain(S.Compiled);
}

TValueRec& TKalExpression::Evaluate(int32_t Index) {
  if (Index == -1) {
    if (FExpressions.empty()) throw EKalParseError("TKalExpression.Evaluate: No expressions");
    // Runs in list order, so a statement sees what earlier ones assigned; with three statements
    // the value returned is that of index 2.
    for (auto& s : FExpressions) RunStatement(*s);
    Index = ExpressionCount() - 1;
  } else {
    RunStatement(Expressions(Index));
  }
  return Expressions(Index).ResultNode->Result;
}

TVec* TKalExpression::EvaluateVector(int32_t Index) {
  TValueRec& v = Evaluate(Index);
  // The type is known only after the run, so assignments made by the statement stand even when
  // this throws.
  if (v.ValueType != vtVector) throw EKalParseError("TKalExpression.EvaluateVector: vector value expected");
  return v.GetVector();
}

// ---- Variables ----

template <class W, class... A> TValueRec& TKalExpression::Define(const std::string& Name, A... Args) {
  auto* w = new W(Name, Args...);
  AddWord(w);
  // Reading w after AddWord is valid because a variable is never merged, only inserted. The
  // reference lasts until the word is deleted or its name defined again.
  return *w->Value;
}

TValueRec& TKalExpression::DefineVariable(const std::string& Name) { return Define<TExprVariable>(Name); }
TValueRec& TKalExpression::DefineDouble(const std::string& Name) { return Define<TExprDoubleVariable>(Name); }
TValueRec& TKalExpression::DefineComplex(const std::string& Name) { return Define<TExprComplexVariable>(Name); }
TValueRec& TKalExpression::DefineVector(const std::string& Name) { return Define<TExprVectorVariable>(Name); }
TValueRec& TKalExpression::DefineVector(const std::string& Name, TVec* Vec) {
  return Define<TExprVectorVariable>(Name, Vec);
}
TValueRec& TKalExpression::DefineMatrix(const std::string& Name) { return Define<TExprMatrixVariable>(Name); }

void TKalExpression::LoadContext(const TExprContext& Context) {
  Clear();
  // Statements are compiled before their variables are defined. Defining a name that is already in
  // the table replaces its word and drops the chains, so the first evaluation compiles against the
  // typed variables.
  SetExpressions(Context.Expression());
  const TVariableCollection& vars = *Context.Variables();
  for (int i = 0; i < vars.Count(); ++i) {
    TNamedVariable& item = *vars.Items(i);
    TValueRec& src = *item.Value();
    switch (src.ValueType) {
      case vtUndefined: DefineVariable(item.VarName()); break;
      case vtDouble: DefineDouble(item.VarName()).DoubleValue = src.DoubleValue; break;
      case vtComplex: DefineComplex(item.VarName()).ComplexValue = src.ComplexValue; break;
      case vtVector: DefineVector(item.VarName()).AssignVector(*src.GetVector()); break;
      case vtMatrix: DefineMatrix(item.VarName()).AssignMatrix(*src.Matrix); break;
      default: break;
    }
  }
}

}  // namespace kalvo
