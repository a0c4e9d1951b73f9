// The expression object: statements compiled into node chains against one word table, evaluated
// block after block over variables that read the caller's values in place.
//
//   TKalExpression e;
//   e.DefineVector("x", &block);      // x reads the caller's vector
//   e.AddExpression("x*2 + 1");       // compiled once
//   TVec* y = e.EvaluateVector();     // the same result object at every evaluation
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expr/ExprWords.h"

namespace kalvo {

class TExprContext;

/// One statement: its text, its compiled chain (nil while dropped) and its last node.
class TSingleExpression : public TObject {
  KALVO_CLASS(TSingleExpression, TObject)

  TSingleExpression() = default;
  ~TSingleExpression() override { FreeExprChain(Compiled); }

  std::string Text;
  TExprRec* Compiled = nullptr;
  TExprRec* ResultNode = nullptr;
};

/// Tokens of one compilation: words of the table or the literal list, not owned.
using TExprTokens = std::vector<TExprWord*>;

/// Statements, word table and literal words of one expression.
class TKalExpression : public TPersistent {
  KALVO_CLASS(TKalExpression, TPersistent)

  /// Creates the lists and registers the default vocabulary.
  TKalExpression();
  ~TKalExpression() override;

  // ---- Statements ----

  /// Compiles Text and appends it as a statement; returns its index. A text that does not
  /// compile adds nothing and leaves the word table as it was.
  int32_t AddExpression(const std::string& Text);
  /// Replaces the statements by the non-blank pieces of Text between ";".
  void SetExpressions(const std::string& Text);
  /// Frees every statement and the literal words; the word table stays.
  void ClearExpressions();
  /// Deletes every variable word.
  void RemoveVariables();
  /// ClearExpressions, then RemoveVariables.
  void Clear();
  /// Runs statement Index (every statement for -1) and returns its value, which belongs to the
  /// statement's last node.
  TValueRec& Evaluate(int32_t Index = -1);
  /// Evaluate, and the vector of a vector value; the same object at every evaluation.
  TVec* EvaluateVector(int32_t Index = -1);
  int32_t ExpressionCount() const { return static_cast<int32_t>(FExpressions.size()); }
  TSingleExpression& Expressions(int32_t Index) const;

  // ---- Variables: each replaces a constant or variable of the name and drops the chains ----

  TValueRec& DefineVariable(const std::string& Name);
  TValueRec& DefineDouble(const std::string& Name);
  TValueRec& DefineComplex(const std::string& Name);
  /// Owns a vector from the object cache.
  TValueRec& DefineVector(const std::string& Name);
  /// Refers to the caller's Vec.
  TValueRec& DefineVector(const std::string& Name, TVec* Vec);
  TValueRec& DefineMatrix(const std::string& Name);
  /// Clear, then the context's statements and copies of its variables.
  void LoadContext(const TExprContext& Context);

  // ---- Word table ----

  /// Adds Word (taking it over): merged as an overload into a function of the same name,
  /// otherwise replacing a word of that name. Returns the word's index.
  int32_t AddWord(TExprWord* Word);
  /// Drops every compiled chain, then removes and frees word Index.
  void DeleteWord(int32_t Index);
  void AddFunction(const std::string& Name, TExprFunc Callback, int32_t ArgCount, const std::string& Description);
  void AddVaryingFunction(const std::string& Name, TExprFunc Callback, int32_t ArgCount,
                          const std::string& Description);
  void AddOperator(const std::string& Name, TExprFunc Callback, int32_t ArgCount, int32_t Precedence,
                   const std::string& Description);
  /// The value is narrowed to single precision.
  void AddDoubleConstant(const std::string& Name, const std::string& Description, double Value);
  void AddComplexConstant(const std::string& Name, const TCplx& Value, const std::string& Description);
  /// The default vocabulary.
  void RegisterDefaults();
  const TExprWordList& Words() const { return FWords; }
  const TExprWordList& Literals() const { return FLiterals; }
  /// The word of that name in the table, nullptr when there is none.
  TExprWord* FindWord(const std::string& Name) const;

  // ---- Compiler ----

  /// The first node of the chain of Text.
  TExprRec* Compile(const std::string& Text);
  /// Tokens of Text, indexing rewritten and syntax checked.
  TExprTokens Tokenize(const std::string& Text);
  void RewriteIndexing(TExprTokens& Tokens);
  void CheckSyntax(TExprTokens& Tokens);
  TExprRec* BuildTree(TExprTokens& Tokens);
  bool CheckArgs(const TExprRec* Node) const;
  /// Folds subtrees without variables or varying functions into constants.
  TExprRec* RemoveConstants(TExprRec* Node);
  /// Orders the tree into a chain; returns its first node.
  TExprRec* Linearize(TExprRec* Root);
  /// Frees a node and its subtrees.
  static void FreeTree(TExprRec* Node);
  /// Runs a chain from First; returns its last node.
  static TExprRec* RunChain(TExprRec* First);

private:
  struct TCompileJournal;
  template <class W, class... A> TValueRec& Define(const std::string& Name, A... Args);
  void DropChains();
  void RunStatement(TSingleExpression& S);
  void SetCount(TExprWord* W, int32_t Count);
  /// Computes the subtree without variables at Node once and returns the node of its value.
  TExprRec* Fold(TExprRec* Node);
  void NextToken(const std::string& S, size_t& Pos, std::string& Token, bool& IsConstant) const;

  std::vector<std::unique_ptr<TSingleExpression>> FExpressions;
  TExprWordList FWords{true, 200};
  TExprWordList FLiterals{true, 100};
  TCompileJournal* FJournal = nullptr;
};

}  // namespace kalvo
