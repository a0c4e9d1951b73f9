// Compiling one statement: text preparation, tokens, rewriting of indexed variables, sign and
// negation folding with the syntax checks, the tree by operator precedence, constant folding and
// the chain in evaluation order. No pass recurses and each takes time linear in the text: a
// text made by a program may hold a chain of a million terms or brackets nested as deep.
#include <cstdint>
#include <unordered_map>

#include "expr/ExprOperators.h"
#include "expr/KalExpression.h"

namespace kalvo {

namespace {

const std::string kSyntaxError = "Syntax error in expression ";

std::string ReplaceAll(std::string S, const std::string& From, const std::string& To) {
  size_t p = 0;
  while ((p = S.find(From, p)) != std::string::npos) {
    S.replace(p, From.size(), To);
    p += To.size();
  }
  return S;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsWordChar(char C) { return IsDigit(C) || C == '_' || (C >= 'a' && C <= 'z'); }
bool IsHexDigit(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f'); }

/// The decimal text of the hexadecimal number "$..." (32 bits, as an integer of the platform).
std::string HexToDecimal(const std::string& T) {
  const std::string digits = T.substr(1);
  uint64_t v = 0;
  bool ok = !digits.empty();
  for (char c : digits) {
    if (!IsHexDigit(c)) {
      ok = false;
      break;
    }
    v = v * 16 + static_cast<uint64_t>(IsDigit(c) ? c - '0' : c - 'a' + 10);
    if (v > UINT32_MAX) {
      ok = false;
      break;
    }
  }
  if (!ok) throw EConvertError("'" + T + "' is not a valid integer value");
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

bool IsOp(const TExprWord* W, const char* Name) { return W->Kind == ewOperator && W->Name == Name; }


/// Calls Visit on every node of the tree under Root, the children among the first Count(node)
/// before their parent, with a stack of its own: a tree is as deep as its text is long.
template <class TCount, class TVisit> void PostOrder(TExprRec* Root, TCount Count, TVisit Visit) {
  std::vector<std::pair<TExprRec*, int32_t>> stack{{Root, 0}};
  while (!stack.empty()) {
    TExprRec* node = stack.back().first;
    const int32_t i = stack.back().second;
    if (i < Count(node)) {
      ++stack.back().second;
      if (TExprRec* c = node->Children[static_cast<size_t>(i)]) stack.emplace_back(c, 0);
      continue;
    }
    stack.pop_back();
    Visit(node);
  }
}

int32_t Operands(const TExprRec* Node) { return Node->ArgCount; }

/// For every bracket token, the index of its partner; a text whose brackets do not nest is refused.
std::vector<int32_t> MatchBrackets(const TExprTokens& Tokens) {
  std::vector<int32_t> match(Tokens.size(), -1);
  std::vector<int32_t> open;
  for (size_t k = 0; k < Tokens.size(); ++k) {
    if (Tokens[k]->Kind == ewLeftBracket) open.push_back(static_cast<int32_t>(k));
    if (Tokens[k]->Kind == ewRightBracket) {
      if (open.empty()) throw EKalParseError(kSyntaxError);
      match[k] = open.back();
      match[static_cast<size_t>(open.back())] = static_cast<int32_t>(k);
      open.pop_back();
    }
  }
  if (!open.empty()) throw EKalParseError(kSyntaxError);
  return match;
}

/// A named constant's value as it stood before a compilation, put back into the same value object
/// when the compilation fails: folding runs assignments, so (pi = 3) + ... changes pi.
class TSavedValue {
public:
  explicit TSavedValue(TExprWord* Word) : FWord(Word), FCopy(std::make_unique<TValueRec>()) {
    TValueRec& v = *Word->Value;
    FType = v.ValueType;
    FOwned = v.Owned;
    FVector = v.Vector;
    FMatrix = v.Matrix;
    TValueRec& c = *FCopy;
    if (IsVector()) {
      c.InitVector();
      c.Vector->Assign(v.Vector);  // as stored: a pending range stays unexpanded
    } else if (IsMatrix()) {
      c.InitMatrix();
      c.Matrix->Assign(v.Matrix);
    }
    c.RangePending = v.RangePending;
    c.DoubleValue = v.DoubleValue;
    c.ComplexValue = v.ComplexValue;
    c.StringValue = v.StringValue;
    c.RangeIndexes = v.RangeIndexes;
  }

  const TExprWord* Word() const { return FWord; }

  void Restore() const {
    TValueRec& v = *FWord->Value;
    const TValueRec& c = *FCopy;
    if (v.ValueType != FType || v.Owned != FOwned || (IsVector() && v.Vector != FVector) ||
        (IsMatrix() && v.Matrix != FMatrix)) {
      // An assignment retyped the value; Retype kept its own vector or matrix aside, and Init
      // takes that one back.
      v.Retype(vtUndefined);
      if (IsVector()) {
        if (FOwned) v.InitVector(); else v.SetVector(FVector);
      } else if (IsMatrix()) {
        if (FOwned) v.InitMatrix(); else v.SetMatrix(FMatrix);
      }
      v.ValueType = FType;
    }
    if (IsVector()) v.Vector->Assign(c.Vector);
    if (IsMatrix()) v.Matrix->Assign(c.Matrix);
    v.RangePending = c.RangePending;
    v.DoubleValue = c.DoubleValue;
    v.ComplexValue = c.ComplexValue;
    v.StringValue = c.StringValue;
    v.RangeIndexes = c.RangeIndexes;
  }

private:
  bool IsVector() const { return (FType == vtVector || FType == vtRange) && FVector; }
  bool IsMatrix() const { return FType == vtMatrix && FMatrix; }

  TExprWord* FWord;
  std::unique_ptr<TValueRec> FCopy;
  uint8_t FType;
  bool FOwned;
  TVec* FVector;
  TKal* FMatrix;
};

}  // namespace

/// Undo record of one compilation: argument counts changed, variables added, values of the named
/// constants the text mentions, and the length of the literal list before it.
struct TKalExpression::TCompileJournal {
  std::vector<std::pair<TExprWord*, int32_t>> Counts;
  std::vector<TExprWord*> Added;
  std::vector<TSavedValue> Values;
  int32_t Literals = 0;

  void SaveValue(TExprWord* W) {
    for (const TSavedValue& v : Values)
      if (v.Word() == W) return;
    Values.emplace_back(W);
  }
};

// ---- Compile ----

TExprRec* TKalExpression::Compile(const std::string& Text) {
  std::string s = Trim(Text);
  if (s.empty()) throw EKalParseError("Expression is empty");
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  s = ReplaceAll(s, ".+", "+.");
  s = ReplaceAll(s, ".-", "-.");
  s = ReplaceAll(s, ".*", "*.");
  s = ReplaceAll(s, ".\\", "\\.");
  s = ReplaceAll(s, "(:)", "(0:-1)");
  s = LowerCase(s);

  // A failed compilation leaves the word table as it was: the argument counts it set and the
  // constants' values are put back, the variables it created for unknown names and its literals
  // go again, so that one bad text (sin x) cannot change how later texts (sin(1)) compile.
  TCompileJournal journal;
  journal.Literals = FLiterals.Count();
  FJournal = &journal;
  try {
    TExprTokens tokens = Tokenize(s);
    TExprRec* root = BuildTree(tokens);
    if (!CheckArgs(root)) {
      FreeTree(root);
      throw EKalParseError("Syntax error: function or operand has too few arguments");
    }
    root = RemoveConstants(root);
    FJournal = nullptr;
    const TExprWordKind kind = root->Word->Kind;
    if (kind == ewFunction || kind == ewVaryingFunction || kind == ewOperator) return Linearize(root);
    root->WordCallback = root->Callback;
    return root;
  } catch (...) {
    FJournal = nullptr;
    for (auto it = journal.Counts.rbegin(); it != journal.Counts.rend(); ++it) it->first->NFuncArg = it->second;
    for (const TSavedValue& v : journal.Values) v.Restore();
    FWords.ExtractAll(journal.Added);
    for (TExprWord* w : journal.Added) delete w;
    while (FLiterals.Count() > journal.Literals) FLiterals.Delete(FLiterals.Count() - 1);
    throw;
  }
}

// ---- Tokens ----

void TKalExpression::NextToken(const std::string& S, size_t& Pos, std::string& Token, bool& IsConstant) const {
  IsConstant = false;
  const size_t len = S.size();
  while (Pos + 1 < len && S[Pos] == ' ') ++Pos;
  const size_t start = Pos;
  auto at = [&](size_t p) { return p < len ? S[p] : '\0'; };
  auto readNumber = [&](bool Hex) {
    while (Pos < len && (IsDigit(S[Pos]) || (Hex && IsHexDigit(S[Pos])))) ++Pos;
    if (at(Pos) == '.') {
      ++Pos;
      while (Pos < len && IsDigit(S[Pos])) ++Pos;
    }
    if (at(Pos) == 'e') {
      ++Pos;
      if (at(Pos) == '+' || at(Pos) == '-') ++Pos;
      while (Pos < len && IsDigit(S[Pos])) ++Pos;
    }
    if (at(Pos) == 'i') ++Pos;
  };
  auto upTo = [&](char Quote) {
    ++Pos;
    while (Pos < len && S[Pos] != Quote) ++Pos;
    if (Pos < len) ++Pos;
  };
  const char c = S[Pos];
  if (IsDigit(c) || c == '.') {
    readNumber(false);
    IsConstant = true;
  } else if (c == '$') {
    ++Pos;
    const size_t digits = Pos;
    readNumber(true);
    if (Pos == digits) {
      while (Pos < len && IsWordChar(S[Pos])) ++Pos;
    } else {
      IsConstant = true;
    }
  } else if (c == '"') {
    upTo('"');
    IsConstant = true;
  } else if (c == '\'') {
    if (IsWordChar(at(Pos + 1))) {
      upTo('\'');
      IsConstant = true;
    } else {
      ++Pos;
    }
  } else if (IsWordChar(c)) {
    while (Pos < len && IsWordChar(S[Pos])) ++Pos;
  } else if (c == '<' || c == '>' || c == '=') {
    ++Pos;
    if (at(Pos) == '<' || at(Pos) == '=' || at(Pos) == '>') ++Pos;
  } else if (c == '&' || c == '|') {
    ++Pos;
    if (at(Pos) == c) ++Pos;
  } else if (c == ':' || c == '!') {
    ++Pos;
    if (at(Pos) == '=') ++Pos;
  } else if (c == '*' || c == '+' || c == '-' || c == '/') {
    ++Pos;
    if (at(Pos) == '.') ++Pos;
  } else {
    ++Pos;
  }
  Token = S.substr(start, Pos - start);
}

TExprTokens TKalExpression::Tokenize(const std::string& Text) {
  const std::string s = Trim(LowerCase(Text));
  TExprTokens tokens;
  // Variables for unknown names join the table together at the end: inserted one by one, a text
  // of many new names would move the table once per name.
  std::unordered_map<std::string, TExprWord*> fresh;
  std::vector<TExprWord*> added;
  auto addFresh = [&] {
    FWords.InsertAll(added);
    if (FJournal) FJournal->Added.insert(FJournal->Added.end(), added.begin(), added.end());
    added.clear();
  };
  try {
    size_t pos = 0;
    std::string token;
    bool isConstant = false;
    while (pos < s.size()) {
      NextToken(s, pos, token, isConstant);
      std::string t = Trim(token);
      if (isConstant) {
        if (t[0] == '$') t = HexToDecimal(t);
        TExprWord* w = t[0] == '"' || t[0] == '\'' ? static_cast<TExprWord*>(new TExprStringConstant(t))
                                                   : new TExprConstant(t);
        FLiterals.Add(w);
        tokens.push_back(w);
        continue;
      }
      if (t.empty()) continue;
      int32_t index = 0;
      if (FWords.Find(t, index)) {
        TExprWord* w = FWords.Items(index);
        if (FJournal && w->Kind == ewConstant && w->Value) FJournal->SaveValue(w);
        tokens.push_back(w);
      } else if (const auto it = fresh.find(t); it != fresh.end()) {
        tokens.push_back(it->second);
      } else {
        auto* v = new TExprVariable(t);
        added.push_back(v);
        fresh.emplace(t, v);
        tokens.push_back(v);
      }
    }
  } catch (...) {
    addFresh();
    throw;
  }
  addFresh();
  RewriteIndexing(tokens);
  CheckSyntax(tokens);
  return tokens;
}

void TKalExpression::RewriteIndexing(TExprTokens& Tokens) {
  TExprWord* comma = FindWord(",");
  TExprWord* assign = FindWord("assign");
  TExprWord* select = FindWord("select");
  auto indexed = [&](size_t i) {
    return i + 1 < Tokens.size() && Tokens[i]->Kind == ewVariable && Tokens[i + 1]->Kind == ewLeftBracket;
  };
  size_t e = Tokens.size();
  for (size_t i = 0; i < Tokens.size(); ++i)
    if (IsOp(Tokens[i], "=")) {
      e = i;
      break;
    }
  size_t start = 0;
  if (e < Tokens.size()) {
    size_t k = 0;
    while (k < e && !indexed(k)) ++k;
    if (k < e && comma && assign) {
      // v(...) = expression becomes assign(v, ..., expression).
      Tokens[e] = comma;
      TExprWord* close = Tokens[e - 1];
      Tokens.erase(Tokens.begin() + static_cast<std::ptrdiff_t>(e - 1));
      Tokens.push_back(close);
      std::swap(Tokens[k], Tokens[k + 1]);
      Tokens.insert(Tokens.begin() + static_cast<std::ptrdiff_t>(k + 2), comma);
      Tokens.insert(Tokens.begin(), assign);
    }
    start = e;
  }
  if (!comma || !select) return;
  // v(...) becomes select(v, ...), every one from Start on, in one pass.
  TExprTokens out(Tokens.begin(), Tokens.begin() + static_cast<std::ptrdiff_t>(std::min(start, Tokens.size())));
  out.reserve(Tokens.size());
  for (size_t i = start; i < Tokens.size(); ++i) {
    if (indexed(i)) {
      out.insert(out.end(), {select, Tokens[i + 1], Tokens[i], comma});
      ++i;
    } else {
      out.push_back(Tokens[i]);
    }
  }
  Tokens.swap(out);
}

void TKalExpression::CheckSyntax(TExprTokens& Tokens) {
  int open = 0, close = 0;
  for (const TExprWord* w : Tokens) {
    open += w->Kind == ewLeftBracket;
    close += w->Kind == ewRightBracket;
  }
  if (open != close) throw EKalParseError("Unequal brackets");
  TExprWord* minus = FindWord("-@");
  TExprWord* plus = FindWord("+@");
  TExprWord* intPower = FindWord("^@");
  auto isSign = [](const TExprWord* W) { return IsOp(W, "-") || IsOp(W, "+"); };
  // Reads Tokens once and writes the checked list to out: a folded run becomes its first token,
  // and the token after it is the next one read.
  const size_t n = Tokens.size();
  TExprTokens out;
  out.reserve(n);
  for (size_t j = 0; j < n; ++j) {
    const TExprWord* prev = out.empty() ? nullptr : out.back();
    TExprWord* w = Tokens[j];
    // a. A run of signs in prefix position becomes one unary minus or plus.
    if (isSign(w) &&
        (!prev || prev->Kind == ewComma || prev->Kind == ewLeftBracket || (prev->Kind == ewOperator && prev->NFuncArg == 2))) {
      size_t m = j;
      int minuses = 0;
      while (m < n && isSign(Tokens[m])) minuses += IsOp(Tokens[m++], "-");
      if (TExprWord* unary = minuses % 2 ? minus : plus) {
        w = unary;
        j = m - 1;
      }
    }
    // b. A run of "not" before an operand keeps one "not" when it is odd; the token after an
    // even run is checked as it stands.
    if (IsOp(w, "not") && (!prev || prev->Kind == ewLeftBracket || prev->Kind == ewOperator)) {
      size_t m = j;
      while (m < n && IsOp(Tokens[m], "not")) ++m;
      if ((m - j) % 2) {
        j = m - 1;
      } else {
        if (m >= n) break;
        j = m;
        w = Tokens[j];
      }
    }
    const TExprWord* next = j + 1 < n ? Tokens[j + 1] : nullptr;
    if (next && w->IsConstantOrVariable() && next->IsConstantOrVariable())
      throw EKalParseError(w->Name + " two space limited variables/constants");
    if (next && w->Kind == ewVariable && next->Kind == ewLeftBracket)
      throw EKalParseError(w->Name + " is an unknown function");
    if (w->Kind == ewLeftBracket && (!next || next->Kind == ewRightBracket)) throw EKalParseError("Empty brackets ()");
    if (next && w->Kind == ewRightBracket && next->Kind == ewLeftBracket)
      throw EKalParseError("Missing operand between )(");
    if (next && w->Kind == ewRightBracket && next->IsConstantOrVariable())
      throw EKalParseError("Missing operand between ) and constant/variable");
    if (prev && w->Kind == ewLeftBracket && prev->IsConstantOrVariable())
      throw EKalParseError("Missing operand between constant/variable and (");
    // i. A power whose exponent is written without a point is the integer power.
    if (next && intPower && IsOp(w, "^") && next->Kind == ewConstant &&
        next->WrittenText().find('.') == std::string::npos)
      w = intPower;
    out.push_back(w);
  }
  Tokens.swap(out);
}

// ---- Tree ----

void TKalExpression::SetCount(TExprWord* W, int32_t Count) {
  const int32_t old = W->NFuncArg;
  W->SetNFuncArg(Count);
  if (FJournal) FJournal->Counts.emplace_back(W, old);
}

namespace {

/// One level of the precedence parser: the tree of tokens From ... To - 1, where it goes, and how
/// far its building has come. The levels stand on a stack of their own, so that the depth of a
/// text's brackets costs no machine stack.
struct TTreeFrame {
  enum TStage : uint8_t { Round, Arguments, Right, AfterRight };
  TExprRec** Target;  // receives the tree when the level is done
  int32_t From, To;
  int32_t Start;
  TStage Stage = Round;
  TExprRec* Current = nullptr;  // everything built so far: the next round's first operand
  TExprRec* Node = nullptr;     // the node of this round
  int32_t A = 0;                // the node's next operand
  int32_t J = 0;                // the last token of the node's own part (a function's closing bracket)
  int32_t S = 0;                // the bracket or comma before a function's next argument
  int32_t Close = 0;            // a function's closing bracket
  int32_t E = 0;                // the operator that ends the node's right operand
};

}  // namespace

TExprRec* TKalExpression::BuildTree(TExprTokens& Tokens) {
  const std::vector<int32_t> match = MatchBrackets(Tokens);
  auto token = [&](int32_t k) { return Tokens[static_cast<size_t>(k)]; };
  auto partner = [&](int32_t k) { return match[static_cast<size_t>(k)]; };
  // The first token from From on at bracket depth 0 that is an operator or a function with at
  // least one argument, or To; a bracketed group is passed in one step.
  auto findOperator = [&](int32_t From, int32_t To) {
    for (int32_t k = From; k < To; ++k) {
      const TExprWord* w = token(k);
      if (w->Kind == ewLeftBracket)
        k = partner(k);
      else if (w->NFuncArg >= 1 && (w->Kind == ewOperator || w->IsFunction()))
        return k;
    }
    return To;
  };

  TExprRec* root = nullptr;
  std::vector<TTreeFrame> frames;
  auto open = [&](TExprRec** Target, int32_t From, int32_t To) {
    while (To - From >= 2 && token(From)->Kind == ewLeftBracket && partner(From) == To - 1) {
      ++From;
      --To;
    }
    frames.push_back({Target, From, To, From});
  };
  // Tokens From ... To become operand A of the node, built next on a level of their own (F is not
  // valid afterwards). An operand where the node has no place for one (a second operand of a
  // prefix operator, tokens after a function's argument list) would be dropped silently: refuse it.
  auto operand = [&](const TTreeFrame& F, int32_t A, int32_t From, int32_t To, bool Argument) {
    TExprRec* node = F.Node;
    if (A >= MaxExprArgs || node->Children[static_cast<size_t>(A)] || (!Argument && A >= node->ArgCount))
      throw EKalParseError(kSyntaxError);
    open(&node->Children[static_cast<size_t>(A)], From, To + 1);
  };

  try {
    open(&root, 0, static_cast<int32_t>(Tokens.size()));
    while (!frames.empty()) {
      TTreeFrame& f = frames.back();
      TExprRec* node = f.Node;
      switch (f.Stage) {
        case TTreeFrame::Round: {
          node = new TExprRec;
          f.A = 0;
          if (f.Current) {
            node->Children[0] = f.Current;
            f.A = 1;
          }
          f.Current = f.Node = node;
          const int32_t n = f.To - f.From;
          if (n == 0 || (n == 1 && f.A > 0)) throw EKalParseError(kSyntaxError);
          if (n == 1) {
            TExprWord* w = token(f.From);
            node->Word = w;
            // Function words alone get no arguments; a varying function keeps its overload, as
            // random and randg stand as operands.
            if (w->Kind == ewFunction) SetCount(w, 0);
            node->Callback = w->GetFunc();
            if (w->IsConstantOrVariable()) node->Args[0] = w->Value.get();
            *f.Target = f.Current;
            frames.pop_back();
            break;
          }
          const int32_t i = findOperator(f.Start, f.To);
          if (i == f.To) throw EKalParseError(kSyntaxError);
          TExprWord* w = node->Word = token(i);
          f.J = i;
          f.Stage = TTreeFrame::Right;
          if (w->IsFunction()) {
            // Two functions in a row ("f(x) g(y)") have no operator to join them, nor has an
            // operand before a function ("2 sin(x)"), which the node would drop.
            if (f.A > 0 || i > f.Start) throw EKalParseError(kSyntaxError);
            if (i + 1 < f.To && token(i + 1)->Kind == ewLeftBracket) {
              f.S = f.J = i + 1;
              f.Close = partner(i + 1);
              f.Stage = TTreeFrame::Arguments;
            } else {
              // Without brackets the word is an operand of its own, wherever it stands: a function
              // takes no arguments, a varying function keeps its overload (randg + 1 as 1 + randg).
              if (w->Kind == ewFunction) SetCount(w, 0);
              node->Callback = w->GetFunc();
              node->ArgCount = 0;
            }
          } else {
            node->Callback = w->GetFunc();
            node->ArgCount = w->NFuncArg;
            if (i > f.Start) operand(f, f.A++, f.From, i - 1, false);
          }
          break;
        }
        case TTreeFrame::Arguments: {
          // A function's next argument ends at the next comma between its brackets, its last
          // argument at the closing bracket.
          int32_t k = f.J + 1;
          while (k < f.Close && token(k)->Kind != ewComma) k = token(k)->Kind == ewLeftBracket ? partner(k) + 1 : k + 1;
          TExprWord* w = node->Word;
          const int32_t from = f.S + 1;
          f.S = f.J = k;
          if (k < f.Close) {
            if (f.A >= MaxExprArgs) SetCount(w, f.A + 2);  // refuses the argument count
            operand(f, f.A++, from, k - 1, true);
          } else {
            SetCount(w, f.A + 1);
            node->Callback = w->GetFunc();
            node->ArgCount = f.A + 1;
            f.Stage = TTreeFrame::Right;
            operand(f, f.A, from, k - 1, true);
          }
          break;
        }
        case TTreeFrame::Right: {
          // The right operand (after a function, the tokens up to the next operator) runs to the
          // next operator that binds no tighter than the node's.
          const int32_t s = f.J + 1;
          const int32_t precedence = node->Word->Precedence;
          int32_t e = findOperator(s, f.To);
          while (e < f.To && token(e)->Precedence < precedence) e = findOperator(e + 1, f.To);
          f.E = e;
          f.Stage = TTreeFrame::AfterRight;
          if (s != e) operand(f, f.A, s, e - 1, false);
          break;
        }
        case TTreeFrame::AfterRight:
          if (f.E >= f.To) {
            *f.Target = f.Current;
            frames.pop_back();
          } else {
            // The next round's node takes everything built so far as its first operand.
            f.Start = f.E;
            f.Stage = TTreeFrame::Round;
          }
          break;
      }
    }
  } catch (...) {
    for (const TTreeFrame& f : frames) FreeTree(f.Current);
    throw;
  }
  return root;
}

bool TKalExpression::CheckArgs(const TExprRec* Node) const {
  bool complete = true;
  PostOrder(const_cast<TExprRec*>(Node), Operands, [&](const TExprRec* N) {
    for (int32_t i = 0; i < N->ArgCount; ++i) complete = complete && N->Children[static_cast<size_t>(i)];
  });
  return complete;
}

void TKalExpression::FreeTree(TExprRec* Node) {
  if (Node) PostOrder(Node, [](const TExprRec*) { return MaxExprArgs; }, [](TExprRec* N) { delete N; });
}

// ---- Folding and the chain ----

TExprRec* TKalExpression::RemoveConstants(TExprRec* Node) {
  // Takes Node over: on an error the whole tree is freed. A subtree has variables when its word
  // is a variable or a varying function, or one of its operands has variables.
  PostOrder(Node, Operands, [&](TExprRec* N) {
    N->Varying = N->Word->Kind == ewVariable || N->Word->Kind == ewVaryingFunction;
    for (int32_t i = 0; i < N->ArgCount && !N->Varying; ++i) N->Varying = N->Children[static_cast<size_t>(i)]->Varying;
  });
  // The largest subtrees without variables are folded from left to right, as they stand in the
  // text: folding runs assignments, whose order counts.
  TExprRec* root = Node;
  std::vector<TExprRec**> slots{&root};
  try {
    while (!slots.empty()) {
      TExprRec** slot = slots.back();
      slots.pop_back();
      TExprRec* n = *slot;
      if (n->Varying) {
        for (int32_t i = n->ArgCount - 1; i >= 0; --i) slots.push_back(&n->Children[static_cast<size_t>(i)]);
      } else if (!n->Word->IsConstantOrVariable()) {
        *slot = nullptr;
        *slot = Fold(n);
      }
    }
  } catch (...) {
    FreeTree(root);
    throw;
  }
  return root;
}

TExprRec* TKalExpression::Fold(TExprRec* Node) {
  TExprRec* chain = Linearize(Node);
  TExprWord* word = nullptr;
  try {
    TValueRec& v = RunChain(chain)->Result;
    switch (v.ValueType) {
      case vtDouble: word = new TExprDoubleConstant("", "", static_cast<TSample>(v.DoubleValue)); break;
      case vtComplex: word = new TExprComplexConstant("", "", v.ComplexValue); break;
      case vtRange: {
        TKalvoTemp<TVec> params;
        params->Size(static_cast<int32_t>(v.RangeIndexes.size()));
        for (size_t k = 0; k < v.RangeIndexes.size(); ++k)
          params->Values()[k] = static_cast<TSample>(v.RangeIndexes[k]);
        word = new TExprRangeConstant("", "", *params);
        break;
      }
      case vtVector:
        if (v.RangePending)
          word = new TExprRangeConstant("", "", *v.Vector);
        else
          word = new TExprVectorConstant("", "", *v.GetVector());
        break;
      case vtMatrix: word = new TExprMatrixConstant("", "", *v.Matrix); break;
      default: throw Exception("TKalExpression.RemoveConstants: Unexpected constant type");
    }
  } catch (...) {
    FreeExprChain(chain);
    throw;
  }
  FreeExprChain(chain);
  FLiterals.Add(word);
  auto* folded = new TExprRec;
  folded->Word = word;
  folded->Callback = word->GetFunc();
  folded->Args[0] = word->Value.get();
  return folded;
}

TExprRec* TKalExpression::Linearize(TExprRec* Root) {
  TExprRec* head = nullptr;
  TExprRec* tail = nullptr;
  PostOrder(Root, Operands, [&](TExprRec* Node) {
    // A constant or variable below the root is no node of the chain: its parent reads its value.
    if (Node != Root && Node->Word->IsConstantOrVariable()) return;
    for (int32_t i = 0; i < Node->ArgCount; ++i) {
      TExprRec* c = std::exchange(Node->Children[static_cast<size_t>(i)], nullptr);
      // A product read by the sum or difference right after it in the chain: nothing runs in
      // between, so the sum may take over its work (TExprRec::FusedInto).
      if (c == tail && c->Callback == MulCallback && c->ArgCount == 2 && Node->ArgCount == 2 &&
          (Node->Callback == AddCallback || Node->Callback == SubCallback)) {
        c->FusedInto = Node;
        Node->FusedProduct = c;
        Node->ProductArg = static_cast<uint8_t>(i);
        if (c->FedBy) c->FedBy->FeedsProduct = c;
      }
      // A one-argument function with an element kernel read by a product right after it: should
      // the product be fused into a sum, the sum may apply the function too.
      if (c == tail && Node->Callback == MulCallback && Node->ArgCount == 2 && c->ArgCount == 1 &&
          ElementKernel(c->Callback))
        Node->FedBy = c;
      if (c->Word->IsConstantOrVariable()) {
        Node->Args[static_cast<size_t>(i)] = c->Word->Value.get();
        FreeTree(c);
      } else {
        Node->Args[static_cast<size_t>(i)] = &c->Result;
      }
    }
    Node->WordCallback = Node->Callback;
    if (tail)
      tail->Next = Node;
    else
      head = Node;
    tail = Node;
  });
  return head;
}

TExprRec* TKalExpression::RunChain(TExprRec* First) {
  TExprRec* node = First;
  while (node->Next) {
    node->Run();
    node = node->Next;
  }
  node->Run();
  return node;
}

}  // namespace kalvo
