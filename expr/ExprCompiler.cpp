// Compiling one statement: text preparation, tokens, rewriting of indexed variables, sign and
// negation folding with the syntax checks, the tree by operator precedence, constant folding and
// the chain in evaluation order.
#include <cstdint>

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

bool HasVariables(const TExprRec* Node) {
  if (Node->Word->Kind == ewVariable || Node->Word->Kind == ewVaryingFunction) return true;
  for (int32_t i = 0; i < Node->ArgCount; ++i)
    if (Node->Children[static_cast<size_t>(i)] && HasVariables(Node->Children[static_cast<size_t>(i)])) return true;
  return false;
}

/// Removes the outer brackets while the first token's matching bracket is the last token.
void StripBrackets(TExprTokens& Tokens) {
  while (Tokens.size() >= 2 && Tokens.front()->Kind == ewLeftBracket) {
    int depth = 0;
    size_t match = Tokens.size();
    for (size_t k = 0; k < Tokens.size(); ++k) {
      if (Tokens[k]->Kind == ewLeftBracket) ++depth;
      if (Tokens[k]->Kind == ewRightBracket && --depth == 0) {
        match = k;
        break;
      }
    }
    if (match != Tokens.size() - 1) return;
    Tokens.pop_back();
    Tokens.erase(Tokens.begin());
  }
}

}  // namespace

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

  // A failed compilation leaves the word table as it was: the argument counts it set are put
  // back and the variables it created for unknown names go again, so that one bad text (sin x)
  // cannot change how later texts (sin(1)) compile.
  TCompileJournal journal;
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
    for (TExprWord* w : journal.Added)
      if (FWords.Extract(w)) delete w;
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
      tokens.push_back(FWords.Items(index));
    } else {
      auto* v = new TExprVariable(t);
      FWords.Insert(index, v);
      if (FJournal) FJournal->Added.push_back(v);
      tokens.push_back(v);
    }
  }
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
  auto firstIndexed = [&](size_t From) {
    for (size_t i = From; i + 1 < Tokens.size(); ++i)
      if (indexed(i)) return i;
    return Tokens.size();
  };
  size_t e = Tokens.size();
  for (size_t i = 0; i < Tokens.size(); ++i)
    if (IsOp(Tokens[i], "=")) {
      e = i;
      break;
    }
  size_t start = 0;
  if (e < Tokens.size()) {
    const size_t k = firstIndexed(0);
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
  for (size_t i = firstIndexed(start); i < Tokens.size(); i = firstIndexed(start)) {
    // v(...) becomes select(v, ...).
    std::swap(Tokens[i], Tokens[i + 1]);
    Tokens.insert(Tokens.begin() + static_cast<std::ptrdiff_t>(i), select);
    Tokens.insert(Tokens.begin() + static_cast<std::ptrdiff_t>(i + 3), comma);
    start = i + 4;
  }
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
  for (size_t j = 0; j < Tokens.size(); ++j) {
    const TExprWord* prev = j > 0 ? Tokens[j - 1] : nullptr;
    // a. A run of signs in prefix position becomes one unary minus or plus.
    if (isSign(Tokens[j]) &&
        (!prev || prev->Kind == ewComma || prev->Kind == ewLeftBracket || (prev->Kind == ewOperator && prev->NFuncArg == 2))) {
      size_t m = j;
      int minuses = 0;
      while (m < Tokens.size() && isSign(Tokens[m])) minuses += IsOp(Tokens[m++], "-");
      TExprWord* unary = minuses % 2 ? minus : plus;
      if (unary) {
        Tokens.erase(Tokens.begin() + static_cast<std::ptrdiff_t>(j + 1), Tokens.begin() + static_cast<std::ptrdiff_t>(m));
        Tokens[j] = unary;
      }
    }
    // b. A run of "not" before an operand keeps one "not" when it is odd.
    if (IsOp(Tokens[j], "not") && (!prev || prev->Kind == ewLeftBracket || prev->Kind == ewOperator)) {
      size_t m = j;
      while (m < Tokens.size() && IsOp(Tokens[m], "not")) ++m;
      const size_t keep = (m - j) % 2;
      Tokens.erase(Tokens.begin() + static_cast<std::ptrdiff_t>(j + keep), Tokens.begin() + static_cast<std::ptrdiff_t>(m));
      if (j >= Tokens.size()) break;
    }
    const TExprWord* w = Tokens[j];
    const TExprWord* next = j + 1 < Tokens.size() ? Tokens[j + 1] : nullptr;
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
      Tokens[j] = intPower;
  }
}

// ---- Tree ----

void TKalExpression::SetCount(TExprWord* W, int32_t Count) {
  const int32_t old = W->NFuncArg;
  W->SetNFuncArg(Count);
  if (FJournal) FJournal->Counts.emplace_back(W, old);
}

int32_t TKalExpression::FindOperator(const TExprTokens& Tokens, int32_t From) const {
  int depth = 0;
  const auto n = static_cast<int32_t>(Tokens.size());
  for (int32_t k = From; k < n; ++k) {
    const TExprWord* w = Tokens[static_cast<size_t>(k)];
    if (depth == 0 && w->NFuncArg >= 1 && (w->Kind == ewOperator || w->IsFunction())) return k;
    if (w->Kind == ewLeftBracket) ++depth;
    if (w->Kind == ewRightBracket) --depth;
  }
  return n;
}

void TKalExpression::SubTree(TExprRec* Node, int32_t A, const TExprTokens& Tokens, int32_t From, int32_t To,
                             bool Argument) {
  // An operand where the node has no place for one (a second operand of a prefix operator,
  // tokens after a function's argument list) would be dropped silently: refuse it.
  if (A >= MaxExprArgs || Node->Children[static_cast<size_t>(A)] || (!Argument && A >= Node->ArgCount))
    throw EKalParseError(kSyntaxError);
  TExprTokens part;
  if (From <= To) part.assign(Tokens.begin() + From, Tokens.begin() + To + 1);
  Node->Children[static_cast<size_t>(A)] = BuildTree(part);
}

TExprRec* TKalExpression::BuildTree(TExprTokens& Tokens) {
  TExprRec* current = nullptr;
  int32_t start = 0;
  try {
    for (;;) {
      auto* node = new TExprRec;
      int32_t a = 0;
      if (current) {
        node->Children[0] = current;
        a = 1;
      }
      current = node;
      StripBrackets(Tokens);
      const auto n = static_cast<int32_t>(Tokens.size());
      if (n == 0 || (n == 1 && a > 0)) throw EKalParseError(kSyntaxError);
      if (n == 1) {
        TExprWord* w = Tokens[0];
        node->Word = w;
        // Function words alone get no arguments; a varying function keeps its overload, as
        // random and randg stand as operands.
        if (w->Kind == ewFunction) SetCount(w, 0);
        node->Callback = w->GetFunc();
        if (w->IsConstantOrVariable()) node->Args[0] = w->Value.get();
        return current;
      }
      const int32_t i = FindOperator(Tokens, start);
      if (i == n) throw EKalParseError(kSyntaxError);
      TExprWord* w = Tokens[static_cast<size_t>(i)];
      node->Word = w;
      int32_t j = i;
      if (w->IsFunction()) {
        // Two functions in a row ("f(x) g(y)") have no operator to join them.
        if (a > 0) throw EKalParseError(kSyntaxError);
        int32_t s = i + 1;
        j = i + 1;
        if (j < n && Tokens[static_cast<size_t>(j)]->Kind == ewLeftBracket) {
          int depth = 1;
          while (j < n - 1 && depth != 0) {
            const TExprWord* t = Tokens[static_cast<size_t>(++j)];
            if (t->Kind == ewLeftBracket) ++depth;
            if (t->Kind == ewRightBracket) --depth;
            if (t->Kind == ewComma && depth == 1) {
              if (a >= MaxExprArgs) SetCount(w, a + 2);  // refuses the argument count
              SubTree(node, a, Tokens, s + 1, j - 1, true);
              ++a;
              s = j;
            }
          }
          if (depth != 0) throw EKalParseError(kSyntaxError);
          SetCount(w, a + 1);
          node->Callback = w->GetFunc();
          node->ArgCount = a + 1;
          SubTree(node, a, Tokens, s + 1, j - 1, true);
        } else {
          // Without brackets the word is an operand of its own, wherever it stands: a function
          // takes no arguments, a varying function keeps its overload (randg + 1 as 1 + randg).
          if (w->Kind == ewFunction) SetCount(w, 0);
          node->Callback = w->GetFunc();
          node->ArgCount = 0;
          j = i;
        }
      } else {
        node->Callback = w->GetFunc();
        node->ArgCount = w->NFuncArg;
        if (i > start) {
          SubTree(node, a, Tokens, 0, i - 1);
          ++a;
        }
      }
      const int32_t s = j + 1;
      int32_t e = FindOperator(Tokens, j + 1);
      while (e < n && Tokens[static_cast<size_t>(e)]->Precedence < w->Precedence) e = FindOperator(Tokens, e + 1);
      if (s != e) SubTree(node, a, Tokens, s, e - 1);
      if (e >= n) return current;
      start = e;
    }
  } catch (...) {
    FreeTree(current);
    throw;
  }
}

bool TKalExpression::CheckArgs(const TExprRec* Node) const {
  for (int32_t i = 0; i < Node->ArgCount; ++i) {
    const TExprRec* c = Node->Children[static_cast<size_t>(i)];
    if (!c || !CheckArgs(c)) return false;
  }
  return true;
}

void TKalExpression::FreeTree(TExprRec* Node) {
  if (!Node) return;
  for (TExprRec*& c : Node->Children) {
    FreeTree(c);
    c = nullptr;
  }
  delete Node;
}

// ---- Folding and the chain ----

TExprRec* TKalExpression::RemoveConstants(TExprRec* Node) {
  // Takes Node over: on an error the whole subtree is freed.
  if (HasVariables(Node)) {
    for (int32_t i = 0; i < Node->ArgCount; ++i) {
      TExprRec* c = std::exchange(Node->Children[static_cast<size_t>(i)], nullptr);
      try {
        Node->Children[static_cast<size_t>(i)] = RemoveConstants(c);
      } catch (...) {
        FreeTree(Node);
        throw;
      }
    }
    return Node;
  }
  if (Node->Word->IsConstantOrVariable()) return Node;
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
  auto walk = [&](auto& self, TExprRec* Node) -> void {
    for (int32_t i = 0; i < Node->ArgCount; ++i) {
      TExprRec* c = std::exchange(Node->Children[static_cast<size_t>(i)], nullptr);
      if (c->Word->IsConstantOrVariable()) {
        Node->Args[static_cast<size_t>(i)] = c->Word->Value.get();
        FreeTree(c);
      } else {
        self(self, c);
        Node->Args[static_cast<size_t>(i)] = &c->Result;
      }
    }
    Node->WordCallback = Node->Callback;
    if (tail)
      tail->Next = Node;
    else
      head = Node;
    tail = Node;
  };
  walk(walk, Root);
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
