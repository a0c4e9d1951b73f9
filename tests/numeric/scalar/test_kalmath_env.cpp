// Start-up floating-point environment, stream routines and memory routines of KalMath.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <thread>
#include <xmmintrin.h>

#include "numeric/KalMath.h"
#include "platform/rtl/Classes.h"

namespace kalvo {
namespace {

// Bit 6 of the x87 control word is reserved and reads as 1.
constexpr uint16_t kReserved = 0x0040;
// MXCSR without its six flag bits: masks, rounding, flush-to-zero and denormals-are-zero.
constexpr unsigned kMxcsrControl = 0xFFC0;

// A static object of another unit, constructed during ordinary static initialisation: the
// start-up of KalMath has run before it.
struct TEarlyReader {
  size_t Primes = PrimeTable.size();
  uint16_t Word = GetFPUControlWord();
  unsigned Csr = _mm_getcsr();
};
const TEarlyReader Early;

TEST(KalMathEnvironment, StartUpRunsBeforeOtherUnits) {
  EXPECT_EQ(Early.Primes, 1000u);
  EXPECT_EQ(Early.Word | kReserved, FPUControlWord | kReserved);
  EXPECT_EQ(Early.Csr & kMxcsrControl, 0x1F80u);
}

TEST(KalMathEnvironment, StartUpLoadsControlWords) {
  EXPECT_EQ(GetFPUControlWord() | kReserved, FPUControlWord | kReserved);
  // All SSE exceptions masked, rounding to nearest, denormals kept.
  EXPECT_EQ(_mm_getcsr() & kMxcsrControl, 0x1F80u);

  // Threads begin with the start-up words.
  uint16_t threadWord = 0;
  unsigned threadCsr = 0;
  std::thread t([&] {
    threadWord = GetFPUControlWord();
    threadCsr = _mm_getcsr();
  });
  t.join();
  EXPECT_EQ(threadWord | kReserved, FPUControlWord | kReserved);
  EXPECT_EQ(threadCsr & kMxcsrControl, 0x1F80u);
}

TEST(KalMathEnvironment, MaskedExceptionsAndClearFlags) {
  volatile float zero = 0;
  volatile float one = 1;
  volatile long double ezero = 0;
  const uint16_t word = GetFPUControlWord();
  const unsigned csr = _mm_getcsr() & kMxcsrControl;

  EXPECT_EQ(one / zero, inf);  // SSE: no trap
  EXPECT_TRUE(std::isnan(Ln(-1)));
  volatile long double x87 = 1 / ezero;  // x87: no trap
  EXPECT_TRUE(std::isinf(x87));
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  EXPECT_TRUE(std::fetestexcept(FE_INVALID));

  ClearFPUExceptions();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_EQ(GetFPUControlWord(), word);
  EXPECT_EQ(_mm_getcsr() & kMxcsrControl, csr);
}

TEST(KalMathStreams, RawLittleEndianValuesRoundTrip) {
  TMemoryStream s;
  StreamWriteInteger(s, -2);
  StreamWriteSingle(s, 1.5f);
  StreamWriteDouble(s, -0.1);
  StreamWriteSingle(s, nan);
  ASSERT_EQ(s.Size(), 4 + 4 + 8 + 4);
  const uint8_t head[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F};
  EXPECT_EQ(std::memcmp(s.Memory(), head, sizeof head), 0);

  s.SetPosition(0);
  EXPECT_EQ(StreamReadInteger(s), -2);
  EXPECT_EQ(StreamReadSingle(s), 1.5f);
  EXPECT_EQ(StreamReadDouble(s), -0.1);
  EXPECT_TRUE(std::isnan(StreamReadSingle(s)));
}

TEST(KalMathStreams, ShortReadReportsTheBytesDelivered) {
  TMemoryStream s;
  const uint8_t two[] = {0x34, 0x12};
  s.WriteBuffer(two, 2);
  s.SetPosition(0);
  int64_t n = -1;
  EXPECT_EQ(StreamReadInteger(s, n), 0x1234);  // the bytes that came, the rest zero
  EXPECT_EQ(n, 2);
  EXPECT_EQ(StreamReadInteger(s, n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(StreamReadDouble(s), 0.0);  // no raise at the end
}

// A stream that takes no bytes, like a full disk.
class TFullStream : public TStream {
public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
};

TEST(KalMathStreams, ShortWriteRaises) {
  TFullStream s;
  EXPECT_THROW(StreamWriteInteger(s, 1), EWriteError);
  EXPECT_THROW(StreamWriteSingle(s, 1), EWriteError);
  EXPECT_THROW(StreamWriteDouble(s, 1), EWriteError);
}

TEST(KalMathMemory, AlignAddressLeavesRoomForTheHeader) {
  struct TCase {
    intptr_t Address;
    int32_t Unit;
    intptr_t Want;
  };
  const TCase cases[] = {{0, 4, 16},  {4, 4, 16},     {8, 4, 16},  {12, 4, 32},
                         {1000, 4, 1008}, {1, 1, 4}, {3, 1, 8}, {100, 0, 100},
                         {intptr_t{0x7F1234567894}, 4, intptr_t{0x7F12345678A0}}};
  for (const auto& c : cases) EXPECT_EQ(AlignAddress(c.Address, c.Unit), c.Want) << c.Address << " " << c.Unit;

  // Every 4-aligned block start, also above 4 GB: a 16-byte boundary 8 to 20 bytes in.
  for (intptr_t base : {intptr_t{0x10000}, intptr_t{0x7FFF00000000}})
    for (intptr_t a = base; a < base + 64; a += 4) {
      const intptr_t v = AlignAddress(a, 4);
      EXPECT_EQ(v % 16, 0) << a;
      EXPECT_GE(v - a, 8) << a;
      EXPECT_LE(v - a, 20) << a;
    }

  alignas(16) static float block[16];
  float* p = AlignAddress(block, 4);
  EXPECT_EQ(p, block + 4);
}

TEST(KalMathMemory, BlocksAndObjects) {
  EXPECT_EQ(AllocBlock(0), nullptr);
  EXPECT_EQ(AllocBlock(-5), nullptr);
  void* p = AllocBlock(100);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 100);
  FreeBlock(p);
  EXPECT_EQ(p, nullptr);
  FreeBlock(p);  // nothing to free

  intptr_t q = reinterpret_cast<intptr_t>(AllocBlock(64));
  ASSERT_NE(q, 0);
  FreeBlock(q);
  EXPECT_EQ(q, 0);

  // FreeAndClear clears the variable before the object's destructor runs.
  struct TProbe {
    TProbe** Var;
    bool* SawNil;
    ~TProbe() { *SawNil = (*Var == nullptr); }
  };
  bool sawNil = false;
  TProbe* obj = nullptr;
  obj = new TProbe{&obj, &sawNil};
  FreeAndClear(obj);
  EXPECT_EQ(obj, nullptr);
  EXPECT_TRUE(sawNil);
}

}  // namespace
}  // namespace kalvo
