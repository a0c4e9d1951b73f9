/*
 * Keeps named variables and expression text as properties and feeds them to an expression object.
 * Each owner holds its value, collection or context for life, and the setters copy into that
 * object instead of keeping the caller's pointer. A new context reaches the expression in two
 * steps: it is copied, then loaded from the copy.
 */
#include "expr/ExprEvaluator.h"

namespace kalvo {

// ---- TNamedVariable ----

TNamedVariable::TNamedVariable(TCollection* Collection)
    : TKalCollectionItem(Collection), FValue(std::make_unique<TValueRec>()) {}

TNamedVariable::~TNamedVariable() = default;

void TNamedVariable::DeclareProperties(TPropertyBuilder<TNamedVariable>& P) {
  P.String("VarName", &TNamedVariable::VarName, &TNamedVariable::SetVarName);
  P.Object("Value", &TNamedVariable::Value, &TNamedVariable::SetValue);
}

void TNamedVariable::SetVarName(const std::string& NewName) {
  // A change of case alone counts as the same name and keeps the old spelling: "gain" over "Gain"
  // returns here. This also keeps the search below from finding the variable itself.
  if (CompareText(NewName, FVarName) == 0) return;
  // A variable outside a TVariableCollection gets no duplicate check.
  if (auto* c = dynamic_cast<TVariableCollection*>(Collection()); c && c->FindVariable(NewName))
    throw Exception("TNamedVariable.SetVarName: Can't rename variable " + FVarName + " to " + NewName +
                    ". Variable already exists.");
  FVarName = NewName;
}

void TNamedVariable::SetValue(TValueRec* Value) {
  // Null is ignored and the present value stays.
  if (Value) FValue->Copy(*Value);
}

void TNamedVariable::AssignTo(TPersistent* Dest) {
  if (auto* d = dynamic_cast<TNamedVariable*>(Dest)) {
    // The name goes first, so a duplicate raises before the value is touched. Assigning one
    // variable to another in the same collection raises this way if their names differ.
    d->SetVarName(FVarName);
    d->SetValue(FValue.get());
    return;
  }
  TKalCollectionItem::AssignTo(Dest);
}

// ---- TVariableCollection ----

TNamedVariable* TVariableCollection::FindVariable(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareText(Items(i)->VarName(), Name) == 0) return Items(i);
  return nullptr;
}

// ---- TExprContext ----

TExprContext::TExprContext() : FVariables(std::make_unique<TVariableCollection>(this)) {}

TExprContext::~TExprContext() = default;

void TExprContext::DeclareProperties(TPropertyBuilder<TExprContext>& P) {
  P.String("Expression", &TExprContext::Expression, &TExprContext::SetExpression);
  P.Object("Variables", &TExprContext::Variables, &TExprContext::SetVariables);
}

void TExprContext::SetVariables(TVariableCollection* Value) {
  // Handing back the pointer from Variables() changes nothing.
  if (Value != FVariables.get()) FVariables->Assign(Value);
}

void TExprContext::AssignTo(TPersistent* Dest) {
  if (auto* d = dynamic_cast<TExprContext*>(Dest)) {
    d->SetExpression(FExpression);
    d->SetVariables(FVariables.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

// ---- TKalFunctionEvaluator ----

TKalFunctionEvaluator::TKalFunctionEvaluator(TComponent* AOwner)
    : TKalComponent(AOwner), FExpression(std::make_unique<TKalExpression>()),
      FContext(std::make_unique<TExprContext>()) {}

TKalFunctionEvaluator::~TKalFunctionEvaluator() = default;

void TKalFunctionEvaluator::DeclareProperties(TPropertyBuilder<TKalFunctionEvaluator>& P) {
  P.Object("Context", &TKalFunctionEvaluator::Context, &TKalFunctionEvaluator::SetContext);
}

void TKalFunctionEvaluator::SetContext(TExprContext* Value) {
  // The evaluator's own context is not copied but is still loaded, so SetContext(Context()) picks
  // up edits made in place.
  if (Value != FContext.get()) FContext->Assign(Value);
  FExpression->LoadContext(*FContext);
}

namespace {
// The classes that component streams may name.
const bool kRegistered = [] {
  // Runs during static initialization, as the initializer of kRegistered, so no explicit call is
  // needed.
  RegisterClasses({&TVariableCollection::StaticClass(), &TKalFunctionEvaluator::StaticClass()});
  return true;
}();
}  // namespace

}  // namespace kalvo
