// Base exception, the common exception classes of the run-time library, locale settings and
// small string helpers.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kalvo {

/// Root of every exception the system raises; carries only its message.
class Exception : public std::exception {
public:
  explicit Exception(std::string msg) : FMessage(std::move(msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  /// Replaces the text (a handler that adds context before raising again).
  void SetMessage(const std::string& v) { FMessage = v; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

/// Integer division or remainder by zero.
class EDivByZero : public Exception { using Exception::Exception; };

/// Failed conversion of text to a number, or of one object into another (Assign).
class EConvertError : public Exception { using Exception::Exception; };
/// A memory request could not be served.
class EOutOfMemory : public Exception {
public:
  using Exception::Exception;
  EOutOfMemory() : Exception("Out of memory") {}
};
/// An object was freed while still in use, or a pointer did not address a live object.
class EInvalidPointer : public Exception {
public:
  using Exception::Exception;
  EInvalidPointer() : Exception("Invalid pointer operation") {}
};
/// Index outside a list or collection; also refused list operations.
class EListError : public Exception { using Exception::Exception; };
/// Refused component operations (invalid or duplicate names).
class EComponentError : public Exception { using Exception::Exception; };

/// Errors of streams.
class EStreamError : public Exception { using Exception::Exception; };
/// A file could not be created.
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
/// A file could not be opened.
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
/// Errors of the component stream reader and writer.
class EFilerError : public EStreamError { using EStreamError::EStreamError; };
/// Short reads and damaged streams (also of the component stream reader).
class EReadError : public EFilerError { using EFilerError::EFilerError; };
/// Short writes and values the component stream cannot hold.
class EWriteError : public EFilerError { using EFilerError::EFilerError; };
/// A class name that is not registered ("Class X not found"); a damaged stream is a read error.
class EClassNotFound : public EReadError { using EReadError::EReadError; };

/// Number formatting settings of the process, read from the user's locale at start-up.
/// Nothing changes them while computations run.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};
/// The process-wide settings (initialised from LC_NUMERIC / LC_ALL / LANG of the environment).
extern TFormatSettings FormatSettings;

/// printf-style formatting into a std::string.
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

std::string IntToStr(int64_t Value);
/// Decimal integer with optional sign and surrounding blanks; raises EConvertError
/// "'S' is not a valid integer value".
int32_t StrToInt(const std::string& S);
bool TryStrToInt(const std::string& S, int32_t& Value);
int32_t StrToIntDef(const std::string& S, int32_t Default);

std::string UpperCase(std::string S);  ///< ASCII letters only
std::string LowerCase(std::string S);  ///< ASCII letters only
std::string Trim(const std::string& S);  ///< removes leading and trailing characters <= ' '
/// Case-insensitive ASCII comparison: < 0, 0 or > 0.
int CompareText(const std::string& A, const std::string& B);
inline bool SameText(const std::string& A, const std::string& B) { return CompareText(A, B) == 0; }
/// Letters, digits and '_', not starting with a digit, not empty.
bool IsValidIdent(const std::string& S);

bool FileExists(const std::string& FileName);

/// Whether the kernel's huge-page defragmentation setting (the text of
/// /sys/kernel/mm/transparent_hugepage/defrag, the choice in brackets) lets a block advised for
/// huge pages fault without stalling: only "defer" and "never" do. Under "always", "madvise" and
/// "defer+madvise" the first write to an advised block compacts memory synchronously when no huge
/// page is free, which on a loaded machine stalls for seconds.
bool HugePageAdviceWithoutStall(const std::string& DefragSetting);

/// HugePageAdviceWithoutStall for this machine's setting, read once (false when unreadable).
bool HugePageAdviceAllowed();

/// Free blocks of 2^Order pages the kernel holds, all zones together, from the text of
/// /proc/buddyinfo (per zone: "Node 0, zone Normal" and the free blocks of order 0, 1, ...); a
/// larger free block counts as the blocks of Order it holds.
int64_t FreeBlocksOfOrder(const std::string& BuddyInfo, int Order);

/// Bytes of a transparent huge page on this machine (hpage_pmd_size, read once), 0 where there are
/// none.
int64_t HugePageSize();

/// Whether Bytes of huge pages can be asked for now without stalling: where the defrag setting
/// allows it (HugePageAdviceAllowed), or where the kernel holds free huge pages for twice the
/// block, so that its faults take free ones and none waits for compaction.
bool HugePageAdviceFits(int64_t Bytes);

/// Asks the kernel to back a block of 4 MiB or more with huge pages, where that cannot stall (see
/// HugePageAdviceFits): its first writes then take a few hundred page faults fewer per megabyte.
void AdviseLargeBlock(void* Block, int64_t Size);

/// A block of Size bytes, freed with std::free, nullptr when memory runs out. From From bytes (and
/// at least one huge page) on, where huge pages fit (HugePageAdviceFits), it starts on a huge-page
/// boundary and spans whole huge pages (Size is rounded up to them), advised for huge pages: every
/// part of it then faults once per huge page. A block from malloc starts a few bytes into a page,
/// so the partial huge pages at its ends fault per 4 KiB: about 500 faults more for a 100 MB block,
/// each costly on a virtual machine. Otherwise the block comes from malloc.
void* AllocateLargeBlock(int64_t& Size, int64_t From = int64_t{4} << 20);

}  // namespace kalvo
