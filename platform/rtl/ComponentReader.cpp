/*
 * Rebuilds a component tree from the binary "TPF0" stream. ReadRootComponent checks the signature,
 * finds or creates the root and hands it to ReadComponentEntry, which reads properties and then
 * calls itself for each child. ReadProperty walks a dotted name to its object and passes the value
 * to ReadPropValue, or to the object's own DefineProperties when no published property matches.
 * References are queued in FFixups until the whole stream is read, and Loaded is called last.
 * Lengths are checked against the bytes left and nesting is counted, so bad input ends in an
 * exception.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/rtl/ComponentStream.h"
#include "platform/rtl/ExtendedFloat.h"
#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

namespace {

// Components, collections and lists nested deeper than this are damage, not data: the limit keeps
// a crafted stream from exhausting the call stack.
constexpr int kMaxReadDepth = 100;
// Message of a value of the wrong type; ReadPropValue adds the property's name.
const char kInvalidValue[] = "Invalid property value";

/// View of Size bytes of Base from its current position; the binary-property reader sees only
/// those bytes and nothing is copied.
class TBoundedStream : public TStream {
public:
  TBoundedStream(TStream& Base, int64_t Size) : FBase(Base), FStart(Base.Position()), FSize(Size) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    // Both limits are clamped at zero, so a negative Count or a position past the end reads
    // nothing. With FSize 10 and FPos 8, a request for 5 bytes gives 2.
    const int64_t n = std::min(std::max<int64_t>(Count, 0), std::max<int64_t>(FSize - FPos, 0));
    if (n == 0) return 0;
    // The view keeps its own position and places the base stream before each read, so it does not
    // depend on where the base was left.
    FBase.Seek(FStart + FPos, soBeginning);
    const int64_t got = FBase.Read(Buffer, n);
    FPos += got;
    return got;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    int64_t p = Offset;
    if (Origin == soCurrent) p += FPos;
    else if (Origin == soEnd) p += FSize;
    // A position past the end is accepted here; Read then returns 0.
    FPos = std::max<int64_t>(0, p);
    return FPos;
  }
  int64_t Size() override { return FSize; }

private:
  TStream& FBase;
  int64_t FStart;
  int64_t FSize;
  int64_t FPos = 0;
};

// Encodes one code point in one to four bytes, six bits in each byte after the first. 0x20AC, for
// example, becomes E2 82 AC.
void AppendUtf8(std::string& Out, uint32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

bool IsIntegerTag(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }

/// Name is the name of Cls or of one of its ancestors.
bool IsClassOrAncestor(const TClassInfo& Cls, const std::string& Name) {
  for (const TClassInfo* c = &Cls; c; c = c->ClassParent())
    if (c->ClassName() == Name) return true;
  return false;
}

}  // namespace

/// Forgets fixups and loaded components whose objects a setter freed during the read.
class TReader::TWatch : public TDestroyWatch {
public:
  explicit TWatch(TReader& R) : FReader(R) {}
  void ObjectDestroyed(TObject* Object) override { FReader.ObjectDestroyed(Object); }

private:
  TReader& FReader;
};

// The watch is only created here; it is attached for the duration of ReadRootComponent.
TReader::TReader(TStream& Stream) : TFiler(Stream), FWatch(std::make_unique<TWatch>(*this)) {}

// Defined here because the unique_ptr to TWatch needs the complete class to destroy it.
TReader::~TReader() = default;

void TReader::ObjectDestroyed(TObject* Object) {
  // Entries are cleared, not erased: the lists may be walked at this moment.
  for (auto& f : FFixups)
    if (f.Instance == Object) f.Instance = nullptr;
  for (auto& c : FLoaded)
    if (c == Object) c = nullptr;
}

void TReader::InvalidFormat() { throw EReadError("Invalid stream format"); }

void TReader::PropertyError(const std::string& Path) { throw EReadError("Property " + Path + " does not exist"); }

void TReader::PropValueError(const std::string& Path) { throw EReadError("Invalid value for property " + Path); }

TReader::TNest::TNest(TReader& R) : FReader(R) {
  // The test comes before the increment: when it throws, the destructor does not run, so the count
  // stays balanced.
  if (R.FDepth >= kMaxReadDepth) R.InvalidFormat();
  ++R.FDepth;
}

// ---------------------------------------------------------------------------------------------
// Primitives

uint8_t TReader::ReadByte() {
  uint8_t b;
  Raw(&b, 1);
  return b;
}

int64_t TReader::Remaining() { return std::max<int64_t>(0, FStream.Size() - FStream.Position()); }

void TReader::SkipBytes(int64_t Count) {
  // A seek transfers no bytes and so has no short read to report; the length must be checked
  // before moving.
  if (Count < 0 || Count > Remaining()) throw EReadError("Stream read error");
  FStream.Seek(Count, soCurrent);
}

int64_t TReader::ReadCount(int64_t ElementSize) {
  int32_t n;
  Raw(&n, 4);
  if (n < 0) InvalidFormat();
  // Checked before the caller allocates anything. The product is formed in 64 bits, so it cannot
  // overflow: a count of 6 with 2-byte elements needs 12 bytes and fails when 10 are left. The
  // result is the number of elements, not of bytes.
  if (static_cast<int64_t>(n) * ElementSize > Remaining()) throw EReadError("Stream read error");
  return n;
}

TValueType TReader::ReadValue() {
  const uint8_t b = ReadByte();
  // vaDouble is the highest tag, so code that switches on the result meets only declared tags.
  if (b > vaDouble) InvalidFormat();
  return static_cast<TValueType>(b);
}

// Unlike NextValue, accepts any byte. EndOfList needs this, since the next byte may be a name
// length or a component prefix, both of which can exceed the highest tag.
uint8_t TReader::PeekByte() {
  const uint8_t b = ReadByte();
  FStream.Seek(-1, soCurrent);
  return b;
}

TValueType TReader::NextValue() {
  const TValueType t = ReadValue();
  FStream.Seek(-1, soCurrent);
  return t;
}

void TReader::ReadListBegin() {
  if (ReadValue() != vaList) InvalidFormat();
}

void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) InvalidFormat();
}

std::string TReader::ReadStr() {
  const uint8_t n = ReadByte();
  // The length byte limits the buffer to 255 bytes, so no check against the remaining stream is
  // needed before allocating; a short stream fails in Raw.
  std::string s(n, '\0');
  Raw(s.data(), n);
  return s;
}

int64_t TReader::ReadInt64() {
  // Each payload is read into a signed type of its own width, so the sign carries over: the byte
  // FF under vaInt8 gives -1.
  switch (ReadValue()) {
    case vaInt8: {
      int8_t v;
      Raw(&v, 1);
      return v;
    }
    case vaInt16: {
      int16_t v;
      Raw(&v, 2);
      return v;
    }
    case vaInt32: {
      int32_t v;
      Raw(&v, 4);
      return v;
    }
    case vaInt64: {
      int64_t v;
      Raw(&v, 8);
      return v;
    }
    default: throw EReadError(kInvalidValue);
  }
}

int32_t TReader::ReadInteger() {
  const int64_t v = ReadInt64();
  // The range is tested on the value, not the tag, so a small number stored as vaInt64 is still
  // accepted.
  if (v < INT32_MIN || v > INT32_MAX) throw EReadError(kInvalidValue);
  return static_cast<int32_t>(v);
}

bool TReader::ReadBoolean() {
  const TValueType t = ReadValue();
  if (t == vaTrue) return true;
  if (t == vaFalse) return false;
  throw EReadError(kInvalidValue);
}

long double TReader::ReadFloat() {
  // The tag is only peeked at because ReadInt64 reads it again for integers; for the other types
  // the next ReadValue consumes it.
  const TValueType t = NextValue();
  if (IsIntegerTag(t)) return static_cast<long double>(ReadInt64());
  ReadValue();
  switch (t) {
    case vaExtended: {
      uint8_t b[10];
      Raw(b, 10);
      return DecodeExtended(b);
    }
    case vaSingle: {
      float v;
      Raw(&v, 4);
      return v;
    }
    case vaDouble:
    case vaDate: {
      double v;
      Raw(&v, 8);
      return v;
    }
    case vaCurrency: {
      int64_t v;
      Raw(&v, 8);
      // Currency is stored as a whole number of ten-thousandths: 12345 stands for 1.2345.
      return static_cast<long double>(v) / 10000;
    }
    default: throw EReadError(kInvalidValue);
  }
}

std::string TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: return ReadStr();
    case vaLString:
    case vaUTF8String: {
      const int64_t n = ReadCount(1);
      std::string s(static_cast<size_t>(n), '\0');
      Raw(s.data(), n);
      return s;
    }
    case vaWString: {
      // The count is in 16-bit units, so the payload is twice as many bytes.
      const int64_t n = ReadCount(2);
      std::vector<uint16_t> w(static_cast<size_t>(n));
      Raw(w.data(), 2 * n);
      std::string s;
      for (size_t i = 0; i < w.size(); ++i) {
        uint32_t c = w[i];
        // A high surrogate followed by a low one forms a single code point, and the second unit is
        // consumed with it. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
          c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
        AppendUtf8(s, c);
      }
      return s;
    }
    default: throw EReadError(kInvalidValue);
  }
}

std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    // Booleans have tags of their own; returning their names lets ReadPropValue look them up like
    // any other enumeration value.
    case vaFalse: return "False";
    case vaTrue: return "True";
    default: throw EReadError(kInvalidValue);
  }
}

// Must consume exactly one value, payload included, or whatever follows would be read out of step.
// Lists and collections recurse, so the nesting limit applies here too.
void TReader::SkipValue() {
  TNest nest(*this);
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8: SkipBytes(1); break;
    case vaInt16: SkipBytes(2); break;
    case vaInt32:
    case vaSingle: SkipBytes(4); break;
    case vaInt64:
    case vaDouble:
    case vaDate:
    case vaCurrency: SkipBytes(8); break;
    case vaExtended: SkipBytes(10); break;
    case vaString:
    case vaIdent: SkipBytes(ReadByte()); break;
    case vaLString:
    case vaUTF8String:
    case vaBinary: SkipBytes(ReadCount(1)); break;
    // ReadCount returns units, which are doubled to get bytes.
    case vaWString: SkipBytes(2 * ReadCount(2)); break;
    case vaSet:
      // A set is a run of short strings closed by an empty one, which this loop consumes as well.
      while (!ReadStr().empty()) {
      }
      break;
    case vaCollection:
      while (!EndOfList()) {
        // An item may start with an integer before its vaList tag; after that come name and value
        // pairs up to the zero byte.
        if (IsIntegerTag(NextValue())) ReadInt64();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Components

void TReader::ReadSignature() {
  char sig[4];
  if (FStream.Read(sig, 4) != 4 || sig[0] != 'T' || sig[1] != 'P' || sig[2] != 'F' || sig[3] != '0') InvalidFormat();
}

TComponent* TReader::ReadRootComponent(TComponent* Root, TComponent* RootOwner) {
  ReadSignature();
  // Clears what an earlier read may have left, so one reader can be used again.
  FFixups.clear();
  FLoaded.clear();
  FDepth = 0;
  // Attached before any property is set, because a setter may free objects that the two lists
  // point to.
  FWatch->Attach();
  bool created = false;
  try {
    // Class name first, to create or check the root; then the entry is read as usual.
    const int64_t start = FStream.Position();
    uint8_t b = ReadByte();
    // A high nibble of F marks a prefix, and flag 2 says an integer follows it. Any other byte is
    // already the length of the class name and is put back.
    if ((b & 0xF0) == 0xF0) {
      if (b & 0x02) ReadInt64();
    } else {
      FStream.Seek(-1, soCurrent);
    }
    const std::string className = ReadStr();
    // Goes back to the start of the entry, since ReadComponentEntry reads prefix and class name
    // itself.
    FStream.Seek(start, soBeginning);
    if (!Root) {
      const TClassInfo& cls = FindClass(className);
      if (!cls.CanCreateComponent()) throw EReadError("Class " + className + " is not a component class");
      Root = cls.CreateComponent(RootOwner);
      created = true;
    } else if (!IsClassOrAncestor(Root->ClassType(), className)) {
      // A stream of another class would set whatever properties the two happen to share.
      throw EReadError("Data format type missmatch: " + className + " <> " + Root->ClassName());
    }
    FRoot = Root;
    // Children belong to the owner chosen with SetOwner, or to the root when none was set.
    FCreateOwner = FOwner ? FOwner : Root;
    ReadComponentEntry(Root, nullptr);
    // References are set while the components still carry csReading. The flag is then cleared on
    // all of them before the first Loaded runs, so no Loaded meets a component still marked as
    // being read.
    ResolveFixups();
    for (TComponent* c : FLoaded)
      if (c) c->SetComponentState(csReading, false);
    // Loaded may free components (they are cleared from the list then).
    for (size_t i = 0; i < FLoaded.size(); ++i)
      if (TComponent* c = FLoaded[i]) c->Loaded();
  } catch (...) {
    // Entries of components already freed are nullptr by now; the survivors must not stay marked
    // as loading.
    for (TComponent* c : FLoaded)
      if (c) {
        c->SetComponentState(csReading, false);
        c->SetComponentState(csLoading, false);
      }
    FLoaded.clear();
    FFixups.clear();
    FWatch->Detach();
    // Only a root created here is freed, after the lists are empty and the watch is detached. A
    // root passed in by the caller survives with the properties set so far.
    if (created) delete Root;
    throw;
  }
  FLoaded.clear();
  FFixups.clear();
  FWatch->Detach();
  return Root;
}

// Existing is given for the root only; children arrive with nullptr and are created here from the
// stored class name. The function consumes the entry up to and including the zero byte that ends
// its children.
TComponent* TReader::ReadComponentEntry(TComponent* Existing, TComponent* Parent) {
  TNest nest(*this);
  const uint8_t b = ReadByte();
  if ((b & 0xF0) == 0xF0) {
    if (b & 0x02) ReadInt64();  // child position: the order of creation decides
  } else {
    FStream.Seek(-1, soCurrent);
  }
  const std::string className = ReadStr();
  const std::string name = ReadStr();
  TComponent* c = Existing;
  if (!c) {
    const TClassInfo& cls = FindClass(className);
    if (!cls.CanCreateComponent()) throw EReadError("Class " + className + " is not a component class");
    c = cls.CreateComponent(FCreateOwner);
  }
  // Remembers the slot c will take in FLoaded, so the handler below can tell whether c was
  // registered before the failure.
  const size_t loadedIndex = FLoaded.size();
  try {
    // A root stored without a name keeps the one it has; a new component is given the stored name
    // even if that is empty.
    if (!name.empty() || !Existing) {
      try {
        c->SetName(name);
      } catch (const EComponentError& e) {
        // A refused name is reported as a read error, so callers handle it like other damage to
        // the stream.
        throw EReadError(e.Message());
      }
    }
    // The parent is set before the properties, so their setters run with it in place.
    if (Parent) c->SetParentComponent(Parent);
    c->SetComponentState(csLoading, true);
    c->SetComponentState(csReading, true);
    FLoaded.push_back(c);
    while (!EndOfList()) ReadProperty(c);
    ReadListEnd();
    while (!EndOfList()) ReadComponentEntry(nullptr, c);
    ReadListEnd();
  } catch (...) {
    if (!Existing) {
      // The slot is emptied before the delete, so that the cleanup in ReadRootComponent does not
      // touch a freed component.
      if (loadedIndex < FLoaded.size() && FLoaded[loadedIndex] == c) FLoaded[loadedIndex] = nullptr;
      delete c;
    }
    throw;
  }
  return c;
}

// Each part before a dot must name a class property that yields an object. For "Font.Size" the
// loop steps into the object behind Font and leaves "Size" as the name to look up there.
void TReader::ReadProperty(TPersistent* Instance) {
  const std::string path = ReadStr();
  if (path.empty()) InvalidFormat();
  TObject* obj = Instance;
  size_t start = 0;
  for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
    const TPropInfo* p = obj->ClassType().FindProperty(path.substr(start, dot - start));
    if (!p || p->Kind != tkClass || !p->GetObj) PropertyError(path);
    TObject* sub = p->GetObj(*obj);
    if (!sub) PropertyError(path);
    obj = sub;
  }
  const std::string last = path.substr(start);
  if (const TPropInfo* p = obj->ClassType().FindProperty(last)) {
    ReadPropValue(*obj, *p, path);
    return;
  }
  auto* pers = dynamic_cast<TPersistent*>(obj);
  bool found = false;
  {
    // DefineProperties offers every property the object defines, and the reader picks the one that
    // matches FDefineTarget. Reading its data may lead back into ReadProperty, so both fields are
    // restored on leaving the block, and the result is copied out before that.
    const TRestoreGuard<std::string> target(FDefineTarget, last);
    const TRestoreGuard<bool> keepFound(FDefineFound, false);
    if (pers) pers->DefineProperties(*this);
    found = FDefineFound;
  }
  if (!found) PropertyError(path);
}

void TReader::ReadPropValue(TObject& Instance, const TPropInfo& P, const std::string& Path) {
  // A class property without a setter is not dropped, because a collection is filled in place
  // through its getter.
  if (P.Kind == tkMethod || (P.Kind != tkClass && !P.HasSetter())) {
    // Events are bound by code, read-only values are derived: the stored value is dropped.
    SkipValue();
    return;
  }
  try {
    switch (P.Kind) {
      case tkInteger: {
        const int32_t v = ReadInteger();
        // Must come before the setter, which may allocate according to the value.
        CheckStorage(Instance, P, v, Path);
        P.SetOrd(Instance, v);
        return;
      }
      case tkInt64: P.SetOrd(Instance, ReadInt64()); return;
      case tkEnumeration: {
        const int v = P.EnumType->IndexOf(ReadIdent());
        if (v < 0) PropValueError(Path);
        P.SetOrd(Instance, v);
        return;
      }
      case tkSet: {
        if (ReadValue() != vaSet) PropValueError(Path);
        int64_t bits = 0;
        for (std::string n; !(n = ReadStr()).empty();) {
          const int v = P.EnumType->IndexOf(n);
          if (v < 0 || v >= 32) PropValueError(Path);
          // Each name sets the bit of its position in the enumeration: positions 0 and 3 give 9.
          // Positions from 32 up are refused.
          bits |= int64_t(1) << v;
        }
        P.SetOrd(Instance, bits);
        return;
      }
      case tkFloat: P.SetFloat(Instance, ReadFloat()); return;
      case tkString: P.SetStr(Instance, ReadString()); return;
      case tkClass: {
        const TValueType t = ReadValue();
        if (t == vaCollection) {
          auto* coll = dynamic_cast<TCollection*>(P.GetObj(Instance));
          if (!coll) PropValueError(Path);
          ReadCollection(coll);
        } else if (t == vaNil) {
          // A property without an object setter keeps its object; the nil is consumed and has no
          // effect.
          if (P.SetObj) P.SetObj(Instance, nullptr);
        } else if (t == vaIdent) {
          std::string name = ReadStr();
          if (!P.SetObj || !P.ClassRef->InheritsFrom(TComponent::StaticClass())) PropValueError(Path);
          // Only the name is kept, as the component may not exist yet; ResolveFixups sets the
          // property later.
          FFixups.push_back({&Instance, &P, std::move(name)});
        } else {
          PropValueError(Path);
        }
        return;
      }
      case tkMethod: return;
    }
  } catch (const EReadError& e) {
    // The value routines do not know which property they serve, so their general message is
    // replaced by one with the path. Errors that already name a property, such as those of a
    // nested collection item, pass unchanged.
    if (e.Message() == kInvalidValue) PropValueError(Path);
    throw;
  } catch (const EStreamError&) {
    throw;
  } catch (const Exception& e) {
    // A setter refused the value: report it as what it is, a stream the component cannot take.
    throw EReadError("Error reading " + Path + ": " + e.Message());
  }
}

void TReader::CheckStorage(TObject& Instance, const TPropInfo& P, int64_t Value, const std::string& Path) {
  // A stream cannot justify storage beyond its own bytes: the values it sizes follow in it, one
  // byte each at the least. Storage the instance already holds is no new commitment.
  if (!P.ElementsFor) return;
  const int64_t after = P.ElementsFor(Instance, Value);
  // Both conditions must hold to refuse. With 50 bytes left, a value needing 200 elements fails if
  // the object now has 100, but passes if it already has 300.
  if (after > Remaining() && after > P.ElementsFor(Instance, P.GetOrd(Instance))) PropValueError(Path);
}

void TReader::ReadCollection(TCollection* Value) {
  TNest nest(*this);
  const TUpdateGuard update(*Value);
  // The old items go first, so an error further on leaves Value with only the items read up to
  // then.
  Value->Clear();
  while (!EndOfList()) {
    if (IsIntegerTag(NextValue())) ReadInt64();  // stored item order: items are read in order
    ReadListBegin();
    TCollectionItem* item = Value->Add();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  // Called for each property the object defines. All but the first match return without touching
  // the stream, which still stands at the value.
  if (FDefineFound || !SameText(Name, FDefineTarget)) return;
  FDefineFound = true;
  if (ReadData) ReadData(*this);
  else SkipValue();
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (FDefineFound || !SameText(Name, FDefineTarget)) return;
  FDefineFound = true;
  if (ReadValue() != vaBinary) throw EReadError("Invalid value for property " + Name);
  const int64_t size = ReadCount(1);
  const int64_t start = FStream.Position();
  if (ReadData) {
    TBoundedStream view(FStream, size);
    ReadData(view);
  }
  // Moves to the end of the data whatever ReadData consumed, even when there is no ReadData, so
  // the next property is read from the right place.
  FStream.Seek(start + size, soBeginning);
}

// ---------------------------------------------------------------------------------------------
// References

TComponent* TReader::FindReference(const std::string& Name) const {
  auto findIn = [](TComponent* Scope, const std::string& N) -> TComponent* {
    if (!Scope) return nullptr;
    if (SameText(Scope->Name(), N)) return Scope;
    return Scope->FindComponent(N);
  };
  const size_t dot = Name.find('.');
  const std::string first = Name.substr(0, dot);
  TComponent* base = findIn(FRoot, first);
  if (!base && FRoot) base = findIn(FRoot->Owner(), first);
  if (!base && FOwner != FRoot) base = findIn(FOwner, first);
  if (dot == std::string::npos || !base) return base;
  return base->FindComponent(Name.substr(dot + 1));
}

void TReader::ResolveFixups() {
  // Names are resolved once the whole stream is read, so that a reference may name a component
  // that comes later. A name that matches nothing leaves the property as it was.
  for (size_t i = 0; i < FFixups.size(); ++i) {
    const TFixup f = FFixups[i];
    // The object holding the property was destroyed during the read, and ObjectDestroyed cleared
    // the entry.
    if (!f.Instance) continue;
    TComponent* target = FindReference(f.Name);
    if (!target) continue;
    // An unknown name is passed over, but a component of the wrong class ends the load, because
    // the setter expects an object of ClassRef.
    if (!target->InheritsFrom(*f.Prop->ClassRef)) throw EReadError("Invalid value for property " + f.Prop->Name);
    f.Prop->SetObj(*f.Instance, target);
  }
}

TComponent* ReadComponent(TStream& Stream, TComponent* Instance, TComponent* Owner) {
  // The reader lasts for this one call, so no owner is set on it and children belong to the root.
  TReader r(Stream);
  return r.ReadRootComponent(Instance, Owner);
}

}  // namespace kalvo
