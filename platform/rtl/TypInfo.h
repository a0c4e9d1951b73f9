// Run-time class information: class descriptors (name, parent, factories), enumeration value
// names, sets, and the published-property table every streamable class declares.
//
// A class takes part by placing KALVO_CLASS(ThisClass, ParentClass) first in its body and, when
// it publishes properties, by declaring them in a static DeclareProperties function:
//
//   class TSignal : public TAnalysis {
//     KALVO_CLASS(TSignal, TAnalysis)
//   public:
//     static void DeclareProperties(TPropertyBuilder<TSignal>& P);
//     ...
//   };
//   void TSignal::DeclareProperties(TPropertyBuilder<TSignal>& P) {
//     P.Int("ChannelCount", &TSignal::ChannelCount, &TSignal::SetChannelCount, 1);
//     P.Single("BandWidth", &TSignal::BandWidth, nullptr);                   // read only
//     P.Object("Data", &TSignal::Data, &TSignal::SetData).Stored(&TSignal::StoreDataValues);
//     P.Int("Length", &TSignal::Length, &TSignal::SetLength, 128);
//     P.Single("SamplingFrequency", &TSignal::SamplingFrequency, &TSignal::SetSamplingFrequency);
//     P.Bool("Complex", &TSignal::Complex, &TSignal::SetComplex, false);
//   }
//
// The table of a class is its parent's table followed by its own entries in declaration order; an
// entry whose name the parent already has replaces the parent's entry in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kalvo {

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
template <class T> class TPropertyBuilder;

// ---------------------------------------------------------------------------------------------
// Enumerations and sets

/// Value names of an enumeration whose ordinals run from 0 without gaps.
class TEnumInfo {
public:
  /// Names from a comma-separated list, as KALVO_ENUM passes them.
  TEnumInfo(std::string TypeName, const char* CommaSeparatedNames);
  TEnumInfo(std::string TypeName, std::initializer_list<const char*> Names);
  const std::string& TypeName() const { return FTypeName; }
  int Count() const { return static_cast<int>(FNames.size()); }
  /// Name of Ordinal; empty when Ordinal lies outside the type.
  const std::string& Name(int64_t Ordinal) const;
  /// Ordinal of Name (case-insensitive); -1 when the type has no such name.
  int IndexOf(const std::string& Name) const;

private:
  std::string FTypeName;
  std::vector<std::string> FNames;
};

/// The Boolean type as an enumeration (False, True).
const TEnumInfo& BooleanInfo();

/// Declares an unscoped enumeration together with its value names, found by EnumInfo(value).
/// Values are plain names (no initialisers): ordinals 0, 1, 2...
#define KALVO_ENUM(Name, ...)                                              \
  enum Name { __VA_ARGS__ };                                               \
  inline const ::kalvo::TEnumInfo& EnumInfo(Name) {                        \
    static const ::kalvo::TEnumInfo info_(#Name, #__VA_ARGS__);            \
    return info_;                                                          \
  }

/// A set of up to 32 values of an enumeration, held as a bit mask (bit n = ordinal n).
template <class E> class TSet {
public:
  constexpr TSet() = default;
  /// The set of the listed values.
  constexpr TSet(std::initializer_list<E> Values) {
    for (E v : Values) FBits |= Bit(v);
  }
  /// The set whose bit mask is Bits (as stored in a component stream).
  static constexpr TSet FromBits(uint32_t Bits) {
    TSet s;
    s.FBits = Bits;
    return s;
  }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool Contains(E v) const { return (FBits & Bit(v)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  /// Adds v; returns the set.
  TSet& Include(E v) { FBits |= Bit(v); return *this; }
  /// Removes v; returns the set.
  TSet& Exclude(E v) { FBits &= ~Bit(v); return *this; }
  /// Union (+), difference (-) and intersection (*), as the runtime's set operators.
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

private:
  static constexpr uint32_t Bit(E v) { return uint32_t(1) << static_cast<unsigned>(v); }
  uint32_t FBits = 0;
};

// ---------------------------------------------------------------------------------------------
// Published properties

/// Kind of a published property; it decides how the component stream stores the value.
enum TTypeKind { tkInteger, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkInt64 };
/// Stored width of a floating-point property.
enum TFloatType { ftSingle, ftDouble, ftExtended };

class TClassInfo;

/// One published property: kind, type details, type-erased accessors, default and stored rule.
/// Ordinal kinds (integer, enumeration, Boolean, set as bit mask, Int64) pass values as int64_t.
struct TPropInfo {
  std::string Name;
  TTypeKind Kind = tkInteger;
  TFloatType FloatType = ftSingle;
  const TEnumInfo* EnumType = nullptr;  ///< enumeration, Boolean, and the element type of a set
  const TClassInfo* ClassRef = nullptr;  ///< declared class of a tkClass property
  std::optional<int64_t> Default;  ///< ordinal default; none = always written, kept by a reset

  // Accessors of the kind's value type; a property without getter or setter leaves them empty.
  std::function<int64_t(TObject&)> GetOrd;
  std::function<void(TObject&, int64_t)> SetOrd;
  std::function<long double(TObject&)> GetFloat;
  std::function<void(TObject&, long double)> SetFloat;
  std::function<std::string(TObject&)> GetStr;
  std::function<void(TObject&, const std::string&)> SetStr;
  std::function<TObject*(TObject&)> GetObj;
  std::function<void(TObject&, TObject*)> SetObj;

  std::function<bool(TObject&)> StoredFn;  ///< empty: StoredConst decides
  bool StoredConst = true;
  /// For an integer that sizes storage whose values the stream carries later: the elements the
  /// instance holds with the given value. Empty for every other property.
  std::function<int64_t(TObject&, int64_t)> ElementsFor;

  /// Integer, enumeration (Boolean too), set or Int64: values pass as int64_t.
  bool IsOrdinal() const { return Kind == tkInteger || Kind == tkEnumeration || Kind == tkSet || Kind == tkInt64; }
  /// The accessor of the property's kind is set (a read-only property has no setter).
  bool HasGetter() const;
  bool HasSetter() const;
  /// The stored rule at this moment.
  bool IsStored(TObject& Instance) const { return StoredFn ? StoredFn(Instance) : StoredConst; }
};

/// A class's published properties in table order; entries are shared with the tables of subclasses.
using TPropList = std::vector<std::shared_ptr<TPropInfo>>;

// ---------------------------------------------------------------------------------------------
// Class descriptors

/// Descriptor of a class: name, parent, how to create an instance, published properties.
class TClassInfo {
public:
  // How an instance is created: one factory per kind of class, nullptr where the class cannot be
  // created that way; Declare fills the class's own entries of the property table.
  using TComponentFactory = TComponent* (*)(TComponent* Owner);
  using TItemFactory = TCollectionItem* (*)(TCollection* Collection);
  using TObjectFactory = TObject* (*)();
  using TDeclareProc = void (*)(TPropList& List);

  /// Made once per class by KALVO_CLASS; Parent is nullptr only for the root class.
  TClassInfo(const char* Name, const TClassInfo* Parent, TDeclareProc Declare,
             TComponentFactory ComponentFactory, TItemFactory ItemFactory, TObjectFactory ObjectFactory);
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const std::string& ClassName() const { return FName; }
  const TClassInfo* ClassParent() const { return FParent; }
  /// This class is Ancestor or derives from it.
  bool InheritsFrom(const TClassInfo& Ancestor) const;

  /// A stream reader can create an instance of this class by name.
  bool CanCreateComponent() const { return FComponentFactory != nullptr; }
  bool CanCreateCollectionItem() const { return FItemFactory != nullptr; }
  /// New component of this class owned by Owner; EConvertError when the class is no
  /// constructible component class.
  TComponent* CreateComponent(TComponent* Owner) const;
  /// New item of this class inside Collection; EConvertError when not a collection item class.
  TCollectionItem* CreateCollectionItem(TCollection* Collection) const;
  /// New instance through the default constructor; EConvertError when there is none.
  TObject* CreateObject() const;

  /// Published properties, inherited ones first, in declaration order (built on first use).
  const TPropList& Properties() const;
  /// Property by name (case-insensitive), nullptr when the class has none of that name.
  const TPropInfo* FindProperty(const std::string& Name) const;

private:
  std::string FName;
  const TClassInfo* FParent;
  TDeclareProc FDeclare;
  TComponentFactory FComponentFactory;
  TItemFactory FItemFactory;
  TObjectFactory FObjectFactory;
  mutable std::once_flag FPropsOnce;
  mutable TPropList FProps;
};

/// Compile-time choices KALVO_CLASS makes for a class T.
template <class T> struct TClassTraits {
  /// T::DeclareProperties wrapped for the table, nullptr when T declares no properties.
  static TClassInfo::TDeclareProc Declare() {
    if constexpr (requires(TPropertyBuilder<T>& b) { T::DeclareProperties(b); })
      return [](TPropList& l) {
        TPropertyBuilder<T> b(l);
        T::DeclareProperties(b);
      };
    else
      return nullptr;
  }
  /// new T(Owner) for a concrete component class, else nullptr.
  static TClassInfo::TComponentFactory ComponentFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TComponent, T> &&
                  std::is_constructible_v<T, TComponent*>)
      return [](TComponent* Owner) -> TComponent* { return new T(Owner); };
    else
      return nullptr;
  }
  /// new T(Collection) for a concrete collection item class, else nullptr.
  static TClassInfo::TItemFactory ItemFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TCollectionItem, T> &&
                  std::is_constructible_v<T, TCollection*>)
      return [](TCollection* Collection) -> TCollectionItem* { return new T(Collection); };
    else
      return nullptr;
  }
  /// new T() for a concrete default-constructible class, else nullptr.
  static TClassInfo::TObjectFactory ObjectFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      return []() -> TObject* { return new T(); };
    else
      return nullptr;
  }
};

/// Run-time class information of a class. Place first in the class body; leaves access public.
/// Defines `inherited`, the static `StaticClass()` and the virtual `ClassType()`.
#define KALVO_CLASS(ThisClass, ParentClass)                                                     \
public:                                                                                         \
  using inherited = ParentClass;                                                                \
  static const ::kalvo::TClassInfo& StaticClass() {                                             \
    static const ::kalvo::TClassInfo info_(                                                     \
        #ThisClass, &ParentClass::StaticClass(), ::kalvo::TClassTraits<ThisClass>::Declare(),   \
        ::kalvo::TClassTraits<ThisClass>::ComponentFactory(),                                   \
        ::kalvo::TClassTraits<ThisClass>::ItemFactory(),                                        \
        ::kalvo::TClassTraits<ThisClass>::ObjectFactory());                                     \
    return info_;                                                                               \
  }                                                                                             \
  const ::kalvo::TClassInfo& ClassType() const override { return StaticClass(); }

// ---------------------------------------------------------------------------------------------
// Declaring the table

/// Handle on a declared entry, to set its default and stored rule after the accessors.
template <class T> class TPropHandle {
public:
  explicit TPropHandle(TPropInfo& P) : FProp(P) {}
  /// Ordinal default (integer, enumeration, Boolean): a value equal to it is not written and a
  /// reset restores it.
  TPropHandle& Default(int64_t V) { FProp.Default = V; return *this; }
  template <class E> TPropHandle& Default(TSet<E> V) { FProp.Default = V.Bits(); return *this; }
  /// No default: the value is always written and a reset keeps it.
  TPropHandle& NoDefault() { FProp.Default.reset(); return *this; }
  /// Constant stored rule.
  TPropHandle& Stored(bool V) { FProp.StoredFn = nullptr; FProp.StoredConst = V; return *this; }
  /// Stored predicate: a const member function of T (or of an ancestor) or a callable on T&.
  template <class Pred> TPropHandle& Stored(Pred P) {
    FProp.StoredFn = [P](TObject& o) -> bool { return std::invoke(P, static_cast<T&>(o)); };
    return *this;
  }
  /// The value sizes storage whose values come later in the same stream, at least one byte per
  /// element: Elements(Instance, Value) gives the elements Instance holds with Value. A reader
  /// refuses a value that would grow Instance beyond what the rest of its stream can carry.
  template <class F> TPropHandle& SizesStorage(F Elements) {
    FProp.ElementsFor = [Elements](TObject& o, int64_t v) -> int64_t {
      return std::invoke(Elements, static_cast<T&>(o), v);
    };
    return *this;
  }

private:
  TPropInfo& FProp;
};

/// Collects the entries a class declares. Getters are const member functions of T (or of an
/// ancestor) or callables taking T&; setters the same with one argument, or nullptr for a
/// read-only property (not streamed, except sub-objects, which are filled through the getter).
template <class T> class TPropertyBuilder {
public:
  explicit TPropertyBuilder(TPropList& List) : FList(List) {}

  /// 32-bit integer; Default omitted = no default (always written).
  template <class G, class S>
  TPropHandle<T> Int(const std::string& Name, G Get, S Set, std::optional<int32_t> Def = std::nullopt) {
    auto& p = Ordinal(Name, tkInteger, Get, Set);
    if (Def) p.Default = *Def;
    return TPropHandle<T>(p);
  }
  /// 64-bit integer; written unless it equals the default (0 unless one is declared), reset to it.
  template <class G, class S> TPropHandle<T> Int64(const std::string& Name, G Get, S Set) {
    return TPropHandle<T>(Ordinal(Name, tkInt64, Get, Set));
  }
  /// Boolean (an enumeration False, True).
  template <class G, class S>
  TPropHandle<T> Bool(const std::string& Name, G Get, S Set, std::optional<bool> Def = std::nullopt) {
    auto& p = Ordinal(Name, tkEnumeration, Get, Set);
    p.EnumType = &BooleanInfo();
    if (Def) p.Default = *Def ? 1 : 0;
    return TPropHandle<T>(p);
  }
  /// Enumeration; its value names come from EnumInfo(E) (KALVO_ENUM).
  template <class G, class S> TPropHandle<T> Enum(const std::string& Name, G Get, S Set) {
    using E = std::decay_t<std::invoke_result_t<G, T&>>;
    auto& p = Ordinal(Name, tkEnumeration, Get, Set);
    p.EnumType = &EnumInfo(E{});
    return TPropHandle<T>(p);
  }
  template <class G, class S, class E> TPropHandle<T> Enum(const std::string& Name, G Get, S Set, E Def) {
    auto h = Enum(Name, Get, Set);
    h.Default(static_cast<int64_t>(Def));
    return h;
  }
  /// Set of an enumeration (TSet<E>); written as the names of its members.
  template <class G, class S> TPropHandle<T> Set(const std::string& Name, G Get, S Set_) {
    using V = std::decay_t<std::invoke_result_t<G, T&>>;
    auto& p = Add(Name, tkSet);
    p.EnumType = &EnumInfo(ElementOf(V{}));
    p.GetOrd = [Get](TObject& o) -> int64_t { return std::invoke(Get, static_cast<T&>(o)).Bits(); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetOrd = [Set_](TObject& o, int64_t v) {
        std::invoke(Set_, static_cast<T&>(o), V::FromBits(static_cast<uint32_t>(v)));
      };
    return TPropHandle<T>(p);
  }
  template <class G, class S, class E> TPropHandle<T> Set(const std::string& Name, G Get, S Set_, TSet<E> Def) {
    auto h = Set(Name, Get, Set_);
    h.Default(Def);
    return h;
  }
  /// Floating-point properties, written unless 0 and reset to 0.
  template <class G, class S> TPropHandle<T> Single(const std::string& Name, G Get, S Set) {
    return TPropHandle<T>(Float(Name, ftSingle, Get, Set));
  }
  template <class G, class S> TPropHandle<T> Double(const std::string& Name, G Get, S Set) {
    return TPropHandle<T>(Float(Name, ftDouble, Get, Set));
  }
  template <class G, class S> TPropHandle<T> Extended(const std::string& Name, G Get, S Set) {
    return TPropHandle<T>(Float(Name, ftExtended, Get, Set));
  }
  /// String, written unless empty; a reset keeps it.
  template <class G, class S> TPropHandle<T> String(const std::string& Name, G Get, S Set) {
    auto& p = Add(Name, tkString);
    p.GetStr = [Get](TObject& o) -> std::string { return std::invoke(Get, static_cast<T&>(o)); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetStr = [Set](TObject& o, const std::string& v) { std::invoke(Set, static_cast<T&>(o), v); };
    return TPropHandle<T>(p);
  }
  /// Sub-object the instance owns (a TPersistent, a collection, or a sub-component): streamed
  /// inline, reading fills the existing object. The setter is optional.
  template <class G, class S = std::nullptr_t>
  TPropHandle<T> Object(const std::string& Name, G Get, S Set = nullptr) {
    using P = std::remove_pointer_t<std::decay_t<std::invoke_result_t<G, T&>>>;
    static_assert(std::is_base_of_v<TPersistent, P>, "Object properties hold a TPersistent");
    return TPropHandle<T>(ClassProp<P>(Name, Get, Set));
  }
  /// Reference to another component: written by name, resolved after loading.
  template <class G, class S> TPropHandle<T> Component(const std::string& Name, G Get, S Set) {
    using P = std::remove_pointer_t<std::decay_t<std::invoke_result_t<G, T&>>>;
    static_assert(std::is_base_of_v<TComponent, P>, "Component properties reference a TComponent");
    return TPropHandle<T>(ClassProp<P>(Name, Get, Set));
  }
  /// Object of a class that streams cannot hold (neither persistent nor a component): reachable
  /// by name, never written.
  template <class G, class S = std::nullptr_t>
  TPropHandle<T> Unstreamed(const std::string& Name, G Get, S Set = nullptr) {
    using P = std::remove_pointer_t<std::decay_t<std::invoke_result_t<G, T&>>>;
    static_assert(std::is_base_of_v<TObject, P>, "Object properties hold a TObject");
    return TPropHandle<T>(ClassProp<P>(Name, Get, Set)).Stored(false);
  }
  /// Event (method pointer): part of the table, never written; a stored value is skipped.
  TPropHandle<T> Event(const std::string& Name) { return TPropHandle<T>(Add(Name, tkMethod)); }
  /// The inherited entry Name, to give it another default or stored rule in this class.
  TPropHandle<T> Redeclare(const std::string& Name);

private:
  template <class E> static E ElementOf(TSet<E>) { return E{}; }

  TPropInfo& Add(const std::string& Name, TTypeKind Kind);

  template <class G, class S> TPropInfo& Ordinal(const std::string& Name, TTypeKind Kind, G Get, S Set) {
    using V = std::decay_t<std::invoke_result_t<G, T&>>;
    auto& p = Add(Name, Kind);
    p.GetOrd = [Get](TObject& o) -> int64_t { return static_cast<int64_t>(std::invoke(Get, static_cast<T&>(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetOrd = [Set](TObject& o, int64_t v) { std::invoke(Set, static_cast<T&>(o), static_cast<V>(v)); };
    return p;
  }
  template <class G, class S> TPropInfo& Float(const std::string& Name, TFloatType Type, G Get, S Set) {
    using V = std::decay_t<std::invoke_result_t<G, T&>>;
    static_assert(std::is_floating_point_v<V>, "float properties return a floating-point value");
    auto& p = Add(Name, tkFloat);
    p.FloatType = Type;
    p.GetFloat = [Get](TObject& o) -> long double { return std::invoke(Get, static_cast<T&>(o)); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetFloat = [Set](TObject& o, long double v) { std::invoke(Set, static_cast<T&>(o), static_cast<V>(v)); };
    return p;
  }
  template <class P, class G, class S> TPropInfo& ClassProp(const std::string& Name, G Get, S Set) {
    auto& p = Add(Name, tkClass);
    p.ClassRef = &P::StaticClass();
    p.GetObj = [Get](TObject& o) -> TObject* { return std::invoke(Get, static_cast<T&>(o)); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetObj = [Set](TObject& o, TObject* v) { std::invoke(Set, static_cast<T&>(o), static_cast<P*>(v)); };
    return p;
  }

  TPropList& FList;
};

/// Appends a new entry, or replaces the inherited entry of the same name in its place.
TPropInfo& AddPropInfo(TPropList& List, const std::string& Name, TTypeKind Kind);
/// The entry Name of List copied for redeclaration (it keeps its place); logic_error if absent.
TPropInfo& RedeclarePropInfo(TPropList& List, const std::string& Name);

template <class T> TPropInfo& TPropertyBuilder<T>::Add(const std::string& Name, TTypeKind Kind) {
  return AddPropInfo(FList, Name, Kind);
}
template <class T> TPropHandle<T> TPropertyBuilder<T>::Redeclare(const std::string& Name) {
  return TPropHandle<T>(RedeclarePropInfo(FList, Name));
}

}  // namespace kalvo
