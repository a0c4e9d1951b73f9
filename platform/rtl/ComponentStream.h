// Reader and writer of the binary component stream ("TPF0").
//
// Layout (all integers little-endian; a short string is a length byte and that many bytes):
//   stream     = "TPF0" component
//   component  = [prefix] class-name:short name:short property* 00 component* 00
//   prefix     = one byte F0..FF (flags in the low nibble), followed by an integer value when
//                flag 2 (child position) is set; read and ignored, never written
//   property   = name:short value            (sub-object properties as "Sub.Prop", "A.B.C")
//   value      = tag byte + payload, tags of TValueType:
//     vaNull 00 (end of a list)          vaList 01 value* 00           vaInt8 02 +1 byte
//     vaInt16 03 +2   vaInt32 04 +4      vaExtended 05 +10 (80-bit)    vaString 06 +short string
//     vaIdent 07 +short string (enumeration names, references)         vaFalse 08   vaTrue 09
//     vaBinary 0A +int32 size +bytes     vaSet 0B names:short* 00      vaLString 0C +int32 +bytes
//     vaNil 0D   vaCollection 0E item* 00, item = [integer] 01 property* 00
//     vaSingle 0F +4   vaCurrency 10 +8 (int64 / 10000)   vaDate 11 +8 (double)
//     vaWString 12 +int32 count +UTF-16   vaInt64 13 +8   vaUTF8String 14 +int32 +bytes
//     vaDouble 15 +8
// Children are the components a component's GetChildren yields; they are created by class name
// (class registry) when read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"

namespace kalvo {

class TReader;
class TWriter;

/// Value tags of the component stream.
enum TValueType : uint8_t {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary,
  vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String,
  vaDouble
};

/// Reads or writes a defined property's value through the reader's or writer's value routines.
using TReaderProc = std::function<void(TReader& Reader)>;
using TWriterProc = std::function<void(TWriter& Writer)>;
/// Reads or writes a binary property's bytes; the reader's stream ends where the data ends.
using TStreamProc = std::function<void(TStream& Stream)>;

/// Common base of reader and writer: what DefineProperties talks to.
class TFiler {
public:
  explicit TFiler(TStream& Stream) : FStream(Stream) {}
  virtual ~TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  /// The stream read or written.
  TStream& Stream() { return FStream; }
  /// The component at the top of the stream being read or written.
  TComponent* Root() const { return FRoot; }

  /// A property written as one value (or list) through the writer's value routines; HasData
  /// false leaves it out of the stream.
  virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  /// A property holding raw bytes (a vaBinary value). The read procedure receives a stream that
  /// holds exactly the value's bytes.
  virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;

protected:
  TStream& FStream;
  TComponent* FRoot = nullptr;
};

/// Writes components and values into a stream. Published properties are written in table order
/// and only when they differ from what a reader restores by itself:
/// - events, properties that are not stored at the moment, and read-only values are not written;
/// - integers, enumerations, Booleans and sets equal to their declared default are not written;
/// - floats equal to 0, Int64 equal to 0 and empty strings are not written;
/// - an owned sub-object writes its own properties as "Sub.Prop" (a collection as a collection
///   value); a reference to another component is written by name (nothing when nil or nameless).
/// Then the properties the object defines itself (DefineProperties) follow.
class TWriter : public TFiler {
public:
  explicit TWriter(TStream& Stream) : TFiler(Stream) {}

  /// "TPF0" and Root with its properties and children.
  void WriteRootComponent(TComponent* Root);
  /// The four bytes "TPF0" that open a component stream.
  void WriteSignature();
  /// One component entry: class name, name, properties, end, children, end.
  void WriteComponent(TComponent* Component);
  /// Published properties of Instance, then its defined properties.
  void WriteProperties(TPersistent* Instance);
  /// A collection value.
  void WriteCollection(TCollection* Value);

  /// A list value opens with vaList; lists, property lists and children end with vaNull.
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  /// Integer in the smallest of vaInt8, vaInt16, vaInt32, vaInt64 that holds it.
  void WriteInteger(int64_t Value);
  void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
  /// vaString up to 255 bytes, vaLString beyond.
  void WriteString(const std::string& Value);
  void WriteIdent(const std::string& Ident);
  void WriteSingle(float Value);
  void WriteDouble(double Value);
  /// vaExtended (80-bit).
  void WriteFloat(long double Value);
  void WriteValue(TValueType Value);
  /// Short string: a length byte and the bytes (EWriteError beyond 255 bytes).
  void WriteStr(const std::string& Value);

  void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

private:
  void WriteProperty(TPersistent& Instance, const TPropInfo& P);
  void WritePropName(const std::string& Name);
  std::string ReferenceName(TComponent* Value) const;
  void Raw(const void* Data, int64_t Count) { FStream.WriteBuffer(Data, Count); }

  std::string FPropPath;
  int FDepth = 0;
};

/// Reads components and values from a stream. Every read is bounded by the stream: a damaged or
/// truncated stream raises EReadError (or EClassNotFound, a read error too), never reads past its
/// end, and never allocates more than the stream holds (a property declared with SizesStorage
/// may not grow its object beyond one element per byte left). Loading resets nothing by itself: a
/// property the stream does not mention keeps its value.
class TReader : public TFiler {
public:
  explicit TReader(TStream& Stream);
  ~TReader() override;

  /// Reads "TPF0" and a component into Root (EReadError when the stored class is neither Root's
  /// nor an ancestor's; a non-empty stored name becomes Root's name). When Root is nullptr, a
  /// component of the stored class is created with RootOwner as owner. Children are created with
  /// Owner() as owner (Root unless SetOwner was called). References are resolved after the whole
  /// stream is read, then every component read gets Loaded(). Returns the root.
  TComponent* ReadRootComponent(TComponent* Root, TComponent* RootOwner = nullptr);
  /// Reads and checks "TPF0" (EReadError "Invalid stream format").
  void ReadSignature();
  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }

  /// Reads one property (name and value) into Instance: "Property X does not exist" when
  /// neither Instance's table nor its defined properties know the name.
  void ReadProperty(TPersistent* Instance);
  /// Reads a collection value's items (after its vaCollection tag) into Value, replacing its items.
  void ReadCollection(TCollection* Value);

  /// The tag of the next value, without consuming it.
  TValueType NextValue();
  TValueType ReadValue();
  /// The next byte ends a list (or a property list, or the children of a component).
  bool EndOfList() { return PeekByte() == 0; }
  void ReadListBegin();
  void ReadListEnd();
  int32_t ReadInteger();
  int64_t ReadInt64();
  bool ReadBoolean();
  std::string ReadString();
  std::string ReadIdent();
  float ReadSingle() { return static_cast<float>(ReadFloat()); }
  double ReadDouble() { return static_cast<double>(ReadFloat()); }
  /// Any number value (float or integer tags).
  long double ReadFloat();
  /// Short string.
  std::string ReadStr();
  /// Skips one value of any type.
  void SkipValue();

  void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

private:
  struct TFixup {
    TObject* Instance;
    const TPropInfo* Prop;
    std::string Name;
  };
  class TWatch;
  friend class TWatch;

  TComponent* ReadComponentEntry(TComponent* Existing, TComponent* Parent);
  void ReadPropValue(TObject& Instance, const TPropInfo& P, const std::string& Path);
  /// Refuses a value of a storage-sizing property that the rest of the stream cannot justify.
  void CheckStorage(TObject& Instance, const TPropInfo& P, int64_t Value, const std::string& Path);
  void ResolveFixups();
  TComponent* FindReference(const std::string& Name) const;
  void ObjectDestroyed(TObject* Object);
  [[noreturn]] void InvalidFormat();
  [[noreturn]] void PropertyError(const std::string& Path);
  [[noreturn]] void PropValueError(const std::string& Path);
  uint8_t ReadByte();
  void Raw(void* Data, int64_t Count) { FStream.ReadBuffer(Data, Count); }
  int64_t Remaining();
  void SkipBytes(int64_t Count);
  /// Length of a counted payload, checked against what the stream still holds.
  int64_t ReadCount(int64_t ElementSize);
  uint8_t PeekByte();
  /// Counts nesting while alive; EReadError beyond the limit.
  class TNest {
  public:
    explicit TNest(TReader& R);
    ~TNest() { --FReader.FDepth; }

  private:
    TReader& FReader;
  };

  TComponent* FOwner = nullptr;
  TComponent* FCreateOwner = nullptr;
  std::vector<TFixup> FFixups;
  std::vector<TComponent*> FLoaded;
  std::string FDefineTarget;
  bool FDefineFound = false;
  int FDepth = 0;
  std::unique_ptr<TWatch> FWatch;
};

/// Writes Instance as a component stream ("TPF0" and the component).
void WriteComponent(TStream& Stream, TComponent* Instance);
/// Reads a component stream into Instance, or into a new component of the stored class owned by
/// Owner when Instance is nullptr. Returns the component read.
TComponent* ReadComponent(TStream& Stream, TComponent* Instance, TComponent* Owner = nullptr);

}  // namespace kalvo
