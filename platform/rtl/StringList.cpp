/*
 * Keeps an ordered vector of strings, each paired with an object pointer, and offers it as lines,
 * delimited text, name=value pairs and a streamed property. Additions go through AddObject, which
 * asks Find for the place when the list is sorted, and end in InsertItem. Edits run between
 * Changing and Changed, which stay silent while FUpdateCount is above zero. Bulk loaders clear the
 * list and add item by item under an update guard. Binary search relies on the entries being in
 * CompareStrings order, so operations that could disturb a sorted list mostly refuse or sort
 * again.
 */
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/ComponentStream.h"
#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

// Replacing text in place could break the order Find depends on, so a sorted list refuses it;
// SetValues deletes and adds again instead.
void TStringList::Put(int Index, const std::string& S) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].S = S;
  Changed();
}

TObject* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].Object = AObject;
  Changed();
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int index = Count();
  // Unsorted, Find is not called and index stays Count(), which appends. Sorted, Find sets index
  // to the insertion place even when it returns false. FDuplicates therefore matters only for
  // sorted lists; with dupIgnore the existing index is returned and AObject is not stored.
  if (FSorted && Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EListError("String list does not allow duplicates");
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  // Index equal to Count() is allowed here and appends, which is why CheckIndex is not used.
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  InsertItem(Index, S, AObject);
}

// Does no range check: callers must pass an Index from 0 to Count().
void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Changing();
  FItems.insert(FItems.begin() + Index, TItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // An already empty list fires no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  Changing();
  TItem item = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B C
  // D, then gives B C A D.
  FItems.insert(FItems.begin() + NewIndex, std::move(item));
  Changed();
}

void TStringList::AddStrings(const TStringList& Strings) {
  const TUpdateGuard update(*this);
  for (const TItem& i : Strings.FItems) AddObject(i.S, i.Object);
}

// A result of 0 also defines equality for Find, IndexOf and the duplicate check, so "Abc" and
// "abc" are one entry unless FCaseSensitive is set.
int TStringList::CompareStrings(const std::string& A, const std::string& B) const {
  if (FCaseSensitive) return A.compare(B) < 0 ? -1 : (A == B ? 0 : 1);
  return CompareText(A, B);
}

int TStringList::IndexOf(const std::string& S) const {
  if (FSorted) {
    int i;
    return Find(S, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[static_cast<size_t>(i)].S, S) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Object == AObject) return i;
  return -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  // Lower bound; with duplicates accepted the first equal entry is found.
  int lo = 0, hi = Count();
  // Entries before lo are less than S, and entries from hi on are not. In b, d, f a search for e
  // moves lo to 2 and stops with Index 2 and false; a search for d stops at 1 with true.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems[static_cast<size_t>(mid)].S, S) < 0) lo = mid + 1;
    else hi = mid;
  }
  Index = lo;
  return lo < Count() && CompareStrings(FItems[static_cast<size_t>(lo)].S, S) == 0;
}

std::string TStringList::Text() const {
  std::string r;
  for (const TItem& i : FItems) {
    r += i.S;
    // The last line gets its break too, so a list with one empty line differs from an empty list.
    r += "\r\n";
  }
  return r;
}

void TStringList::SetText(const std::string& Value) {
  const TUpdateGuard update(*this);
  Clear();
  size_t p = 0;
  while (p < Value.size()) {
    size_t e = p;
    while (e < Value.size() && Value[e] != '\r' && Value[e] != '\n') ++e;
    Add(Value.substr(p, e - p));
    // CR is tested before LF so that a CR LF pair counts as one break: "a\r\n\r\nb" gives a, an
    // empty line and b.
    if (e < Value.size() && Value[e] == '\r') ++e;
    if (e < Value.size() && Value[e] == '\n') ++e;
    p = e;
  }
}

std::string TStringList::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar); }

void TStringList::SetDelimitedText(const std::string& Value) { SplitDelimited(Value, FDelimiter, FQuoteChar); }

std::string TStringList::CommaText() const { return JoinDelimited(',', '"'); }

void TStringList::SetCommaText(const std::string& Value) { SplitDelimited(Value, ',', '"'); }

std::string TStringList::JoinDelimited(char Delim, char Quote) const {
  // A single empty line is written as two quotes, since an empty result would read back as no
  // lines. Among several lines an empty one becomes nothing between its delimiters.
  if (Count() == 1 && FItems[0].S.empty()) return std::string(2, Quote);
  std::string r;
  for (size_t k = 0; k < FItems.size(); ++k) {
    const std::string& s = FItems[k].S;
    const bool quote = std::any_of(s.begin(), s.end(), [=](char c) {
      // The cast keeps bytes above 127, as in UTF-8 text, from counting as control characters
      // where char is signed.
      return static_cast<unsigned char>(c) <= ' ' || c == Quote || c == Delim;
    });
    if (k > 0) r += Delim;
    if (!quote) {
      r += s;
      continue;
    }
    r += Quote;
    for (char c : s) {
      if (c == Quote) r += Quote;
      r += c;
    }
    r += Quote;
  }
  return r;
}

void TStringList::SplitDelimited(const std::string& Value, char Delim, char Quote) {
  auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  const TUpdateGuard update(*this);
  Clear();
  size_t p = 0;
  const size_t n = std::min(Value.size(), Value.find('\0'));  // the text ends at a NUL
  while (p < n && blank(Value[p])) ++p;
  while (p < n) {
    std::string s;
    if (Value[p] == Quote) {
      ++p;
      // Inside quotes, blanks and delimiters are plain text and a doubled quote stands for one.
      // Without a closing quote the item runs to the end of the text.
      while (p < n) {
        if (Value[p] == Quote) {
          if (p + 1 < n && Value[p + 1] == Quote) {
            s += Quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += Value[p++];
      }
    } else {
      // A blank ends an unquoted item just as the delimiter does, so "a b,c" gives three items.
      const size_t b = p;
      while (p < n && static_cast<unsigned char>(Value[p]) > ' ' && Value[p] != Delim) ++p;
      s = Value.substr(b, p - b);
    }
    Add(s);
    while (p < n && blank(Value[p])) ++p;
    if (p < n && Value[p] == Delim) {
      if (p + 1 == n) Add(std::string());  // a trailing delimiter ends with an empty item
      do ++p;
      while (p < n && blank(Value[p]));
    }
  }
}

std::string TStringList::Names(int Index) const {
  const std::string& s = Strings(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int Index) const {
  const std::string& s = Strings(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Scans from the front even when sorted, because only the part before the separator is compared.
// Lines without a separator never match.
int TStringList::IndexOfName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = FItems[static_cast<size_t>(i)].S;
    const size_t p = s.find(FNameValueSeparator);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& Name) const {
  const int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& Name, const std::string& Value) {
  const int i = IndexOfName(Name);
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const std::string line = Name + FNameValueSeparator + Value;
  if (i < 0) {
    Add(line);
  } else if (FSorted) {
    // The object is fetched before Delete drops the entry, then goes back in with the new line,
    // whose sorted place may differ.
    TObject* o = FItems[static_cast<size_t>(i)].Object;
    Delete(i);
    AddObject(line, o);
  } else {
    Put(i, line);
  }
}

void TStringList::Sort() {
  CustomSort([](TStringList& L, int A, int B) {
    return L.CompareStrings(L.FItems[static_cast<size_t>(A)].S, L.FItems[static_cast<size_t>(B)].S);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (Count() < 2) return;
  Changing();
  // Sort a permutation (the comparison takes indexes into the list as it stands), then apply it.
  std::vector<int> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // FItems stays untouched while Compare runs, because Compare reads it by index. For c, a, b the
  // order becomes 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(*this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FItems.size());
  for (int i : order) sorted.push_back(std::move(FItems[static_cast<size_t>(i)]));
  FItems = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorting comes before the flag is set, so binary search starts on ordered entries. Equal
  // entries already present stay, and switching the flag off keeps the current order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // The rule decides the order: B precedes a when case counts, but follows it when case is
  // ignored.
  if (FSorted) Sort();
}

void TStringList::EndUpdate() {
  // Only the outermost EndUpdate notifies, whether or not anything was edited; a call without a
  // pending update does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TStringList::Changing() {
  if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TStringList::LoadFromStream(TStream& Stream) {
  const int64_t n = Stream.Size() - Stream.Position();
  std::string s(static_cast<size_t>(std::max<int64_t>(0, n)), '\0');
  const int64_t got = Stream.Read(s.data(), static_cast<int64_t>(s.size()));
  // Reads from the current position to the end and trims the buffer to the bytes received, so a
  // short read leaves no padding.
  s.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
  SetText(s);
}

void TStringList::SaveToStream(TStream& Stream) const {
  const std::string s = Text();
  Stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}

void TStringList::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TStringList::SaveToFile(const std::string& FileName) const {
  TFileStream f(FileName, fmCreate);
  SaveToStream(f);
}

void TStringList::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TStringList*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Must come before Clear, which would otherwise empty the source as well.
  if (src == this) return;
  const TUpdateGuard update(*this);
  Clear();
  AddStrings(*src);
}

// Compares text exactly, even when the lists ignore case, and leaves objects out.
bool TStringList::Equals(const TStringList& Other) const {
  if (Count() != Other.Count()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].S != Other.FItems[i].S) return false;
  return true;
}

void TStringList::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Strings",
      [this](TReader& R) {
        R.ReadListBegin();
        {
          const TUpdateGuard update(*this);
          // Lines come back through Add, so they carry null objects and a sorted list puts them in
          // its own order.
          Clear();
          while (!R.EndOfList()) Add(R.ReadString());
        }
        R.ReadListEnd();
      },
      [this](TWriter& W) {
        W.WriteListBegin();
        for (const TItem& i : FItems) W.WriteString(i.S);
        W.WriteListEnd();
      },
      Count() > 0);
}

}  // namespace kalvo
