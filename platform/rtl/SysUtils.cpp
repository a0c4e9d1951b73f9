/*
 * Supplies number and text conversions, ASCII string helpers, locale separators and large memory
 * blocks. The string helpers work byte by byte and do not consult the locale. For large blocks,
 * HugePageAdviceFits decides whether huge pages may be requested, from a cached kernel setting
 * and, if that does not allow it, from the current count of free blocks. AdviseLargeBlock and
 * AllocateLargeBlock both ask it before calling madvise.
 */
#include "platform/rtl/SysUtils.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kalvo {

namespace {

// The separators follow the user's locale as the environment names it, without touching the
// process's C locale (the C library's number routines keep '.' whatever the user chose).
TFormatSettings LocaleFormatSettings() {
  TFormatSettings fs;
  // An empty locale name means the one the environment selects. If it cannot be loaded, the
  // struct's defaults are returned.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (!loc) return fs;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char* thousands = nl_langinfo_l(THOUSEP, loc);
  // Multi-byte separators cannot be stored in one character: keep the defaults then.
  if (radix && std::strlen(radix) == 1) fs.DecimalSeparator = radix[0];
  if (thousands && std::strlen(thousands) == 1) fs.ThousandSeparator = thousands[0];
  else if (fs.DecimalSeparator == ',') fs.ThousandSeparator = '.';
  // The two separators must differ, or grouped numbers would be ambiguous; the thousands separator
  // is the one that gives way.
  if (fs.ThousandSeparator == fs.DecimalSeparator) fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
  // The strings from nl_langinfo_l belong to loc, so it is freed only after their characters have
  // been copied.
  freelocale(loc);
  return fs;
}

}  // namespace

TFormatSettings FormatSettings = LocaleFormatSettings();

std::string Format(const char* Fmt, ...) {
  va_list ap;
  va_start(ap, Fmt);
  va_list ap2;
  // The measuring pass uses up ap, so the writing pass needs its own copy of the arguments.
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, Fmt, ap);
  va_end(ap);
  // A formatting error gives a negative n and so an empty string.
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, Fmt, ap2);
  va_end(ap2);
  return s;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

bool TryStrToInt(const std::string& S, int32_t& Value) {
  const std::string t = Trim(S);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Stops long input before v can overflow. One more than INT32_MAX passes here because
    // "-2147483648" needs it; without the minus sign, the range check after the loop rejects it.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  // Value is written only on success, so after a false result the caller's variable is unchanged.
  Value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const std::string& S) {
  int32_t v;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(const std::string& S, int32_t Default) {
  int32_t v;
  return TryStrToInt(S, v) ? v : Default;
}

std::string UpperCase(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

std::string LowerCase(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

std::string Trim(const std::string& S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

// Letters are compared in upper case, so '_' sorts after every letter. Bytes compare as unsigned,
// and when one string is a prefix of the other the shorter comes first.
int CompareText(const std::string& A, const std::string& B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(A[i]), b = static_cast<unsigned char>(B[i]);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool IsValidIdent(const std::string& S) {
  if (S.empty()) return false;
  for (size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!(alpha || (i > 0 && digit))) return false;
  }
  return true;
}

bool FileExists(const std::string& FileName) {
  struct stat st;
  return ::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HugePageAdviceWithoutStall(const std::string& DefragSetting) {
  const size_t open = DefragSetting.find('['), close = DefragSetting.find(']', open);
  if (open == std::string::npos || close == std::string::npos) return false;
  const std::string chosen = DefragSetting.substr(open + 1, close - open - 1);
  // The choice must match as a whole word: "always [madvise] never" yields "madvise" and false.
  // Text without brackets, such as the empty text of an unreadable file, also gives false.
  return chosen == "defer" || chosen == "never";
}

bool HugePageAdviceAllowed() {
  // The static local runs the lambda once, even with several threads calling, so later changes to
  // the setting go unnoticed.
  static const bool allowed = [] {
    std::string text;
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/defrag", "r")) {
      char buffer[256];
      const size_t n = std::fread(buffer, 1, sizeof buffer, f);
      text.assign(buffer, n);
      std::fclose(f);
    }
    return HugePageAdviceWithoutStall(text);
  }();
  return allowed;
}

int64_t FreeBlocksOfOrder(const std::string& BuddyInfo, int Order) {
  int64_t blocks = 0;
  size_t at = 0;
  while (at < BuddyInfo.size()) {
    size_t end = BuddyInfo.find('\n', at);
    if (end == std::string::npos) end = BuddyInfo.size();
    const std::string line = BuddyInfo.substr(at, end - at);
    at = end + 1;
    // The counts follow the zone's name: "Node 0, zone   Normal   1331  69833 ...".
    const size_t zone = line.find("zone");
    if (zone == std::string::npos) continue;
    const char* p = line.c_str() + zone + 4;
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;  // the zone's name
    for (int order = 0;; ++order) {
      char* next = nullptr;
      const long long count = std::strtoll(p, &next, 10);
      // No number was consumed, so the line is finished. As line is a separate copy, strtoll
      // cannot run on into the next zone.
      if (next == p) break;
      p = next;
      // A block of a higher order splits into 2^(order - Order) blocks. With Order 9, 3 free
      // blocks of order 9 and 5 of order 10 count as 3 + 10 = 13. The limit of 62 keeps the shift
      // within 64 bits.
      if (order >= Order && order - Order < 62) blocks += count << (order - Order);
    }
  }
  return blocks;
}

int64_t HugePageSize() {
  static const int64_t size = [] {
    long huge = 0;
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
      if (std::fscanf(f, "%ld", &huge) != 1) huge = 0;
      std::fclose(f);
    }
    const long page = sysconf(_SC_PAGESIZE);
    // A power-of-two multiple of the page size, or none.
    return page > 0 && huge > page && huge % page == 0 && ((huge / page) & (huge / page - 1)) == 0 ? int64_t{huge} : 0;
  }();
  return size;
}

bool HugePageAdviceFits(int64_t Bytes) {
  if (HugePageAdviceAllowed()) return true;
  const int64_t huge = HugePageSize();
  if (huge == 0) return false;
  // Finds the order whose block equals one huge page: 4 KiB pages and 2 MiB huge pages give 9.
  int order = 0;
  while ((static_cast<int64_t>(sysconf(_SC_PAGESIZE)) << order) < huge) ++order;
  std::string text;
  if (FILE* f = std::fopen("/proc/buddyinfo", "r")) {
    char buffer[1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  // Rounds up to whole huge pages: 5 MiB with 2 MiB pages needs 3, so at least 6 must be free. If
  // buddyinfo cannot be read, the count is 0 and any positive size is refused.
  const int64_t needed = (Bytes + huge - 1) / huge;
  return FreeBlocksOfOrder(text, order) >= 2 * needed;
}

void AdviseLargeBlock(void* Block, int64_t Size) {
  constexpr int64_t kLargeBlock = int64_t{4} << 20;
  if (!Block || Size < kLargeBlock || !HugePageAdviceFits(Size)) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start. Rounding start up and end down keeps the advice inside the
  // block, away from neighbouring memory on shared pages.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(Block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(Block) + static_cast<uintptr_t>(Size)) & ~(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void* AllocateLargeBlock(int64_t& Size, int64_t From) {
  if (Size <= 0) return nullptr;
  const int64_t huge = HugePageSize();
  // Below the threshold, or where huge pages do not fit, malloc serves the request and Size keeps
  // its value.
  if (huge == 0 || Size < std::max(From, huge) || !HugePageAdviceFits(Size))
    return std::malloc(static_cast<size_t>(Size));
  // aligned_alloc is given a multiple of its alignment: 5 MiB becomes 6 MiB with 2 MiB pages. Size
  // reports the larger figure only once the allocation has succeeded.
  const int64_t whole = (Size + huge - 1) / huge * huge;
  void* block = std::aligned_alloc(static_cast<size_t>(huge), static_cast<size_t>(whole));
  if (!block) return nullptr;
  madvise(block, static_cast<size_t>(whole), MADV_HUGEPAGE);
  Size = whole;
  return block;
}

}  // namespace kalvo
