// Binary streams of vectors and matrices: headers, caption record, stored precisions and their
// value converters, files, the "DataValues" property and vector lists.
//
// Vector stream (little-endian):
//   11 floats   Complex, Length, 0, ConditionCheck, precision, version 352, 4, Tag, mark 64019, 0, 0
//   string      Caption: int32 n, n bytes
//   values      Length elements (complex: real part, then imaginary part) in the stored precision
// Matrix stream:
//   26 floats   Complex, Rows, Cols, square flag, AutoKalType, EigGenType, Balance, ConditionCheck,
//               ConditionNumber, precision, RefineSolution, TriangleForm, TriangleUnit, SuperDiag,
//               SubDiag, 4, version 352, Tag, mark 64019, seven zeros
//   string      Caption
//   values      Rows·Cols elements
// Headers of version 104 and older have no mark, Tag and Caption; vector streams of version 103 and
// older hold two more stored values after the values.
//
// Loading reads and checks the whole header (and that the stream still holds the values it
// announces) before it changes the object, so a damaged or short stream leaves the object as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "numeric/Kalvo.h"
#include "platform/prims/Convert.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ComponentStream.h"

namespace kalvo {

namespace {

constexpr int kVecHeaderFloats = 11;
constexpr int kKalHeaderFloats = 26;
constexpr int32_t kHeaderConstant = 4;
/// Headers after this version carry the mark, the Tag and the Caption.
constexpr int32_t kLastUnmarkedVersion = 104;
/// Vector streams up to this version hold two stored values after the values.
constexpr int32_t kLastPaddedVersion = 103;
/// Characters a string record keeps.
constexpr int32_t kMaxStringChars = 254;
/// Bytes of stored values converted at a time (on the stack).
constexpr int kChunkBytes = 16384;

const char* const kVecReadError = "Error reading stream!";
const char* const kKalReadError = "TKal: Error reading stream!";
const char* const kWrongFormat = "Wrong file format!";

[[noreturn]] void UnknownPrecision() { throw EKalvoInvalidArgument("Unknown precision"); }

bool ValidPrecision(int64_t P) { return P >= prDouble && P <= prInt24; }

/// Bytes the stream holds from its position on.
int64_t Remaining(TStream& Stream) { return std::max<int64_t>(0, Stream.Size() - Stream.Position()); }

/// Reads Count bytes; false when the stream held fewer (those it held are consumed).
bool ReadFully(TStream& Stream, void* Buffer, int64_t Count) { return Stream.Read(Buffer, Count) == Count; }

/// A header field: a float holding a whole number, rounded to the nearest integer; false for
/// NaN, infinities and values beyond the 32-bit range.
bool FieldValue(float F, int32_t& Value) {
  if (!std::isfinite(F)) return false;
  const double r = std::nearbyint(static_cast<double>(F));
  if (r < INT32_MIN || r > INT32_MAX) return false;
  Value = static_cast<int32_t>(r);
  return true;
}

/// The string record; false when the stream does not hold it. A longer record keeps its first
/// kMaxStringChars characters and the rest is skipped, so that what follows stays aligned.
bool TryReadString(TStream& Stream, std::string& S) {
  int32_t n = 0;
  if (!ReadFully(Stream, &n, 4)) return false;
  n = std::max(n, 0);
  const int32_t kept = std::min(n, kMaxStringChars);
  const int64_t skipped = int64_t{n} - kept;
  if (int64_t{n} > Remaining(Stream)) return false;
  S.assign(static_cast<size_t>(kept), '\0');
  if (!ReadFully(Stream, S.data(), kept)) return false;
  if (skipped > 0) Stream.Seek(skipped, soCurrent);
  return true;
}

// ---- Value conversion ----

/// Floats to unsigned 32-bit integers: negative values and NaN store 0, values above 4294967295
/// store 4294967295, others are truncated or rounded to nearest (halves to even).
void EncodeCardinal(const float* Src, uint8_t* Dst, int Len, TRounding Rounding) {
  for (int i = 0; i < Len; ++i) {
    double v = Src[i];
    uint32_t u = 0;
    if (v > 0) {  // false for NaN
      v = Rounding == rnRound ? std::nearbyint(v) : std::trunc(v);
      u = v >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v);
    }
    std::memcpy(Dst + 4 * static_cast<int64_t>(i), &u, 4);
  }
}

/// Len floats into their stored form at Dst (Len·PrecisionBytes bytes); Precision is not prDouble.
void Encode(const float* Src, uint8_t* Dst, int Len, TPrecision Precision, TRounding Rounding) {
  using namespace prims;
  const RoundMode mode = Rounding == rnRound ? RoundToNearest : RoundTowardZero;
  switch (Precision) {
    case prSingle: std::memcpy(Dst, Src, static_cast<size_t>(Len) * 4); break;
    case prInteger: Convert_32f32s_Sfs(Src, reinterpret_cast<int32_t*>(Dst), Len, mode, 0); break;
    case prCardinal: EncodeCardinal(Src, Dst, Len, Rounding); break;
    case prSmallInt: Convert_32f16s_Sfs(Src, reinterpret_cast<int16_t*>(Dst), Len, mode, 0); break;
    case prWord: Convert_32f16u_Sfs(Src, reinterpret_cast<uint16_t*>(Dst), Len, mode, 0); break;
    case prShortInt: Convert_32f8s_Sfs(Src, reinterpret_cast<int8_t*>(Dst), Len, mode, 0); break;
    case prByte: Convert_32f8u_Sfs(Src, Dst, Len, mode, 0); break;
    case prMuLaw: LinToMuLaw_32f8u(Src, Dst, Len); break;
    case prALaw: LinToALaw_32f8u(Src, Dst, Len); break;
    case prInt24: {
      // To 32-bit integers with the rounding, then saturated to 24 bits.
      constexpr int kPart = 1024;
      int32_t whole[kPart];
      for (int i = 0; i < Len; i += kPart) {
        const int n = std::min(kPart, Len - i);
        Convert_32f32s_Sfs(Src + i, whole, n, mode, 0);
        Convert_32s24s_Sfs(whole, Dst + 3 * static_cast<int64_t>(i), n, mode, 0);
      }
      break;
    }
    default: UnknownPrecision();
  }
}

/// Len stored values at Src back to floats.
void Decode(const uint8_t* Src, float* Dst, int Len, TPrecision Precision) {
  using namespace prims;
  switch (Precision) {
    case prDouble: {
      for (int i = 0; i < Len; ++i) {
        double d;
        std::memcpy(&d, Src + 8 * static_cast<int64_t>(i), 8);
        Convert_64f32f(&d, Dst + i, 1);
      }
      break;
    }
    case prSingle: std::memcpy(Dst, Src, static_cast<size_t>(Len) * 4); break;
    case prInteger: Convert_32s32f(reinterpret_cast<const int32_t*>(Src), Dst, Len); break;
    case prCardinal:
      for (int i = 0; i < Len; ++i) {
        uint32_t u;
        std::memcpy(&u, Src + 4 * static_cast<int64_t>(i), 4);
        Dst[i] = static_cast<float>(u);  // rounded to the nearest single
      }
      break;
    case prSmallInt: Convert_16s32f(reinterpret_cast<const int16_t*>(Src), Dst, Len); break;
    case prWord: Convert_16u32f(reinterpret_cast<const uint16_t*>(Src), Dst, Len); break;
    case prShortInt: Convert_8s32f(reinterpret_cast<const int8_t*>(Src), Dst, Len); break;
    case prByte: Convert_8u32f(Src, Dst, Len); break;
    case prMuLaw: MuLawToLin_8u32f(Src, Dst, Len); break;
    case prALaw: ALawToLin_8u32f(Src, Dst, Len); break;
    case prInt24: Convert_24s32f(Src, Dst, Len); break;
    default: UnknownPrecision();
  }
}

/// Stored values per conversion chunk.
int ChunkValues(TPrecision Precision) { return kChunkBytes / PrecisionBytes(Precision, false); }

/// Floats of Count elements.
int64_t FloatCount(bool Complex, int64_t Count) { return Complex ? 2 * Count : Count; }

/// Reads up to N stored values into Values; returns the number of whole values read.
int64_t ReadStored(TStream& Stream, float* Values, TPrecision Precision, int64_t N) {
  if (!ValidPrecision(Precision)) UnknownPrecision();
  if (Precision == prSingle) return Stream.Read(Values, N * 4) / 4;
  const int bytes = PrecisionBytes(Precision, false);
  const int chunk = ChunkValues(Precision);
  alignas(64) uint8_t buffer[kChunkBytes];
  for (int64_t done = 0; done < N;) {
    const int n = static_cast<int>(std::min<int64_t>(chunk, N - done));
    const int64_t got = Stream.Read(buffer, int64_t{n} * bytes) / bytes;
    Decode(buffer, Values + done, static_cast<int>(got), Precision);
    done += got;
    if (got < n) return done;
  }
  return N;
}

/// Reads the values of a vector or matrix being loaded; a stream that ends early (which the
/// header check rules out for streams that report their size truthfully) raises Message.
void ReadObjectValues(TStream& Stream, float* Values, TPrecision Precision, int64_t Floats, const char* Message) {
  const int64_t got = ReadStored(Stream, Values, Precision, Floats);
  if (got < Floats) {
    std::fill(Values + got, Values + Floats, 0.0f);
    RaiseKalvoError(Message);
  }
}

// ---- Headers ----

/// A vector header and caption as read, checked but not yet applied.
struct TVecHeader {
  int32_t Version = 0;
  bool Marked = false;  ///< the stream carries Tag and Caption
  int32_t Tag = 0;
  std::string Caption;
  bool Complex = false;
  int32_t Length = 0;
  bool ConditionCheck = false;
  TPrecision Precision = prSingle;
  int64_t ValueBytes = 0;  ///< bytes of the values that follow (with an old stream's padding)
};

[[noreturn]] void VecWrongFormat() { throw EKalvoInvalidArgument(kWrongFormat); }

/// Reads and checks a vector header and its caption. Raises when the header or the caption is
/// short, the version asks for a mark that is missing, a field is out of its range, or the stream
/// does not hold the values the header announces. Leaves the stream after the caption.
TVecHeader ReadVecHeader(TStream& Stream) {
  float f[kVecHeaderFloats];
  if (!ReadFully(Stream, f, sizeof f)) RaiseKalvoError(kVecReadError);
  int32_t v[kVecHeaderFloats] = {};
  bool ok[kVecHeaderFloats];
  for (int i = 0; i < kVecHeaderFloats; ++i) ok[i] = FieldValue(f[i], v[i]);
  TVecHeader h;
  if (!ok[5]) VecWrongFormat();
  h.Version = v[5];
  h.Marked = h.Version > kLastUnmarkedVersion;
  if (h.Marked) {
    if (!ok[8] || v[8] != TKalvo::StreamMark || !ok[7]) VecWrongFormat();
    h.Tag = v[7];
    if (!TryReadString(Stream, h.Caption)) RaiseKalvoError(kVecReadError);
  }
  if (!ok[0] || !ok[1] || !ok[3] || !ok[4] || v[1] < 0 || !ValidPrecision(v[4])) VecWrongFormat();
  h.Complex = v[0] != 0;
  h.Length = v[1];
  h.ConditionCheck = v[3] != 0;
  h.Precision = static_cast<TPrecision>(v[4]);
  if (h.Length > 0) {
    // Old streams: two more floats, or one more complex element.
    const int64_t elements = int64_t{h.Length} + (h.Version <= kLastPaddedVersion ? (h.Complex ? 1 : 2) : 0);
    h.ValueBytes = elements * PrecisionBytes(h.Precision, h.Complex);
  }
  if (h.ValueBytes > Remaining(Stream)) RaiseKalvoError(kVecReadError);
  return h;
}

/// A matrix header and caption as read, checked but not yet applied.
struct TKalHeader {
  int32_t Version = 0;
  bool Marked = false;
  int32_t Tag = 0;
  std::string Caption;
  int32_t F[kKalHeaderFloats] = {};  ///< the rounded fields
  TPrecision Precision = prSingle;
};

TKalHeader ReadKalHeader(TStream& Stream) {
  float f[kKalHeaderFloats];
  if (!ReadFully(Stream, f, sizeof f)) RaiseKalvoError(kKalReadError);
  TKalHeader h;
  bool ok[kKalHeaderFloats];
  for (int i = 0; i < kKalHeaderFloats; ++i) ok[i] = FieldValue(f[i], h.F[i]);
  if (!ok[16]) RaiseKalvoError(kWrongFormat);
  h.Version = h.F[16];
  h.Marked = h.Version > kLastUnmarkedVersion;
  if (h.Marked) {
    if (!ok[18] || h.F[18] != TKalvo::StreamMark || !ok[17]) RaiseKalvoError(kWrongFormat);
    h.Tag = h.F[17];
    if (!TryReadString(Stream, h.Caption)) RaiseKalvoError(kKalReadError);
  }
  for (int i = 0; i <= 14; ++i)
    if (!ok[i]) RaiseKalvoError(kWrongFormat);
  const int32_t rows = h.F[1], cols = h.F[2];
  const auto inRange = [](int32_t V, int32_t Last) { return V >= 0 && V <= Last; };
  if (rows < 0 || cols < 0 || !inRange(h.F[5], etBAz) || !inRange(h.F[6], btFull) || !inRange(h.F[8], cnNormInf) ||
      !ValidPrecision(h.F[9]) || !inRange(h.F[11], tfUpper))
    RaiseKalvoError(kWrongFormat);
  h.Precision = static_cast<TPrecision>(h.F[9]);
  // The element count is compared first, so that the byte count cannot overflow.
  const int64_t elements = int64_t{rows} * cols;
  const int64_t remaining = Remaining(Stream);
  if (elements > remaining || elements * PrecisionBytes(h.Precision, h.F[0] != 0) > remaining)
    RaiseKalvoError(kKalReadError);
  return h;
}

/// Refuses, before anything is written, a precision that cannot store Length values.
void CheckWritable(TPrecision Precision, int32_t Length) {
  if (!ValidPrecision(Precision)) UnknownPrecision();
  if (Precision == prDouble && Length > 0) throw EKalvoInvalidArgument("Kalvo is in single precision!");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Precisions and value converters

int32_t PrecisionBytes(TPrecision Precision, bool Complex) {
  int32_t b = 0;
  switch (Precision) {
    case prDouble: b = 8; break;
    case prSingle:
    case prInteger:
    case prCardinal: b = 4; break;
    case prSmallInt:
    case prWord: b = 2; break;
    case prShortInt:
    case prByte:
    case prMuLaw:
    case prALaw: b = 1; break;
    case prInt24: b = 3; break;
    default: return 0;
  }
  return Complex ? 2 * b : b;
}

std::string PrecisionName(TPrecision Precision) {
  static const char* const names[] = {"float, 8 bytes",          "float, 4 bytes",  "integer, 4 bytes",
                                      "unsigned integer, 4 bytes", "integer, 2 bytes", "unsigned integer, 2 bytes",
                                      "integer, 1 byte",           "unsigned integer, 1 byte",
                                      "MuLaw integer, 1 byte",     "ALaw integer, 1 byte",
                                      "integer, 3 bytes"};
  return ValidPrecision(Precision) ? names[Precision] : "Unknown";
}

void WriteValuesToStream(TStream& Stream, const TSample* Values, TPrecision Precision, bool Complex, int32_t Count,
                         TRounding Rounding) {
  if (Count <= 0) return;
  CheckWritable(Precision, Count);
  const int64_t n = FloatCount(Complex, Count);
  if (Precision == prSingle) {
    Stream.WriteBuffer(Values, n * 4);
    return;
  }
  const int bytes = PrecisionBytes(Precision, false);
  const int chunk = ChunkValues(Precision);
  alignas(64) uint8_t buffer[kChunkBytes];
  for (int64_t done = 0; done < n; done += chunk) {
    const int m = static_cast<int>(std::min<int64_t>(chunk, n - done));
    Encode(Values + done, buffer, m, Precision, Rounding);
    Stream.WriteBuffer(buffer, int64_t{m} * bytes);
  }
}

void WriteValuesToBuffer(void* Buffer, const TSample* Values, TPrecision Precision, bool Complex, int32_t Count,
                         TRounding Rounding) {
  if (Count <= 0) return;
  CheckWritable(Precision, Count);
  const int64_t n = FloatCount(Complex, Count);
  const int bytes = PrecisionBytes(Precision, false);
  auto* dst = static_cast<uint8_t*>(Buffer);
  constexpr int64_t kPart = 1 << 20;  // the primitives count in 32-bit integers
  for (int64_t done = 0; done < n; done += kPart)
    Encode(Values + done, dst + done * bytes, static_cast<int>(std::min(kPart, n - done)), Precision, Rounding);
}

void ReadValuesFromStream(TStream& Stream, TSample* Values, TPrecision Precision, bool Complex, int32_t Count) {
  if (Count <= 0) return;
  const int64_t n = FloatCount(Complex, Count);
  const int64_t got = ReadStored(Stream, Values, Precision, n);
  std::fill(Values + got, Values + n, 0.0f);
}

void ReadValuesFromBuffer(const void* Buffer, TSample* Values, TPrecision Precision, bool Complex, int32_t Count) {
  if (Count <= 0) return;
  if (!ValidPrecision(Precision)) UnknownPrecision();
  const int64_t n = FloatCount(Complex, Count);
  const int bytes = PrecisionBytes(Precision, false);
  const auto* src = static_cast<const uint8_t*>(Buffer);
  constexpr int64_t kPart = 1 << 20;
  for (int64_t done = 0; done < n; done += kPart)
    Decode(src + done * bytes, Values + done, static_cast<int>(std::min(kPart, n - done)), Precision);
}

void StreamWriteString(TStream& Stream, const std::string& S) {
  const auto n = static_cast<int32_t>(std::min<size_t>(S.size(), INT32_MAX));
  Stream.WriteBuffer(&n, 4);
  Stream.WriteBuffer(S.data(), n);
}

std::string StreamReadString(TStream& Stream) {
  std::string s;
  if (!TryReadString(Stream, s)) throw EReadError("Stream read error");
  return s;
}

bool ReadSingles(TStream& Stream, int32_t Count, TSingleArray& A) {
  A.clear();
  if (Count < 0 || int64_t{Count} * 4 > Remaining(Stream)) return false;
  A.resize(static_cast<size_t>(Count));
  const int64_t got = Stream.Read(A.data(), int64_t{Count} * 4);
  return got == int64_t{Count} * 4;
}

bool WriteSingles(TStream& Stream, const TSingleArray& A) {
  const auto bytes = static_cast<int64_t>(A.size()) * 4;
  return Stream.Write(A.data(), bytes) == bytes;
}

// ---------------------------------------------------------------------------------------------
// TKalvo

void TKalvo::SaveToStream(TStream& Stream) const {
  CheckWritable(FStorePrecision, FLength);
  WriteHeader(Stream, FStorePrecision, FStoreRounding);
  WriteValues(Stream, FStorePrecision, FStoreRounding);
}

void TKalvo::LoadFromStream(TStream& Stream) {
  const TPrecision precision = ReadHeader(Stream);
  ReadValues(Stream, precision);
}

void TKalvo::SaveToFile(const std::string& FileName, bool Append) const {
  // Checked before the file is opened, so that an existing file is not truncated for nothing.
  CheckWritable(FStorePrecision, FLength);
  if (Append) {
    TFileStream file(FileName, fmOpenWrite);
    file.Seek(0, soEnd);
    SaveToStream(file);
  } else {
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
  }
}

void TKalvo::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TKalvo::WriteHeader(TStream& Stream, TPrecision Precision, TRounding Rounding) const {
  const float f[kVecHeaderFloats] = {FComplex ? 1.0f : 0.0f,
                                     static_cast<float>(FLength),
                                     0,
                                     FConditionCheck ? 1.0f : 0.0f,
                                     static_cast<float>(Precision),
                                     static_cast<float>(StreamVersion),
                                     static_cast<float>(kHeaderConstant),
                                     static_cast<float>(FTag),
                                     static_cast<float>(StreamMark),
                                     0,
                                     0};
  Stream.WriteBuffer(f, sizeof f);
  StreamWriteString(Stream, FCaption);
  WriteHeaderExt(Stream);
}

TPrecision TKalvo::ReadHeader(TStream& Stream) {
  const TVecHeader h = ReadVecHeader(Stream);
  // A view can take values of its own size only: refused before anything changes.
  if (FIsSubRange && (h.Complex != FComplex || h.Length != FLength)) RaiseKalvoError("TVec.IsSubRange = True!");
  if (h.Marked) {
    FTag = h.Tag;
    FCaption = h.Caption;
  }
  SetComplex(h.Complex);
  SetLength(h.Length);
  FConditionCheck = h.ConditionCheck;
  FLoadVersion = h.Version;
  ReadHeaderExt(Stream);
  return h.Precision;
}

void TKalvo::WriteValues(TStream& Stream, TPrecision Precision, TRounding Rounding) const {
  if (FLength > 0) WriteValuesToStream(Stream, Values(), Precision, FComplex, FLength, Rounding);
}

void TKalvo::ReadValues(TStream& Stream, TPrecision Precision) {
  FLoadVersion = StreamVersion;
  if (FLength <= 0) return;
  const char* message = dynamic_cast<const TKal*>(this) ? kKalReadError : kVecReadError;
  ReadObjectValues(Stream, Values(), Precision, FloatsOf(FLength), message);
}

void TKalvo::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "DataValues", [this](TStream& S) { LoadFromStream(S); }, [this](TStream& S) { SaveToStream(S); }, true);
}

// ---------------------------------------------------------------------------------------------
// TVec

void TVec::ReadValues(TStream& Stream, TPrecision Precision) {
  const int32_t version = std::exchange(FLoadVersion, StreamVersion);
  if (FLength <= 0) return;
  ReadObjectValues(Stream, Values(), Precision, FloatsOf(FLength), kVecReadError);
  if (version <= kLastPaddedVersion) {
    float padding[2];
    ReadObjectValues(Stream, padding, Precision, 2, kVecReadError);
  }
}

// ---------------------------------------------------------------------------------------------
// TKal

void TKal::WriteHeader(TStream& Stream, TPrecision Precision, TRounding Rounding) const {
  const auto b = [](bool V) { return V ? 1.0f : 0.0f; };
  const auto n = [](int32_t V) { return static_cast<float>(V); };
  const float f[kKalHeaderFloats] = {b(FComplex),
                                     n(FRows),
                                     n(FCols),
                                     b(FRows == FCols),
                                     b(FAutoKalType),
                                     n(FEigGenType),
                                     n(FBalance),
                                     b(FConditionCheck),
                                     n(FConditionNumber),
                                     n(Precision),
                                     b(FRefineSolution),
                                     n(FTriangleForm),
                                     b(FTriangleUnit),
                                     n(FSuperDiag),
                                     n(FSubDiag),
                                     n(kHeaderConstant),
                                     n(StreamVersion),
                                     n(FTag),
                                     n(StreamMark)};  // seven reserved zeros follow
  Stream.WriteBuffer(f, sizeof f);
  StreamWriteString(Stream, FCaption);
}

TPrecision TKal::ReadHeader(TStream& Stream) {
  const TKalHeader h = ReadKalHeader(Stream);
  const int32_t* f = h.F;
  if (FIsSubRange && (f[1] != FRows || f[2] != FCols || (f[0] != 0) != FComplex)) RaiseKalvoError("IsSubRange = True!");
  // Sized first: it is the only step that can fail (a view, memory), and then nothing else changed.
  Size(f[1], f[2], f[0] != 0, false);
  if (h.Marked) {
    FTag = h.Tag;
    FCaption = h.Caption;
  }
  // The square flag (field 3) follows from Rows and Cols, which Size has set.
  SetAutoKalType(f[4] != 0);
  SetEigGenType(static_cast<TEigGenType>(f[5]));
  SetBalance(static_cast<TBalanceType>(f[6]));
  SetConditionCheck(f[7] != 0);
  SetConditionNumber(static_cast<TConditionNumber>(f[8]));
  SetRefineSolution(f[10] != 0);
  SetTriangleForm(static_cast<TTriangleForm>(f[11]));
  SetTriangleUnit(f[12] != 0);
  SetSuperDiag(f[13]);
  SetSubDiag(f[14]);
  FLoadVersion = h.Version;
  return h.Precision;
}

// ---------------------------------------------------------------------------------------------
// TVecList

TVecList::~TVecList() { Clear(); }

void TVecList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

TVec* TVecList::Items(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Vec;
}

int32_t TVecList::Add() {
  auto vec = std::make_unique<TVec>();
  vec->SetOwned(true);
  FItems.push_back({vec.get(), true});
  vec.release();
  return Count() - 1;
}

int32_t TVecList::Add(TVec* Src, bool Owned) {
  if (!Src) RaiseKalvoError("TVecList.Add: Src = nil");
  if (Owned && Src->Owned()) RaiseKalvoError("TVecList.Add: Src.Owned already true!");
  FItems.push_back({Src, Owned});
  // A vector owned elsewhere keeps its flag, so that no second list can take it as owned.
  if (Owned) Src->SetOwned(true);
  return Count() - 1;
}

void TVecList::Delete(int32_t Index) {
  CheckIndex(Index);
  const TEntry entry = FItems[static_cast<size_t>(Index)];
  // A vector whose Owned flag was cleared has been taken out of the list's care.
  if (entry.Owns && entry.Vec->Owned()) delete entry.Vec;
  FItems.erase(FItems.begin() + Index);
}

void TVecList::Clear() {
  for (int32_t i = Count() - 1; i >= 0; --i) Delete(i);
  FItems.clear();
}

void TVecList::SetCount(int32_t Value) {
  if (Value < 0) throw EListError("List count out of bounds (" + IntToStr(Value) + ")");
  while (Count() < Value) Add();
  while (Count() > Value) Delete(Count() - 1);
}

void TVecList::Assign(const TVecList& List) {
  if (&List == this) return;
  SetCount(List.Count());
  for (int32_t i = 0; i < Count(); ++i) {
    TVec* dst = Items(i);
    TVec* src = List.Items(i);
    if (dst != src) dst->Assign(src);
  }
}

void TVecList::SaveToStream(TStream& Stream) const {
  const int32_t n = Count();
  Stream.WriteBuffer(&n, 4);
  for (const TEntry& e : FItems) e.Vec->SaveToStream(Stream);
}

void TVecList::LoadFromStream(TStream& Stream) {
  int32_t n = 0;
  Stream.ReadBuffer(&n, 4);
  if (n < 0) RaiseKalvoError(kVecReadError);
  // Every vector's header is checked (and its values passed over) before any vector changes.
  const int64_t start = Stream.Position();
  for (int32_t i = 0; i < n; ++i) Stream.Seek(ReadVecHeader(Stream).ValueBytes, soCurrent);
  Stream.Seek(start, soBeginning);
  for (int32_t i = 0; i < n; ++i) {
    if (i >= Count()) Add();
    Items(i)->LoadFromStream(Stream);
  }
  while (Count() > n) Delete(Count() - 1);
}

}  // namespace kalvo
