// Rounding and conversions against NumPy references (rint, trunc, clip) and the G.711 codecs
// against the reference codec of Python's audio operations module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/prims/Convert.h"
#include "tests/platform/PrimsTestUtil.h"

namespace kalvo::prims::test {
namespace {

// Checks the conversion primitives against two kinds of expectation. Stored cases, fetched by name
// through Ref, supply inputs and outputs that must be matched exactly: at zero ulps for floats, by
// equality for integers and codes. Short hand-written arrays then pin down NaN, infinities, signed
// zeros, saturation and byte order. For the scaled integer conversions the case name is built from
// function, rounding mode and scale factor, so its spelling has to agree with the stored data.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PrimsConvert, RoundingToWholeNumbersMatchesReferences) {
  const struct {
    const char* Name;
    void (*Fn)(const float*, float*, int);
  } ops[] = {{"Round_32f", Round_32f}, {"Trunc_32f", Trunc_32f}, {"Ceil_32f", Ceil_32f}, {"Floor_32f", Floor_32f}};
  for (const auto& op : ops) {
    const Case& c = Ref(op.Name);
    auto x = c.at("a").Floats();
    Guarded<float> dst(x.size(), kGuard);
    op.Fn(x.data(), dst.data(), static_cast<int>(x.size()));
    ExpectUlps(dst.values(), c.at("out").Floats(), 0, op.Name);
    EXPECT_TRUE(dst.GuardsIntact());
    // This call comes second because it overwrites x, which the out-of-place call still needs as
    // input.
    op.Fn(x.data(), x.data(), static_cast<int>(x.size()));  // in place
    ExpectUlps(x, c.at("out").Floats(), 0, std::string(op.Name) + " in place");
  }
  // Slots 0, 1, 2 and 4 must come out alike from the four functions, so one loop checks them. Slot
  // 3 is where the functions differ: -0.3 rounds to -0 but has the floor -1.
  const float special[] = {kNaN, kInf, -kInf, -0.3f, -0.0f};
  float r[5], t[5], ce[5], f[5];
  Round_32f(special, r, 5);
  Trunc_32f(special, t, 5);
  Ceil_32f(special, ce, 5);
  Floor_32f(special, f, 5);
  for (const float* out : {r, t, ce, f}) {
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[1], kInf);
    EXPECT_EQ(out[2], -kInf);
    EXPECT_TRUE(std::signbit(out[4]));  // -0 stays -0
  }
  // Comparing with 0 accepts either zero, so the sign bit is tested as well.
  EXPECT_TRUE(std::signbit(r[3]) && r[3] == 0);  // -0.3 rounds to -0
  EXPECT_EQ(f[3], -1.0f);
}

// Runs one float-to-integer conversion over three scale factors and both rounding modes. The tag
// completes the case name: "16s" with scale 3 and rounding to nearest looks up "Convert_32f16s_Sfs
// near 3". Int must be the destination type of fn, since it also sizes the output buffer.
template <class Int>
void CheckToInt(const char* tag, void (*fn)(const float*, Int*, int, RoundMode, int)) {
  for (int sf : {0, 3, -2})
    for (RoundMode mode : {RoundToNearest, RoundTowardZero}) {
      const std::string name = std::string("Convert_32f") + tag + "_Sfs " + (mode == RoundToNearest ? "near " : "zero ") +
                               std::to_string(sf);
      const Case& c = Ref(name);
      const auto a = c.at("a").Floats();
      // Expected values are read as 64-bit integers and results widened to match, so signed and
      // unsigned types share one comparison and 8-bit values print as numbers when a check fails.
      const auto want = c.at("out").As<int64_t>();
      // The extra last element keeps its 77 unless the conversion writes past the requested
      // length.
      std::vector<Int> got(a.size() + 1, Int(77));
      fn(a.data(), got.data(), static_cast<int>(a.size()), mode, sf);
      for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(int64_t(got[i]), want[i]) << name << " [" << i << "] of " << a[i];
      EXPECT_EQ(got.back(), Int(77)) << name;
    }
  // Starting from 5 shows that the zero expected for NaN was really written.
  Int nan = 5;
  fn(&kNaN, &nan, 1, RoundToNearest, 0);
  EXPECT_EQ(nan, Int(0)) << tag;
}

// Saturation at both ends, halves to even, the scale factor as a power of two.
TEST(PrimsConvert, SinglesToIntegersRoundScaleAndSaturate) {
  CheckToInt<int32_t>("32s", Convert_32f32s_Sfs);
  CheckToInt<int16_t>("16s", Convert_32f16s_Sfs);
  CheckToInt<uint16_t>("16u", Convert_32f16u_Sfs);
  CheckToInt<int8_t>("8s", Convert_32f8s_Sfs);
  CheckToInt<uint8_t>("8u", Convert_32f8u_Sfs);
}

// The packed bytes are not compared directly. They are read back through Convert_24s32f, so a
// mismatch can come from either routine; the literal bytes at the end test the reader by itself.
TEST(PrimsConvert, Packed24BitIntegers) {
  for (int sf : {0, 8, -1})
    for (RoundMode mode : {RoundToNearest, RoundTowardZero}) {
      const std::string name =
          std::string("Convert_32s24s_Sfs ") + (mode == RoundToNearest ? "near " : "zero ") + std::to_string(sf);
      const Case& c = Ref(name);
      const auto a = c.at("a").As<int32_t>();
      const auto want = c.at("out").As<int64_t>();
      const int n = static_cast<int>(a.size());
      // Three bytes per value, plus one marker byte to reveal a write past the end.
      std::vector<uint8_t> packed(3 * a.size() + 1, 0xA5);
      Convert_32s24s_Sfs(a.data(), packed.data(), n, mode, sf);
      EXPECT_EQ(packed.back(), 0xA5);
      std::vector<float> back(a.size());
      Convert_24s32f(packed.data(), back.data(), n);
      // Exact equality is fair here because a float represents each signed 24-bit integer without
      // rounding.
      for (int i = 0; i < n; ++i) EXPECT_EQ(back[i], float(want[i])) << name << " [" << i << "] of " << a[i];
    }
  // The first triple reads as 0x800001; its top bit is the sign, so the value is 8388609 -
  // 16777216 = -8388607. The second is the largest positive value, 0x7FFFFF.
  const uint8_t bytes[] = {0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF};  // little-endian
  float v[3];
  Convert_24s32f(bytes, v, 3);
  EXPECT_EQ(v[0], -8388607.0f);
  EXPECT_EQ(v[1], 8388607.0f);
  EXPECT_EQ(v[2], -1.0f);
}

TEST(PrimsConvert, IntegersAndDoublesToSingles) {
  // 16777217 is 2^24 + 1, the first positive integer a float cannot hold. It lies halfway between
  // 16777216 and 16777218. INT32_MIN is a power of two and converts exactly.
  const int32_t i32[] = {0, -7, 16777217, INT32_MIN};
  const int16_t i16[] = {-32768, 32767};
  const uint16_t u16[] = {0, 65535};
  const int8_t i8[] = {-128, 127};
  const uint8_t u8[] = {0, 255};
  float f[4];
  Convert_32s32f(i32, f, 4);
  EXPECT_EQ(f[1], -7.0f);
  EXPECT_EQ(f[2], 16777216.0f);  // rounded to nearest even
  EXPECT_EQ(f[3], -2147483648.0f);
  Convert_16s32f(i16, f, 2);
  EXPECT_EQ(f[0], -32768.0f);
  Convert_16u32f(u16, f, 2);
  EXPECT_EQ(f[1], 65535.0f);
  Convert_8s32f(i8, f, 2);
  EXPECT_EQ(f[0], -128.0f);
  Convert_8u32f(u8, f, 2);
  EXPECT_EQ(f[1], 255.0f);

  // Both large values exceed the float range and become infinities with their signs kept; 1e-300
  // is below the smallest denormal and becomes zero.
  const double d[] = {0.1, 1e300, -1e300, 1e-300};
  Convert_64f32f(d, f, 4);
  EXPECT_EQ(f[0], 0.1f);
  EXPECT_EQ(f[1], kInf);
  EXPECT_EQ(f[2], -kInf);
  EXPECT_EQ(f[3], 0.0f);
  double back[4];
  Convert_32f64f(f, back, 4);
  // Widening adds no digits back: the result is the double equal to 0.1f, which differs from the
  // double 0.1.
  EXPECT_EQ(back[0], double(0.1f));
}

TEST(PrimsConvert, G711CodecsMatchTheReferenceCodec) {
  using Decode = void (*)(const uint8_t*, float*, int);
  using Encode = void (*)(const float*, uint8_t*, int);
  // The function pointer types are spelled out in the pairs so that both codecs can go through the
  // same loop.
  for (auto [decodeName, decode] : {std::pair<const char*, Decode>{"MuLawToLin_8u32f", MuLawToLin_8u32f},
                                    std::pair<const char*, Decode>{"ALawToLin_8u32f", ALawToLin_8u32f}}) {
    const Case& c = Ref(decodeName);
    const auto codes = c.at("code").As<uint8_t>();
    std::vector<float> lin(codes.size());
    decode(codes.data(), lin.data(), static_cast<int>(codes.size()));
    ExpectUlps(lin, c.at("out").Floats(), 0, decodeName);
  }
  for (auto [encodeName, encode] : {std::pair<const char*, Encode>{"LinToMuLaw_32f8u", LinToMuLaw_32f8u},
                                    std::pair<const char*, Encode>{"LinToALaw_32f8u", LinToALaw_32f8u}}) {
    const Case& c = Ref(encodeName);
    const auto lin = c.at("a").Floats();
    const auto want = c.at("code").As<int>();
    std::vector<uint8_t> codes(lin.size());
    encode(lin.data(), codes.data(), static_cast<int>(lin.size()));
    for (size_t i = 0; i < lin.size(); ++i) EXPECT_EQ(codes[i], want[i]) << encodeName << " of " << lin[i];
  }
  // singles beyond the 16-bit range saturate; fractions round to the nearest integer first
  const float x[] = {1e6f, -1e6f, 32767.0f, -32768.0f, 7.6f, 8.0f};
  uint8_t mu[6], al[6];
  LinToMuLaw_32f8u(x, mu, 6);
  LinToALaw_32f8u(x, al, 6);
  // Codes are compared in pairs instead of with fixed numbers: 1e6 must encode like 32767, -1e6
  // like -32768, and 7.6 like 8.
  EXPECT_EQ(mu[0], mu[2]);
  EXPECT_EQ(mu[1], mu[3]);
  EXPECT_EQ(al[0], al[2]);
  EXPECT_EQ(al[1], al[3]);
  EXPECT_EQ(mu[4], mu[5]);
  EXPECT_EQ(al[4], al[5]);
}

}  // namespace
}  // namespace kalvo::prims::test
