/*
 * Implements the words an expression can name, which are constants, variables, functions and
 * operators, and the sorted list that holds them. A word keeps one callback and one description
 * per argument count, and NFuncArg selects the current pair, so it must be set before GetFunc is
 * called. Words that carry a value all share WordValueCallback, which copies that value into the
 * node's result. TExprWordList finds words by binary search, so whatever is inserted has to keep
 * the CompareText order. An owning list deletes its words on Delete and Clear, but not when they
 * are extracted.
 */
#include "expr/ExprWords.h"

#include <algorithm>
#include <unordered_set>

#include "numeric/scalar/KalMathText.h"

namespace kalvo {

// The next pointer is read before the node is deleted; a null First does nothing.
void FreeExprChain(TExprRec* First) {
  while (First) {
    TExprRec* next = First->Next;
    delete First;
    First = next;
  }
}

// ---- TExprWord ----

TExprWord::TExprWord(const std::string& AName, TExprWordKind AKind) : Name(LowerCase(AName)), Kind(AKind) {}

TExprWord::~TExprWord() = default;

void TExprWord::SetNFuncArg(int32_t Count) {
  throw EKalParseError("Argument count can not be set for \"" + Name + "\"");
}

// An argument count out of range and a count without a callback give the same error, so the caller
// never receives null.
TExprFunc TExprWord::GetFunc() const {
  TExprFunc f = NFuncArg >= 0 && NFuncArg <= MaxExprArgs ? Funcs[static_cast<size_t>(NFuncArg)] : nullptr;
  if (!f)
    throw EKalParseError("No \"" + Name + "\" overload accepts " + std::to_string(NFuncArg) + " arguments!  ");
  return f;
}

const std::string& TExprWord::GetDescription() const {
  static const std::string empty;
  return NFuncArg >= 0 && NFuncArg <= MaxExprArgs ? Descriptions[static_cast<size_t>(NFuncArg)] : empty;
}

void TExprWord::InitOverload(TExprFunc Callback, int32_t ArgCount, const std::string& Description) {
  // Comes first because it refuses a count above MaxExprArgs before that count is used as an array
  // index.
  SetNFuncArg(ArgCount);
  Descriptions[static_cast<size_t>(ArgCount)] = Description;
  Funcs[static_cast<size_t>(ArgCount)] = Callback;
}

void WordValueCallback(TExprRec* Node) {
  TValueRec& r = Node->Result;
  TValueRec& src = *Node->Args[0];
  // A variable may change its type between evaluations (an assignment, the host); the copy
  // follows it rather than refusing the new type.
  if (r.ValueType != src.ValueType) r.SetValueType(src.ValueType);
  // Needs the matching type set above, since AssignValue keeps the target's type. An undefined
  // source raises its error here.
  r.AssignValue(src);
}

// ---- Constants and variables ----

TExprValueWord::TExprValueWord(const std::string& AName, TExprWordKind AKind, TValueRec* AValue,
                               const std::string& Description)
    : TExprWord(AName, AKind) {
  // The word takes ownership of AValue.
  Value.reset(AValue);
  Funcs[0] = WordValueCallback;
  Descriptions[0] = Description;
}

namespace {
TValueRec* LiteralValue(const std::string& Text) {
  if (Text.empty()) return new TValueRec;
  const TCplx c = StrToCplx(Text);
  // A zero imaginary part makes the literal a plain double, so a text that parses to (3, 0) is
  // stored as 3.
  if (c.Im != 0) {
    auto* v = new TComplexValue;
    v->ComplexValue = c;
    return v;
  }
  auto* v = new TDoubleValue;
  v->DoubleValue = c.Re;
  return v;
}

TValueRec* StringValue(const std::string& Text) {
  if (Text.empty()) return new TValueRec;
  auto* v = new TStringValue;
  // Drops the first and last character, the delimiters, without looking at them: five characters
  // leave the middle three, and a single character leaves an empty string.
  v->StringValue = Text.size() >= 2 ? Text.substr(1, Text.size() - 2) : std::string();
  return v;
}
}  // namespace

TExprConstant::TExprConstant(const std::string& Text)
    : TExprValueWord("", ewConstant, LiteralValue(Text)), FText(Text) {}

TExprStringConstant::TExprStringConstant(const std::string& Text)
    : TExprValueWord(Text, ewConstant, StringValue(Text)) {}

TExprDoubleConstant::TExprDoubleConstant(const std::string& AName, const std::string& Description, TSample AValue)
    : TExprValueWord(AName, ewConstant, new TDoubleValue, Description) {
  Value->DoubleValue = AValue;
}

TExprComplexConstant::TExprComplexConstant(const std::string& AName, const std::string& Description,
                                           const TCplx& AValue)
    : TExprValueWord(AName, ewConstant, new TComplexValue, Description) {
  Value->ComplexValue = AValue;
}

TExprRangeConstant::TExprRangeConstant(const std::string& AName, const std::string& Description, const TVec& Src)
    : TExprValueWord(AName, ewConstant, new TVectorValue, Description) {
  Value->Vector->Copy(Src);
  // Src holds the range's parameters, not its elements; the flag makes the first GetVector expand
  // them.
  Value->RangePending = true;
}

TExprVectorConstant::TExprVectorConstant(const std::string& AName, const std::string& Description, const TVec& Src)
    : TExprValueWord(AName, ewConstant, new TVectorValue, Description) {
  Value->Vector->Copy(Src);
}

TExprMatrixConstant::TExprMatrixConstant(const std::string& AName, const std::string& Description, const TKal& Src)
    : TExprValueWord(AName, ewConstant, new TMatrixValue, Description) {
  Value->Matrix->Copy(Src);
}

// ---- Functions and operators ----

TExprFunction::TExprFunction(const std::string& AName, TExprFunc Callback, int32_t ArgCount,
                             const std::string& Description)
    : TExprWord(AName, ewFunction) {
  InitOverload(Callback, ArgCount, Description);
}

void TExprFunction::SetNFuncArg(int32_t Count) {
  if (Count > MaxExprArgs) throw EKalParseError("TExprFunction.SetNFuncArg: Too many arguments: " + Name);
  NFuncArg = Count;
}

// Copies the overload that Other currently selects, replacing one with the same argument count.
// This word's own NFuncArg stays as it was.
void TExprFunction::AddOverload(const TExprWord& Other) {
  const auto n = static_cast<size_t>(Other.NFuncArg);
  Descriptions[n] = Other.GetDescription();
  Funcs[n] = Other.GetFunc();
}

TExprVaryingFunction::TExprVaryingFunction(const std::string& AName, TExprFunc Callback, int32_t ArgCount,
                                           const std::string& Description)
    : TExprFunction(AName, ewVaryingFunction) {
  InitOverload(Callback, ArgCount, Description);
}

void TExprVaryingFunction::SetNFuncArg(int32_t Count) {
  if (Count > MaxExprArgs) throw EKalParseError("TExprVaryingFunction.SetNFuncArg: Too many arguments: " + Name);
  NFuncArg = Count;
}

TExprOperator::TExprOperator(const std::string& AName, TExprFunc Callback, int32_t ArgCount, int32_t APrecedence,
                             const std::string& Description)
    : TExprWord(AName, ewOperator) {
  InitOverload(Callback, ArgCount, Description);
  Precedence = APrecedence;
}

void TExprOperator::SetNFuncArg(int32_t Count) {
  if (Count > MaxExprArgs) throw EKalParseError("TExprOperator.SetNFuncArg: Too many arguments: " + Name);
  NFuncArg = Count;
}

// ---- TExprWordList ----

TExprWordList::TExprWordList(bool OwnsObjects, size_t Capacity) : FOwnsObjects(OwnsObjects) {
  FItems.reserve(Capacity);
}

TExprWordList::~TExprWordList() { Clear(); }

TExprWord* TExprWordList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

// Needs the list sorted by CompareText. Index receives the match or, failing that, the place to
// insert: in cos, sin, tan a search for "sec" compares with sin, then cos, and returns false with
// Index 1. An empty list gives 0.
bool TExprWordList::Find(const std::string& Name, int32_t& Index) const {
  bool found = false;
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    const int c = CompareText(FItems[static_cast<size_t>(mid)]->Name, Name);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

// Does not check the order; Index should come from a failed Find, or later searches may miss
// words.
void TExprWordList::Insert(int32_t Index, TExprWord* Word) {
  FItems.insert(FItems.begin() + Index, Word);
}

void TExprWordList::Delete(int32_t Index) {
  TExprWord* w = Items(Index);
  // The word leaves the list before its destructor runs, so the list never holds a deleted
  // pointer.
  FItems.erase(FItems.begin() + Index);
  if (FOwnsObjects) delete w;
}

// Compares pointers, not names. The word is not deleted, even by an owning list, and passes to the
// caller.
bool TExprWordList::Extract(TExprWord* Word) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Word) {
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

void TExprWordList::InsertAll(std::vector<TExprWord*> Words) {
  if (Words.empty()) return;
  auto byName = [](const TExprWord* A, const TExprWord* B) { return CompareText(A->Name, B->Name) < 0; };
  // Sorts the new words alone and merges them in one pass, with the same comparison Find uses.
  // Among equal names the words already in the list come first. The list changes only at the swap,
  // so a failed allocation leaves it intact.
  std::sort(Words.begin(), Words.end(), byName);
  std::vector<TExprWord*> merged(FItems.size() + Words.size());
  std::merge(FItems.begin(), FItems.end(), Words.begin(), Words.end(), merged.begin(), byName);
  FItems.swap(merged);
}

void TExprWordList::ExtractAll(const std::vector<TExprWord*>& Words) {
  const std::unordered_set<const TExprWord*> gone(Words.begin(), Words.end());
  // The remaining words keep their order, so no new sort is needed.
  std::erase_if(FItems, [&](const TExprWord* W) { return gone.count(W) > 0; });
}

void TExprWordList::Clear() {
  std::vector<TExprWord*> items;
  // Empties the list before any word is deleted, so a destructor that looks at the list finds no
  // dying words. Deletion runs from the last word to the first.
  items.swap(FItems);
  if (FOwnsObjects)
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
}

}  // namespace kalvo
