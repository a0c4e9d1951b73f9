// TStringList: a list of strings with associated objects (not owned), text and comma text,
// name=value pairs, sorting and case-insensitive search.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace kalvo {

/// How a sorted list treats a string it already holds.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
/// Order of two entries for CustomSort: < 0, 0, > 0.
using TStringListSortCompare = std::function<int(TStringList& List, int Index1, int Index2)>;

/// String list. Comparisons ignore ASCII letter case unless CaseSensitive is set. Index errors
/// raise EListError "List index out of bounds (n)".
class TStringList : public TPersistent {
  KALVO_CLASS(TStringList, TPersistent)

  TStringList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int Index) const;
  virtual void Put(int Index, const std::string& S);
  TObject* Objects(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);

  /// Appends S (a sorted list inserts it in order); returns its index.
  int Add(const std::string& S) { return AddObject(S, nullptr); }
  virtual int AddObject(const std::string& S, TObject* AObject);
  void Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }
  /// EListError "Operation not allowed on sorted list" on a sorted list.
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Delete(int Index);
  virtual void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  /// Appends every line of Strings with its object.
  void AddStrings(const TStringList& Strings);

  /// Index of S, -1 when absent (binary search when sorted).
  virtual int IndexOf(const std::string& S) const;
  int IndexOfObject(const TObject* AObject) const;
  /// Binary search of a sorted list: true when found; Index is the position of S or where it
  /// would be inserted.
  bool Find(const std::string& S, int& Index) const;

  /// Lines joined, each followed by CR LF.
  std::string Text() const;
  /// Replaces the lines by those of Value (split at CR LF, CR or LF; a final line break does
  /// not add an empty line).
  void SetText(const std::string& Value);
  /// The lines separated by commas; a line that is empty or holds blanks, control characters,
  /// commas or quotes is written in double quotes (inner quotes doubled).
  std::string CommaText() const;
  /// Replaces the lines by the items of Value: quoted items, or runs up to a comma or a blank.
  void SetCommaText(const std::string& Value);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& Value);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }

  /// Part of line Index before the first NameValueSeparator (empty when it has none).
  std::string Names(int Index) const;
  /// Part of line Index after the first NameValueSeparator.
  std::string ValueFromIndex(int Index) const;
  /// Value of the first line Name=..., empty when there is none.
  std::string Values(const std::string& Name) const;
  /// Sets the value of Name (appends Name=Value when absent); an empty Value deletes the line.
  void SetValues(const std::string& Name, const std::string& Value);
  int IndexOfName(const std::string& Name) const;
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }

  /// Sorts in ascending order (stable).
  virtual void Sort();
  void CustomSort(const TStringListSortCompare& Compare);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  /// Fired after every change (not while an update is pending).
  std::function<void(TObject* Sender)> OnChange;
  std::function<void(TObject* Sender)> OnChanging;

  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  /// From another string list: lines and objects; else the inherited Assign.
  void Assign(TPersistent* Source) override;
  bool Equals(const TStringList& Other) const;
  /// "Strings": the lines as a list of strings, written when there are any.
  void DefineProperties(TFiler& Filer) override;

protected:
  int CompareStrings(const std::string& A, const std::string& B) const;
  void Changed();
  void Changing();

private:
  struct TItem {
    std::string S;
    TObject* Object;
  };
  void CheckIndex(int Index) const;
  std::string JoinDelimited(char Delim, char Quote) const;
  void SplitDelimited(const std::string& Value, char Delim, char Quote);
  void InsertItem(int Index, const std::string& S, TObject* AObject);

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  int FUpdateCount = 0;
};

}  // namespace kalvo
