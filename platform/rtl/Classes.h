// Streams of the runtime: the abstract stream, memory, string and file streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Objects.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

/// Abstract byte stream: reads and writes return the number of bytes moved.
class TStream : public TObject {
  KALVO_CLASS(TStream, TObject)

  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  /// New position; positions below 0 become 0.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t v) { Seek(v, soBeginning); }
  virtual int64_t Size();
  /// Changes the size (streams that cannot raise EStreamError).
  virtual void SetSize(int64_t NewSize);
  /// Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* Buffer, int64_t Count);
  /// Writes exactly Count bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, int64_t Count);
  /// Copies Count bytes from Source's position; Count 0 copies all of Source from its start.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

/// Stream over a growable block of memory.
class TMemoryStream : public TStream {
  KALVO_CLASS(TMemoryStream, TStream)

  TMemoryStream() = default;
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSize; }
  /// New bytes beyond the old size are zero; raises EOutOfMemory when memory is short.
  void SetSize(int64_t NewSize) override;
  /// Reserves room for NewCapacity bytes without changing the size.
  void SetCapacity(int64_t NewCapacity);
  int64_t Capacity() const { return FCapacity; }
  void Clear();
  const uint8_t* Memory() const { return FMemory.get(); }
  uint8_t* Memory() { return FMemory.get(); }

private:
  void Grow(int64_t Needed);
  std::unique_ptr<uint8_t[]> FMemory;
  int64_t FSize = 0;
  int64_t FCapacity = 0;
  int64_t FPosition = 0;
};

/// Memory stream whose contents are also available as text.
class TStringStream : public TMemoryStream {
  KALVO_CLASS(TStringStream, TMemoryStream)

  TStringStream() = default;
  /// Starts with AString as contents, positioned at 0.
  explicit TStringStream(const std::string& AString);
  /// The whole contents as text.
  std::string DataString();
  /// Writes S at the current position.
  void WriteString(const std::string& S) { WriteBuffer(S.data(), static_cast<int64_t>(S.size())); }
};

/// File open modes: fmCreate or one access mode, optionally with a share mode (share modes are
/// accepted for the callers' sake; files on this platform are not locked).
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

/// Stream over a file. fmCreate creates or truncates the file (EFCreateError
/// "Cannot create file "X". reason"); the open modes open an existing file (EFOpenError
/// "Cannot open file "X". reason").
class TFileStream : public TStream {
  KALVO_CLASS(TFileStream, TStream)

  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
  int FHandle = -1;
};

}  // namespace kalvo
