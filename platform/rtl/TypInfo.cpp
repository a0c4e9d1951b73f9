/*
 * Holds run-time descriptions of enumerations, properties and classes, looked up by name without
 * regard to ASCII case. A class builds its property table on first use by copying its parent's and
 * then running its own declare procedure, which can add or redeclare entries. The tables hold
 * shared pointers, so a derived table shares the inherited entries until it replaces them. Objects
 * are created through the factories given to TClassInfo, and a missing factory raises
 * EConvertError.
 */
#include "platform/rtl/TypInfo.h"

#include <stdexcept>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// TEnumInfo

TEnumInfo::TEnumInfo(std::string TypeName, const char* CommaSeparatedNames) : FTypeName(std::move(TypeName)) {
  // Splits at commas and trims each part, so "red, green" gives ordinals 0 and 1. A part such as
  // "red = 3" is not an identifier and throws, as does the empty part after a trailing comma.
  std::string cur;
  auto flush = [&] {
    const std::string n = Trim(cur);
    // Enumerations with value names run from 0 without gaps; an initialiser would break the
    // ordinal = index rule the stream relies on.
    if (n.empty() || !IsValidIdent(n)) throw std::logic_error("invalid enumeration value name '" + n + "' in " + FTypeName);
    FNames.push_back(n);
    cur.clear();
  };
  for (const char* p = CommaSeparatedNames; *p; ++p) {
    if (*p == ',') flush();
    else cur += *p;
  }
  // The last name has no comma after it and is stored here.
  flush();
}

TEnumInfo::TEnumInfo(std::string TypeName, std::initializer_list<const char*> Names) : FTypeName(std::move(TypeName)) {
  for (const char* n : Names) FNames.emplace_back(n);
}

const std::string& TEnumInfo::Name(int64_t Ordinal) const {
  // The result is a reference, so an ordinal out of range needs an empty string that outlives the
  // call.
  static const std::string empty;
  return Ordinal >= 0 && Ordinal < Count() ? FNames[static_cast<size_t>(Ordinal)] : empty;
}

int TEnumInfo::IndexOf(const std::string& Name) const {
  for (size_t i = 0; i < FNames.size(); ++i)
    if (SameText(FNames[i], Name)) return static_cast<int>(i);
  return -1;
}

const TEnumInfo& BooleanInfo() {
  // The order of the names sets the ordinals: False is 0 and True is 1.
  static const TEnumInfo info("Boolean", {"False", "True"});
  return info;
}

// ---------------------------------------------------------------------------------------------
// TPropInfo

bool TPropInfo::HasGetter() const {
  switch (Kind) {
    case tkFloat: return static_cast<bool>(GetFloat);
    case tkString: return static_cast<bool>(GetStr);
    case tkClass: return static_cast<bool>(GetObj);
    case tkMethod: return false;
    // The remaining kinds share the ordinal accessor. Only the accessor that matches Kind counts,
    // so a tkFloat property with just GetOrd set reports no getter.
    default: return static_cast<bool>(GetOrd);
  }
}

bool TPropInfo::HasSetter() const {
  switch (Kind) {
    case tkFloat: return static_cast<bool>(SetFloat);
    case tkString: return static_cast<bool>(SetStr);
    case tkClass: return static_cast<bool>(SetObj);
    case tkMethod: return false;
    default: return static_cast<bool>(SetOrd);
  }
}

TPropInfo& AddPropInfo(TPropList& List, const std::string& Name, TTypeKind Kind) {
  auto p = std::make_shared<TPropInfo>();
  p->Name = Name;
  p->Kind = Kind;
  for (auto& e : List)
    if (SameText(e->Name, Name)) {
      // Only this list's pointer is replaced. An ancestor's table that shares the old entry keeps
      // it, and the new entry starts blank apart from Name and Kind.
      e = p;  // a redeclared property keeps its ancestor's place
      return *p;
    }
  List.push_back(p);
  return *p;
}

TPropInfo& RedeclarePropInfo(TPropList& List, const std::string& Name) {
  for (auto& e : List)
    if (SameText(e->Name, Name)) {
      // The ancestor's entry is shared with the ancestor's table: change a copy.
      e = std::make_shared<TPropInfo>(*e);
      // The copy keeps the inherited accessors and settings, so the caller changes only what
      // differs.
      return *e;
    }
  throw std::logic_error("Redeclare: no inherited property " + Name);
}

// ---------------------------------------------------------------------------------------------
// TClassInfo

TClassInfo::TClassInfo(const char* Name, const TClassInfo* Parent, TDeclareProc Declare,
                       TComponentFactory ComponentFactory, TItemFactory ItemFactory, TObjectFactory ObjectFactory)
    : FName(Name), FParent(Parent), FDeclare(Declare), FComponentFactory(ComponentFactory),
      FItemFactory(ItemFactory), FObjectFactory(ObjectFactory) {}

bool TClassInfo::InheritsFrom(const TClassInfo& Ancestor) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c == &Ancestor) return true;
  return false;
}

TComponent* TClassInfo::CreateComponent(TComponent* Owner) const {
  if (!FComponentFactory) throw EConvertError("Cannot create a component of class " + FName);
  return FComponentFactory(Owner);
}

TCollectionItem* TClassInfo::CreateCollectionItem(TCollection* Collection) const {
  if (!FItemFactory) throw EConvertError("Cannot create a collection item of class " + FName);
  return FItemFactory(Collection);
}

TObject* TClassInfo::CreateObject() const {
  if (!FObjectFactory) throw EConvertError("Cannot create an object of class " + FName);
  return FObjectFactory();
}

const TPropList& TClassInfo::Properties() const {
  std::call_once(FPropsOnce, [this] {
    // The parent's entries must be in place before FDeclare runs, since RedeclarePropInfo throws
    // when it finds no inherited entry. They also come first in the list.
    if (FParent) FProps = FParent->Properties();
    if (FDeclare) FDeclare(FProps);
  });
  return FProps;
}

const TPropInfo* TClassInfo::FindProperty(const std::string& Name) const {
  // The returned pointer is owned by this class's table, so callers must not delete it.
  for (const auto& p : Properties())
    if (SameText(p->Name, Name)) return p.get();
  return nullptr;
}

}  // namespace kalvo
