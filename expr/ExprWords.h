// Words of the expression language (brackets, comma, constants, variables, functions, varying
// functions, operators), the node of a compiled expression that evaluates one word, and the
// word table sorted by name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "expr/ExprValue.h"

namespace kalvo {

class TExprRec;
class TExprWord;

/// Evaluates one node: reads the node's Args and writes its Result.
using TExprFunc = void (*)(TExprRec* Node);

/// One step of a product and the sum or difference right after it that reads it (see
/// TExprRec::FusedInto): on a function feeding the product (TExprRec::FeedsProduct) and on the
/// product, whether it leaves its work to the sum, which it does when all fit one pass; on the
/// sum, all in one pass when the product left its work. True when the step did the node's work.
bool RunFusedStep(TExprRec* Node);

/// Most arguments a word accepts.
inline constexpr int32_t MaxExprArgs = 8;

/// One node of a compiled expression.
class TExprRec : public TObject {
  KALVO_CLASS(TExprRec, TObject)

  TExprRec() = default;
  /// Frees Result, never Word nor Args.
  ~TExprRec() override = default;

  /// What evaluates the node; a dispatching callback stores the body it chose here.
  TExprFunc Callback = nullptr;
  /// The next node in evaluation order.
  TExprRec* Next = nullptr;
  /// The node's value, owned.
  TValueRec Result;
  TExprWord* Word = nullptr;
  int32_t ArgCount = 0;
  /// Operand values: results of earlier nodes or values of constant and variable words.
  std::array<TValueRec*, MaxExprArgs> Args{};
  /// Operand subtrees while compiling.
  std::array<TExprRec*, MaxExprArgs> Children{};

  /// The callback the word gave the node; the evaluator goes back to it when the operand types
  /// that chose the stored body have changed.
  TExprFunc WordCallback = nullptr;
  /// Operands whose types chose the stored body, and those types.
  uint8_t GuardCount = 0;
  std::array<uint8_t, 4> GuardArg{};
  std::array<uint8_t, 4> GuardType{};

  /// Records operand Arg's current type as one that chose the body.
  void Guard(int Arg) {
    GuardArg[GuardCount] = static_cast<uint8_t>(Arg);
    GuardType[GuardCount] = Args[static_cast<size_t>(Arg)]->ValueType;
    ++GuardCount;
  }
  /// The stored body still fits the operands.
  bool GuardHolds() const {
    for (int k = 0; k < GuardCount; ++k)
      if (Args[GuardArg[k]]->ValueType != GuardType[k]) return false;
    return true;
  }
  /// The result's type after the last run; an assignment to the result (x + y = 3) changes it.
  uint8_t RunResultType = vtUndefined;
  /// While compiling: the subtree holds a variable or a varying function, so it is not folded.
  bool Varying = false;

  /// Set by the compiler on a product "*" whose only reader is the sum or difference "+", "-" that
  /// runs right after it: that node, which may compute both in one pass. FusedProduct is the
  /// product on that node, ProductArg the operand the product is; ProductLeft records on the
  /// product that its last run left its work to the sum (its own result is then stale).
  TExprRec* FusedInto = nullptr;
  TExprRec* FusedProduct = nullptr;
  uint8_t ProductArg = 0;
  bool ProductLeft = false;
  /// Set by the compiler on a one-argument function with an element kernel (ElementKernel)
  /// that runs right before the fused product reading it: FeedsProduct is that product on the
  /// function, FedBy the function on the product. ElementLeft records on the function that its
  /// last run left its work to the sum, which applies the kernel block by block (the function's
  /// and the product's results are then stale).
  TExprRec* FeedsProduct = nullptr;
  TExprRec* FedBy = nullptr;
  bool ElementLeft = false;

  /// Runs the node: the stored body while its operand and result types hold, else the word's
  /// callback, which dispatches again.
  void Run() {
    if ((FusedInto || FusedProduct || FeedsProduct) && RunFusedStep(this)) {
      RunResultType = Result.ValueType;
      return;
    }
    if (Callback != WordCallback && (!GuardHolds() || Result.ValueType != RunResultType)) {
      Callback = WordCallback;
      GuardCount = 0;
    }
    Callback(this);
    RunResultType = Result.ValueType;
  }
};

/// Frees the nodes of a chain, following Next.
void FreeExprChain(TExprRec* First);

/// Kind of a word.
enum TExprWordKind : uint8_t {
  ewConstant, ewVariable, ewFunction, ewVaryingFunction, ewOperator, ewLeftBracket, ewRightBracket, ewComma
};

/// A word of an expression: a name, its kind, one callback and help text per argument count.
class TExprWord : public TObject {
  KALVO_CLASS(TExprWord, TObject)

  /// Name is stored in lower case.
  TExprWord(const std::string& Name, TExprWordKind Kind);
  ~TExprWord() override;

  std::string Name;
  TExprWordKind Kind;
  std::array<TExprFunc, MaxExprArgs + 1> Funcs{};
  std::array<std::string, MaxExprArgs + 1> Descriptions;
  /// The argument count in use (last compiled use, or registration).
  int32_t NFuncArg = 0;
  /// Operators only: lower binds tighter.
  int32_t Precedence = 0;
  /// Constants and variables only; owned.
  std::unique_ptr<TValueRec> Value;

  /// Refuses: only functions and operators take argument counts.
  virtual void SetNFuncArg(int32_t Count);
  /// The callback at NFuncArg; raises the overload message when there is none.
  TExprFunc GetFunc() const;
  const std::string& GetDescription() const;
  /// The text of a constant as written (a literal's text, a named constant's name).
  virtual std::string WrittenText() const { return Name; }
  bool IsConstantOrVariable() const { return Kind == ewConstant || Kind == ewVariable; }
  bool IsFunction() const { return Kind == ewFunction || Kind == ewVaryingFunction; }

protected:
  /// Stores the overload for ArgCount after SetNFuncArg accepted it.
  void InitOverload(TExprFunc Callback, int32_t ArgCount, const std::string& Description);
};

/// Callback of constant and variable words: the node's result := a copy of the word's value.
void WordValueCallback(TExprRec* Node);

class TExprLeftBracket : public TExprWord {
  KALVO_CLASS(TExprLeftBracket, TExprWord)
  TExprLeftBracket() : TExprWord("(", ewLeftBracket) {}
};

class TExprRightBracket : public TExprWord {
  KALVO_CLASS(TExprRightBracket, TExprWord)
  TExprRightBracket() : TExprWord(")", ewRightBracket) {}
};

class TExprComma : public TExprWord {
  KALVO_CLASS(TExprComma, TExprWord)
  TExprComma() : TExprWord(",", ewComma) {}
};

/// Base of constant and variable words: NFuncArg 0 with the word value callback.
class TExprValueWord : public TExprWord {
  KALVO_CLASS(TExprValueWord, TExprWord)
  TExprValueWord(const std::string& Name, TExprWordKind Kind, TValueRec* AValue, const std::string& Description = "");
};

/// Numeric literal (no name): a complex value when the imaginary part is not 0, else a double.
class TExprConstant : public TExprValueWord {
  KALVO_CLASS(TExprConstant, TExprValueWord)
  explicit TExprConstant(const std::string& Text);
  std::string WrittenText() const override { return FText; }

private:
  std::string FText;
};

/// Quoted literal; the value is the text between the quotes, the name the literal itself.
class TExprStringConstant : public TExprValueWord {
  KALVO_CLASS(TExprStringConstant, TExprValueWord)
  explicit TExprStringConstant(const std::string& Text);
};

class TExprDoubleConstant : public TExprValueWord {
  KALVO_CLASS(TExprDoubleConstant, TExprValueWord)
  TExprDoubleConstant(const std::string& Name, const std::string& Description, TSample Value);
};

class TExprComplexConstant : public TExprValueWord {
  KALVO_CLASS(TExprComplexConstant, TExprValueWord)
  TExprComplexConstant(const std::string& Name, const std::string& Description, const TCplx& Value);
};

/// A folded colon range, kept unexpanded.
class TExprRangeConstant : public TExprValueWord {
  KALVO_CLASS(TExprRangeConstant, TExprValueWord)
  TExprRangeConstant(const std::string& Name, const std::string& Description, const TVec& Src);
};

class TExprVectorConstant : public TExprValueWord {
  KALVO_CLASS(TExprVectorConstant, TExprValueWord)
  TExprVectorConstant(const std::string& Name, const std::string& Description, const TVec& Src);
};

class TExprMatrixConstant : public TExprValueWord {
  KALVO_CLASS(TExprMatrixConstant, TExprValueWord)
  TExprMatrixConstant(const std::string& Name, const std::string& Description, const TKal& Src);
};

/// Variable without a value (unknown names, DefineVariable).
class TExprVariable : public TExprValueWord {
  KALVO_CLASS(TExprVariable, TExprValueWord)
  explicit TExprVariable(const std::string& Name) : TExprValueWord(Name, ewVariable, new TValueRec) {}
};

class TExprDoubleVariable : public TExprValueWord {
  KALVO_CLASS(TExprDoubleVariable, TExprValueWord)
  explicit TExprDoubleVariable(const std::string& Name) : TExprValueWord(Name, ewVariable, new TDoubleValue) {}
};

class TExprComplexVariable : public TExprValueWord {
  KALVO_CLASS(TExprComplexVariable, TExprValueWord)
  explicit TExprComplexVariable(const std::string& Name) : TExprValueWord(Name, ewVariable, new TComplexValue) {}
};

/// Owns its vector, or refers to Vec when one is given.
class TExprVectorVariable : public TExprValueWord {
  KALVO_CLASS(TExprVectorVariable, TExprValueWord)
  explicit TExprVectorVariable(const std::string& Name, TVec* Vec = nullptr)
      : TExprValueWord(Name, ewVariable, new TVectorValue(Vec)) {}
};

class TExprMatrixVariable : public TExprValueWord {
  KALVO_CLASS(TExprMatrixVariable, TExprValueWord)
  explicit TExprMatrixVariable(const std::string& Name) : TExprValueWord(Name, ewVariable, new TMatrixValue) {}
};

/// Function with fixed argument counts; overloads of other counts merge into it.
class TExprFunction : public TExprWord {
  KALVO_CLASS(TExprFunction, TExprWord)
  TExprFunction(const std::string& Name, TExprFunc Callback, int32_t ArgCount, const std::string& Description);
  void SetNFuncArg(int32_t Count) override;
  /// Takes Other's overload at Other's argument count.
  void AddOverload(const TExprWord& Other);

protected:
  TExprFunction(const std::string& Name, TExprWordKind Kind) : TExprWord(Name, Kind) {}
};

/// Function never folded into a constant (random values).
class TExprVaryingFunction : public TExprFunction {
  KALVO_CLASS(TExprVaryingFunction, TExprFunction)
  TExprVaryingFunction(const std::string& Name, TExprFunc Callback, int32_t ArgCount, const std::string& Description);
  void SetNFuncArg(int32_t Count) override;
};

class TExprOperator : public TExprWord {
  KALVO_CLASS(TExprOperator, TExprWord)
  TExprOperator(const std::string& Name, TExprFunc Callback, int32_t ArgCount, int32_t APrecedence,
                const std::string& Description);
  void SetNFuncArg(int32_t Count) override;
};

/// List of words: the word table (sorted by name, owning its words) and the literal list.
class TExprWordList : public TObject {
  KALVO_CLASS(TExprWordList, TObject)

  explicit TExprWordList(bool OwnsObjects = true, size_t Capacity = 0);
  ~TExprWordList() override;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TExprWord* Items(int32_t Index) const;
  /// Binary search by CompareText; Index is the first match, or where Name belongs.
  bool Find(const std::string& Name, int32_t& Index) const;
  void Insert(int32_t Index, TExprWord* Word);
  void Add(TExprWord* Word) { FItems.push_back(Word); }
  /// Removes entry Index, freeing the word when the list owns its words.
  void Delete(int32_t Index);
  /// Removes Word's entry without freeing it; false when it is not in the list.
  bool Extract(TExprWord* Word);
  /// Inserts Words, whose names are not in the list yet, where they belong by name: one pass
  /// over the list, however many words.
  void InsertAll(std::vector<TExprWord*> Words);
  /// Removes the entries of Words without freeing them: one pass over the list.
  void ExtractAll(const std::vector<TExprWord*>& Words);
  void Clear();

private:
  std::vector<TExprWord*> FItems;
  bool FOwnsObjects;
};

}  // namespace kalvo
