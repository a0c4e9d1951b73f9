/*
 * Writes a component tree into a binary stream. Each component becomes its class name, its name, a
 * property list and a child list, and WriteComponent recurses through GetChildren to write those
 * children. WriteProperties goes over the declared properties, where WriteProperty leaves out
 * values at their defaults, and then lets DefineProperties add custom ones. FRoot, FPropPath and
 * FDepth carry the context through the recursion: the root that references are named against, the
 * dotted prefix of the current sub-object, and one nesting count shared by components, sub-objects
 * and collections.
 */
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/rtl/ComponentStream.h"
#include "platform/rtl/ExtendedFloat.h"
#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

// Numbers go to Raw as their in-memory bytes without swapping, so the host's byte order is the
// byte order of the stream.
static_assert(std::endian::native == std::endian::little, "the component stream is little-endian");

namespace {
// Nesting of sub-objects and children beyond this is a cycle in the object graph, not data.
constexpr int kMaxWriteDepth = 100;
const char kSignature[4] = {'T', 'P', 'F', '0'};
}  // namespace

void TWriter::WriteSignature() { Raw(kSignature, 4); }

void TWriter::WriteRootComponent(TComponent* Root) {
  // Set before anything is written, because GetChildren is handed FRoot and ReferenceName compares
  // against it.
  FRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
  if (++FDepth > kMaxWriteDepth) throw EWriteError("Components nested too deeply: " + Component->Name());
  // The earlier flag is put back on leaving, also by an exception, so a component that was already
  // in the csWriting state stays in it.
  const bool wasWriting = Component->ComponentState().Contains(csWriting);
  Component->SetComponentState(csWriting, true);
  const TScopeExit leave([&] {
    Component->SetComponentState(csWriting, wasWriting);
    --FDepth;
  });
  WriteStr(Component->ClassName());
  WriteStr(Component->Name());
  WriteProperties(Component);
  // Closes the property list; the second WriteListEnd closes the child list. Both go out even for
  // empty lists, since no counts are written.
  WriteListEnd();
  Component->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance) {
  for (const auto& p : Instance->ClassType().Properties()) WriteProperty(*Instance, *p);
  Instance->DefineProperties(*this);
}

void TWriter::WriteProperty(TPersistent& Instance, const TPropInfo& P) {
  if (P.Kind == tkMethod || !P.HasGetter()) return;
  // A read-only property could not take its value back on loading, except a class property, whose
  // existing object is filled through its own properties.
  if (!P.HasSetter() && P.Kind != tkClass) return;
  if (!P.IsStored(Instance)) return;
  switch (P.Kind) {
    case tkInteger: {
      const int64_t v = P.GetOrd(Instance);
      // Without a declared default even 0 is written; with a default of 5, a value of 5 leaves no
      // trace in the stream.
      if (P.Default && v == *P.Default) return;
      WritePropName(P.Name);
      WriteInteger(v);
      return;
    }
    case tkEnumeration: {
      const int64_t v = P.GetOrd(Instance);
      if (P.Default && v == *P.Default) return;
      // Booleans are recognised by the address of their type info and get a value form of their
      // own instead of an identifier.
      if (P.EnumType == &BooleanInfo()) {
        WritePropName(P.Name);
        WriteBoolean(v != 0);
        return;
      }
      const std::string& name = P.EnumType->Name(v);
      // Tested before WritePropName, so an ordinal without a name does not leave a property name
      // without a value in the stream.
      if (name.empty()) throw EWriteError("Invalid value for property " + FPropPath + P.Name);
      WritePropName(P.Name);
      WriteIdent(name);
      return;
    }
    case tkSet: {
      const int64_t v = P.GetOrd(Instance);
      if (P.Default && v == *P.Default) return;
      WritePropName(P.Name);
      WriteValue(vaSet);
      // Elements go out by name in ascending bit order, ended by an empty string: v = 5 writes the
      // names of elements 0 and 2, then a zero length byte. An empty element name would end the
      // list early, hence the exception.
      for (int i = 0; i < 32; ++i)
        if (v & (int64_t(1) << i)) {
          const std::string& name = P.EnumType->Name(i);
          if (name.empty()) throw EWriteError("Invalid value for property " + FPropPath + P.Name);
          WriteStr(name);
        }
      WriteStr(std::string());
      return;
    }
    case tkInt64: {
      const int64_t v = P.GetOrd(Instance);
      // Unlike tkInteger, a missing default counts as 0 here.
      if (v == P.Default.value_or(0)) return;
      WritePropName(P.Name);
      WriteInteger(v);
      return;
    }
    case tkFloat: {
      const long double v = P.GetFloat(Instance);
      if (v == 0) return;
      WritePropName(P.Name);
      if (P.FloatType == ftSingle) WriteSingle(static_cast<float>(v));
      else if (P.FloatType == ftDouble) WriteDouble(static_cast<double>(v));
      else WriteFloat(v);
      return;
    }
    case tkString: {
      const std::string v = P.GetStr(Instance);
      if (v.empty()) return;
      WritePropName(P.Name);
      WriteString(v);
      return;
    }
    case tkClass: {
      TObject* v = P.GetObj(Instance);
      if (!v) return;
      auto* comp = dynamic_cast<TComponent*>(v);
      // An ordinary component goes out as a name only. One with csSubComponent falls through and
      // is written inline, property by property.
      if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
        const std::string name = ReferenceName(comp);
        if (name.empty()) return;  // a nameless component cannot be found again
        WritePropName(P.Name);
        WriteIdent(name);
        return;
      }
      if (auto* coll = dynamic_cast<TCollection*>(v)) {
        WritePropName(P.Name);
        WriteCollection(coll);
        return;
      }
      auto* sub = dynamic_cast<TPersistent*>(v);
      if (!sub) return;
      if (++FDepth > kMaxWriteDepth) throw EWriteError("Sub-objects nested too deeply: " + FPropPath + P.Name);
      const TScopeExit leave([this] { --FDepth; });
      // For a property Font with an inner Size the prefix becomes "Font." and WritePropName emits
      // "Font.Size". The sub-object has no marker of its own, so one that has nothing to store
      // adds no bytes.
      const TRestoreGuard<std::string> path(FPropPath, FPropPath + P.Name + ".");
      WriteProperties(sub);
      return;
    }
    case tkMethod: return;
  }
}

void TWriter::WriteCollection(TCollection* Value) {
  if (++FDepth > kMaxWriteDepth) throw EWriteError("Collections nested too deeply");
  const TScopeExit leave([this] { --FDepth; });
  // Item properties are named relative to the item, not to the owner of the collection.
  const TRestoreGuard<std::string> path(FPropPath, std::string());
  WriteValue(vaCollection);
  for (int i = 0; i < Value->Count(); ++i) {
    WriteListBegin();
    WriteProperties(Value->Items(i));
    WriteListEnd();
  }
  WriteListEnd();
}

// A component owned by the root or by nobody goes by its plain name; one owned by another named
// component is qualified, as in "Module1.Table1". An empty result makes WriteProperty drop the
// reference.
std::string TWriter::ReferenceName(TComponent* Value) const {
  if (Value == FRoot) return Value->Name();
  TComponent* owner = Value->Owner();
  if (Value->Name().empty()) return std::string();
  if (owner && owner != FRoot && !owner->Name().empty()) return owner->Name() + "." + Value->Name();
  return Value->Name();
}

void TWriter::WritePropName(const std::string& Name) { WriteStr(FPropPath + Name); }

void TWriter::WriteValue(TValueType Value) {
  const uint8_t b = Value;
  Raw(&b, 1);
}

void TWriter::WriteStr(const std::string& Value) {
  if (Value.size() > 255) throw EWriteError("Name too long for the component stream: " + Value.substr(0, 40) + "...");
  const uint8_t n = static_cast<uint8_t>(Value.size());
  Raw(&n, 1);
  Raw(Value.data(), n);
}

// Picks the narrowest form that holds the value: 100 goes out as vaInt8, 200 exceeds INT8_MAX and
// takes vaInt16, 40000 takes vaInt32. The marker tells the width, so tkInteger and tkInt64 can
// share this method.
void TWriter::WriteInteger(int64_t Value) {
  if (Value >= INT8_MIN && Value <= INT8_MAX) {
    const int8_t v = static_cast<int8_t>(Value);
    WriteValue(vaInt8);
    Raw(&v, 1);
  } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
    const int16_t v = static_cast<int16_t>(Value);
    WriteValue(vaInt16);
    Raw(&v, 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    const int32_t v = static_cast<int32_t>(Value);
    WriteValue(vaInt32);
    Raw(&v, 4);
  } else {
    WriteValue(vaInt64);
    Raw(&Value, 8);
  }
}

void TWriter::WriteString(const std::string& Value) {
  if (Value.size() <= 255) {
    WriteValue(vaString);
    WriteStr(Value);
    return;
  }
  if (Value.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError("String too long for the component stream");
  const int32_t n = static_cast<int32_t>(Value.size());
  WriteValue(vaLString);
  Raw(&n, 4);
  Raw(Value.data(), n);
}

void TWriter::WriteIdent(const std::string& Ident) {
  WriteValue(vaIdent);
  WriteStr(Ident);
}

void TWriter::WriteSingle(float Value) {
  WriteValue(vaSingle);
  Raw(&Value, 4);
}

void TWriter::WriteDouble(double Value) {
  WriteValue(vaDouble);
  Raw(&Value, 8);
}

void TWriter::WriteFloat(long double Value) {
  // The size and layout of long double differ between platforms, so the ten bytes are built by
  // EncodeExtended instead of copied.
  uint8_t b[10];
  EncodeExtended(Value, b);
  WriteValue(vaExtended);
  Raw(b, 10);
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteValue(vaBinary);
  // The size is known only after the data: reserve it, write the data straight into the
  // stream (no intermediate copy), then fill the size in.
  const int64_t sizePos = FStream.Position();
  int32_t size = 0;
  Raw(&size, 4);
  WriteData(FStream);
  const int64_t end = FStream.Position();
  // The 4 is the size field itself: with sizePos 100 and 20 bytes of data, end is 124 and n is 20.
  const int64_t n = end - sizePos - 4;
  if (n < 0 || n > INT32_MAX) throw EWriteError("Binary property " + FPropPath + Name + " too large");
  size = static_cast<int32_t>(n);
  FStream.Seek(sizePos, soBeginning);
  Raw(&size, 4);
  // Return to the end, or the next value would overwrite the data just written.
  FStream.Seek(end, soBeginning);
}

void WriteComponent(TStream& Stream, TComponent* Instance) {
  TWriter w(Stream);
  w.WriteRootComponent(Instance);
}

}  // namespace kalvo
