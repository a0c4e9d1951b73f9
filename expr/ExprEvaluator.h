// Named variables, the expression context (statements and variables that stream with a
// component) and the evaluator component that holds one.
#pragma once

#include <memory>
#include <string>

#include "expr/KalExpression.h"
#include "numeric/component/KalBaseComp.h"

namespace kalvo {

/// A variable of a context: a name and an owned value.
class TNamedVariable : public TKalCollectionItem {
  KALVO_CLASS(TNamedVariable, TKalCollectionItem)

  explicit TNamedVariable(TCollection* Collection);
  ~TNamedVariable() override;
  static void DeclareProperties(TPropertyBuilder<TNamedVariable>& P);

  const std::string& VarName() const { return FVarName; }
  /// Refuses the name of another variable of the collection (in any case).
  void SetVarName(const std::string& NewName);
  TValueRec* Value() const { return FValue.get(); }
  /// Copies Value (TValueRec.Copy).
  void SetValue(TValueRec* Value);

protected:
  void AssignTo(TPersistent* Dest) override;

private:
  std::string FVarName;
  std::unique_ptr<TValueRec> FValue;
};

/// Collection of named variables.
class TVariableCollection : public TKalCollection {
  KALVO_CLASS(TVariableCollection, TKalCollection)

  explicit TVariableCollection(TPersistent* Owner = nullptr)
      : TKalCollection(TNamedVariable::StaticClass(), Owner) {}

  /// The first variable whose name equals Name without regard to case, or nullptr.
  TNamedVariable* FindVariable(const std::string& Name) const;
  TNamedVariable* Items(int Index) const { return static_cast<TNamedVariable*>(TKalCollection::Items(Index)); }
  TNamedVariable* Add() { return static_cast<TNamedVariable*>(TKalCollection::Add()); }
};

/// Statements and variables that an expression object loads (TKalExpression.LoadContext).
class TExprContext : public TPersistent {
  KALVO_CLASS(TExprContext, TPersistent)

  TExprContext();
  ~TExprContext() override;
  static void DeclareProperties(TPropertyBuilder<TExprContext>& P);

  const std::string& Expression() const { return FExpression; }
  void SetExpression(const std::string& Value) { FExpression = Value; }
  TVariableCollection* Variables() const { return FVariables.get(); }
  /// Copies the given collection.
  void SetVariables(TVariableCollection* Value);

protected:
  void AssignTo(TPersistent* Dest) override;

private:
  std::string FExpression;
  std::unique_ptr<TVariableCollection> FVariables;
};

/// Component that holds an expression object and the context it is loaded from.
class TKalFunctionEvaluator : public TKalComponent {
  KALVO_CLASS(TKalFunctionEvaluator, TKalComponent)

  explicit TKalFunctionEvaluator(TComponent* AOwner);
  ~TKalFunctionEvaluator() override;
  static void DeclareProperties(TPropertyBuilder<TKalFunctionEvaluator>& P);

  TExprContext* Context() const { return FContext.get(); }
  /// Copies Value, then loads the expression object from it.
  void SetContext(TExprContext* Value);
  TKalExpression& Expression() const { return *FExpression; }

private:
  std::unique_ptr<TKalExpression> FExpression;
  std::unique_ptr<TExprContext> FContext;
};

}  // namespace kalvo
