#include "platform/fft/FftDescriptor.h"

#include <fftw3.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/rtl/Notices.h"

namespace kalvo {

namespace {

// FFTW's planner (and plan destruction) is not thread-safe; only the execute functions are.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}
bool GThreadsReady = false;  // fftwf_init_threads done; under PlannerLock

// Sets up FFTW's threads before anything else reaches its planner. Wisdom is signed with the
// planner's solvers in the order they were registered, so every process must register the
// threaded ones at the same point: first. The planner lock must be held.
void EnsureThreads() {
  if (!GThreadsReady) GThreadsReady = fftwf_init_threads() != 0;
}
// A program that plans through FFTW itself, before any descriptor exists, would set the planner up
// without the threaded solvers and sign its wisdom otherwise; so the threads are set up as the
// program loads, ahead of main.
const bool GThreadsAtLoad = [] {
  std::lock_guard<std::mutex> guard(PlannerLock());
  EnsureThreads();
  return GThreadsReady;
}();
std::atomic<uint64_t> GPlanCount{0};
std::atomic<int32_t> GDefaultThreads{1};
// Shorter transforms run on one thread whatever the default: measured, FFTW's threads pay from
// about 2^18 points on and slow transforms below 2^16 down.
constexpr int32_t kThreadedLength = 1 << 18;

// Wisdom (plans FFTW has measured) is read from its file before the first plan is made and
// written back when measuring adds to it. Under PlannerLock, except the counters.
std::string GWisdomPath;
bool GWisdomPathSet = false;
bool GWisdomLoaded = false;
std::atomic<uint32_t> GWisdomGeneration{0};  // grows whenever measuring adds wisdom
std::atomic<uint64_t> GMeasuredPlanCount{0};
// A wisdom file larger than this is not FFTW's (a few kilobytes per measured length).
constexpr std::uintmax_t KMaxWisdomBytes = 16u << 20;

constexpr std::align_val_t KAlign{64};

// Float block aligned for SIMD; the plans made on such blocks are the "aligned" plans.
class TAlignedFloats {
public:
  TAlignedFloats() = default;
  TAlignedFloats(const TAlignedFloats&) = delete;
  TAlignedFloats& operator=(const TAlignedFloats&) = delete;
  ~TAlignedFloats() { Release(); }
  bool Allocate(size_t Count) {
    Release();
    FData = static_cast<float*>(::operator new(Count * sizeof(float), KAlign, std::nothrow));
    return FData != nullptr;
  }
  void Release() {
    if (FData) ::operator delete(FData, KAlign);
    FData = nullptr;
  }
  float* Data() const { return FData; }
  fftwf_complex* Cplx() const { return reinterpret_cast<fftwf_complex*>(FData); }

private:
  float* FData = nullptr;
};

fftwf_complex* AsCplx(float* p) { return reinterpret_cast<fftwf_complex*>(p); }
fftwf_complex* AsCplx(const float* p) { return reinterpret_cast<fftwf_complex*>(const_cast<float*>(p)); }

void DestroyPlan(fftwf_plan& Plan) {
  if (!Plan) return;
  std::lock_guard<std::mutex> guard(PlannerLock());
  fftwf_destroy_plan(Plan);
  Plan = nullptr;
}

// Scales Count floats in place; a scale of 1 costs nothing.
void Scale(float* p, size_t Count, float Factor) {
  if (Factor == 1.0f) return;
  for (size_t i = 0; i < Count; i++) p[i] *= Factor;
}

bool Aligned(const float* p) { return fftwf_alignment_of(const_cast<float*>(p)) == 0; }

bool Overlap(const float* a, size_t ACount, const float* b, size_t BCount) {
  auto a0 = reinterpret_cast<uintptr_t>(a), b0 = reinterpret_cast<uintptr_t>(b);
  return a0 < b0 + BCount * sizeof(float) && b0 < a0 + ACount * sizeof(float);
}

// Marks a descriptor or cosine state busy for the duration of one computation, so that two threads
// never share its scratch block or its lazily made plans.
class TBusyGuard {
public:
  explicit TBusyGuard(std::atomic<bool>& Flag) : FFlag(Flag) {
    bool expected = false;
    FOwned = FFlag.compare_exchange_strong(expected, true, std::memory_order_acquire);
  }
  ~TBusyGuard() {
    if (FOwned) FFlag.store(false, std::memory_order_release);
  }
  bool Owned() const { return FOwned; }

private:
  std::atomic<bool>& FFlag;
  bool FOwned;
};

}  // namespace

enum TDirection { dirForward = 0, dirBackward = 1 };

struct TFftDescriptor {
  TFftDomain Domain = fdComplex;
  int32_t Length = 0;
  TFftPlacement Placement = fpInPlace;
  TFftPackedFormat Format = fpfCCS;
  TFftOrdering Ordering = foOrdered;
  float ForwardScale = 1.0f;
  float BackwardScale = 1.0f;
  int32_t Threads = 1;
  bool Committed = false;
  // [direction][0: for arrays FFTW sees as aligned, 1: for any alignment (made on first need)]
  fftwf_plan Plans[2][2] = {};
  // Quick plans (no wisdom yet) and the wisdom generation they were made under: a later
  // generation may hold a measured plan for them.
  bool Quick[2][2] = {};
  uint32_t Generation[2][2] = {};
  // Half spectrum in CCS layout: the packed formats and out-of-place backward real transforms go
  // through it (FFTW's complex-to-real transform destroys its input).
  TAlignedFloats Scratch;
  std::atomic<bool> Busy{false};

  size_t N() const { return static_cast<size_t>(Length); }
  // Floats of a CCS half spectrum, also the size of an in-place real CCS array.
  size_t CCSFloats() const { return 2 * (N() / 2 + 1); }
  bool RealCCSInPlace() const { return Domain == fdReal && Format == fpfCCS && Placement == fpInPlace; }
  bool RealCCSOutOfPlace() const { return Domain == fdReal && Format == fpfCCS && Placement == fpNotInPlace; }
};

namespace {

// What FFTW plans for one transform of a descriptor: the same key gives the same plan, and the
// wisdom of a measured key serves every descriptor with it.
struct TPlanKey {
  TFftDomain Domain;
  int32_t Length;
  bool InPlace;
  bool RealCCSInPlace;
  int32_t Threads;
  TDirection Dir;
  bool AnyAlignment;
  bool operator==(const TPlanKey&) const = default;
};

TPlanKey KeyOf(const TFftDescriptor& d, TDirection Dir, bool AnyAlignment) {
  return {d.Domain, d.Length, d.Placement == fpInPlace, d.RealCCSInPlace(), d.Threads, Dir, AnyAlignment};
}

// Keys planned quickly since the last measuring, oldest first; bounded, as a program uses few lengths.
std::vector<TPlanKey> GPending;
constexpr size_t KMaxPending = 64;

// Makes one plan on blocks of our own, so that even a measuring plan never touches the caller's
// arrays. The planner lock must be held.
fftwf_plan PlanWith(const TPlanKey& k, unsigned Rigour) {
  const int n = k.Length;
  const size_t count = static_cast<size_t>(n);
  const unsigned flags = Rigour | (k.AnyAlignment ? FFTW_UNALIGNED : 0u);
  const size_t floats = k.Domain == fdComplex ? 2 * count : 2 * (count / 2 + 1);
  TAlignedFloats a, b;
  if (!a.Allocate(floats) || !b.Allocate(floats)) return nullptr;
  EnsureThreads();
  if (GThreadsReady) fftwf_plan_with_nthreads(k.Threads);
  fftwf_plan plan = nullptr;
  if (k.Domain == fdComplex) {
    const int sign = k.Dir == dirForward ? FFTW_FORWARD : FFTW_BACKWARD;
    plan = fftwf_plan_dft_1d(n, a.Cplx(), k.InPlace ? a.Cplx() : b.Cplx(), sign, flags);
  } else if (k.Dir == dirForward) {
    // In-place CCS works on the caller's array alone; every other case writes a separate array
    // (the caller's output, or the scratch block for the packed formats).
    plan = fftwf_plan_dft_r2c_1d(n, a.Data(), k.RealCCSInPlace ? a.Cplx() : b.Cplx(), flags);
  } else {
    // Backward real: in-place CCS on the caller's array, else from the scratch block.
    plan = k.RealCCSInPlace ? fftwf_plan_dft_c2r_1d(n, a.Cplx(), a.Data(), flags)
                            : fftwf_plan_dft_c2r_1d(n, b.Cplx(), a.Data(), flags);
  }
  if (plan) GPlanCount++;
  return plan;
}

std::string DefaultWisdomPath() {
  std::filesystem::path dir;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  // One file per machine and library version: wisdom measured elsewhere is no wisdom here.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
  std::string name = std::string("fftw-wisdom-") + host + "-" + fftwf_version;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') c = '_';
  return (dir / "kalvo" / (name + ".txt")).string();
}

// Reads the wisdom file once, before the first plan. A file FFTW does not accept (damaged, cut,
// of another version or precision) leaves no wisdom at all and says so in one notice. The planner
// lock must be held.
void LoadWisdomOnce() {
  if (GWisdomLoaded) return;
  GWisdomLoaded = true;
  EnsureThreads();
  if (!GWisdomPathSet) {
    GWisdomPath = DefaultWisdomPath();
    GWisdomPathSet = true;
  }
  std::error_code ec;
  if (GWisdomPath.empty() || !std::filesystem::is_regular_file(GWisdomPath, ec)) return;
  const std::uintmax_t size = std::filesystem::file_size(GWisdomPath, ec);
  std::string text;
  if (!ec && size <= KMaxWisdomBytes) {
    std::ifstream f(GWisdomPath, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  if (text.empty() || text.find('\0') != std::string::npos || !fftwf_import_wisdom_from_string(text.c_str())) {
    fftwf_forget_wisdom();
    PostNotice("FFT wisdom file " + GWisdomPath + " is damaged or from another FFT library; it is ignored.");
  }
}

// Writes all wisdom to the file through a temporary file and a rename, so that a reader never
// sees half a file. Failures cost only the speed-up and are told in one notice.
void SaveWisdom() {
  if (GWisdomPath.empty()) return;
  char* text = fftwf_export_wisdom_to_string();
  if (!text) return;
  const std::string body(text);
  std::free(text);
  const std::filesystem::path path(GWisdomPath);
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  bool ok = false;
  if (FILE* f = std::fopen(temp.c_str(), "wb")) {
    ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(temp, ec);
    PostNotice("FFT wisdom file " + GWisdomPath + " could not be written.");
  }
}

// The measured plan where wisdom holds one, else the quick plan at once (never a measurement);
// a quick plan's key is remembered for FftMeasurePendingPlans. The planner lock must be held.
fftwf_plan MakePlan(const TFftDescriptor& d, TDirection Dir, bool AnyAlignment, bool& Quick) {
  LoadWisdomOnce();
  const TPlanKey key = KeyOf(d, Dir, AnyAlignment);
  if (fftwf_plan plan = PlanWith(key, FFTW_MEASURE | FFTW_WISDOM_ONLY)) {
    GMeasuredPlanCount++;
    Quick = false;
    return plan;
  }
  Quick = true;
  fftwf_plan plan = PlanWith(key, FFTW_ESTIMATE);
  if (plan && GPending.size() < KMaxPending && std::find(GPending.begin(), GPending.end(), key) == GPending.end())
    GPending.push_back(key);
  return plan;
}

void DropPlans(TFftDescriptor& d) {
  for (auto& dir : d.Plans)
    for (auto& p : dir) DestroyPlan(p);
  d.Committed = false;
}

// The plan for arrays of this call: the aligned one when FFTW sees every caller array as aligned,
// else the any-alignment plan, made once on first need (sub-range views start anywhere).
// A quick plan gives way to a measured one once measuring has added wisdom (checked by one atomic
// load per transform).
fftwf_plan PlanFor(TFftDescriptor& d, TDirection Dir, const float* A, const float* B = nullptr) {
  const bool aligned = Aligned(A) && (B == nullptr || Aligned(B));
  const int a = aligned ? 0 : 1;
  fftwf_plan& plan = d.Plans[Dir][a];
  const uint32_t generation = GWisdomGeneration.load(std::memory_order_acquire);
  if (!plan) {
    std::lock_guard<std::mutex> guard(PlannerLock());
    plan = MakePlan(d, Dir, !aligned, d.Quick[Dir][a]);
    d.Generation[Dir][a] = generation;
  } else if (d.Quick[Dir][a] && d.Generation[Dir][a] != generation) {
    std::lock_guard<std::mutex> guard(PlannerLock());
    d.Generation[Dir][a] = generation;
    if (fftwf_plan measured = PlanWith(KeyOf(d, Dir, !aligned), FFTW_MEASURE | FFTW_WISDOM_ONLY)) {
      fftwf_destroy_plan(plan);
      plan = measured;
      d.Quick[Dir][a] = false;
      GMeasuredPlanCount++;
    }
  }
  return plan;
}

// CCS half spectrum c into pack or perm layout (see the header).
void PackSpectrum(const float* c, float* Out, size_t N, TFftPackedFormat Format, float Factor) {
  Out[0] = c[0] * Factor;
  if (Format == fpfPerm && N % 2 == 0 && N > 1) {
    Out[1] = c[N] * Factor;  // R(N/2)
    for (size_t i = 2; i < N; i++) Out[i] = c[i] * Factor;
  } else {
    for (size_t i = 1; i < N; i++) Out[i] = c[i + 1] * Factor;
  }
}

// Pack or perm layout into a CCS half spectrum c (zero imaginary parts at DC and Nyquist).
void UnpackSpectrum(const float* In, float* c, size_t N, TFftPackedFormat Format, float Factor) {
  c[0] = In[0] * Factor;
  c[1] = 0.0f;
  if (Format == fpfPerm && N % 2 == 0 && N > 1) {
    c[N] = In[1] * Factor;
    for (size_t i = 2; i < N; i++) c[i] = In[i] * Factor;
  } else {
    for (size_t i = 1; i < N; i++) c[i + 1] = In[i] * Factor;
  }
  if (N % 2 == 0) c[N + 1] = 0.0f;
}

TFftStatus CheckReady(const TFftDescriptor* d, TFftPlacement Placement) {
  if (!d) return fstNilHandle;
  if (!d->Committed) return fstNotCommitted;
  if (d->Placement != Placement) return fstPlacementMismatch;
  return fstOK;
}

// Every setter: a changed configuration needs a new commit.
template <typename F>
TFftStatus Configure(TFftDescriptor* d, F&& Apply) {
  if (!d) return fstNilHandle;
  if (d->Busy.load()) return fstBusy;
  const TFftStatus s = Apply(*d);
  if (s == fstOK && d->Committed) DropPlans(*d);
  return s;
}

}  // namespace

TFftStatus FftCreateDescriptor(TFftDescriptor*& Handle, TFftDomain Domain, int32_t Length) {
  Handle = nullptr;
  if (Domain != fdComplex && Domain != fdReal) return fstInvalidValue;
  if (Length < 1) return fstInvalidLength;
  auto* d = new (std::nothrow) TFftDescriptor;
  if (!d) return fstNoMemory;
  d->Domain = Domain;
  d->Length = Length;
  d->Threads = Length < kThreadedLength ? 1 : GDefaultThreads.load();
  Handle = d;
  return fstOK;
}

TFftStatus FftSetPlacement(TFftDescriptor* Handle, TFftPlacement Placement) {
  return Configure(Handle, [&](TFftDescriptor& d) {
    if (Placement != fpInPlace && Placement != fpNotInPlace) return fstInvalidValue;
    d.Placement = Placement;
    return fstOK;
  });
}

TFftStatus FftSetPackedFormat(TFftDescriptor* Handle, TFftPackedFormat Format) {
  return Configure(Handle, [&](TFftDescriptor& d) {
    if (Format != fpfCCS && Format != fpfPack && Format != fpfPerm) return fstInvalidValue;
    if (d.Domain == fdComplex && Format != fpfCCS) return fstInconsistentValue;
    d.Format = Format;
    return fstOK;
  });
}

TFftStatus FftSetOrdering(TFftDescriptor* Handle, TFftOrdering Ordering) {
  return Configure(Handle, [&](TFftDescriptor& d) {
    if (Ordering != foOrdered && Ordering != foBackwardScrambled) return fstInvalidValue;
    d.Ordering = Ordering;
    return fstOK;
  });
}

TFftStatus FftSetForwardScale(TFftDescriptor* Handle, float Scale) {
  return Configure(Handle, [&](TFftDescriptor& d) {
    if (!std::isfinite(Scale)) return fstInvalidValue;
    d.ForwardScale = Scale;
    return fstOK;
  });
}

TFftStatus FftSetBackwardScale(TFftDescriptor* Handle, float Scale) {
  return Configure(Handle, [&](TFftDescriptor& d) {
    if (!std::isfinite(Scale)) return fstInvalidValue;
    d.BackwardScale = Scale;
    return fstOK;
  });
}

TFftStatus FftSetThreadCount(TFftDescriptor* Handle, int32_t Threads) {
  return Configure(Handle, [&](TFftDescriptor& d) {
    if (Threads < 1) return fstInvalidValue;
    d.Threads = Threads;
    return fstOK;
  });
}

TFftStatus FftGetThreadCount(const TFftDescriptor* Handle, int32_t& Threads) {
  if (!Handle) return fstNilHandle;
  Threads = Handle->Threads;
  return fstOK;
}

TFftStatus FftCommitDescriptor(TFftDescriptor* Handle) {
  if (!Handle) return fstNilHandle;
  TFftDescriptor& d = *Handle;
  TBusyGuard busy(d.Busy);
  if (!busy.Owned()) return fstBusy;
  DropPlans(d);
  d.Scratch.Release();
  if (d.Domain == fdReal && !d.RealCCSInPlace() && !d.Scratch.Allocate(d.CCSFloats())) return fstNoMemory;
  {
    // Both directions at once: a forward and backward pair shares one commit.
    std::lock_guard<std::mutex> guard(PlannerLock());
    const uint32_t generation = GWisdomGeneration.load(std::memory_order_acquire);
    for (TDirection dir : {dirForward, dirBackward}) {
      d.Plans[dir][0] = MakePlan(d, dir, false, d.Quick[dir][0]);
      d.Generation[dir][0] = generation;
    }
  }
  if (!d.Plans[dirForward][0] || !d.Plans[dirBackward][0]) {
    DropPlans(d);
    return fstPlanFailed;
  }
  d.Committed = true;
  return fstOK;
}

TFftStatus FftComputeForward(TFftDescriptor* Handle, float* Data) {
  if (TFftStatus s = CheckReady(Handle, fpInPlace)) return s;
  if (!Data) return fstNilArray;
  TFftDescriptor& d = *Handle;
  TBusyGuard busy(d.Busy);
  if (!busy.Owned()) return fstBusy;
  fftwf_plan plan = PlanFor(d, dirForward, Data);
  if (!plan) return fstPlanFailed;
  if (d.Domain == fdComplex) {
    fftwf_execute_dft(plan, AsCplx(Data), AsCplx(Data));
    Scale(Data, 2 * d.N(), d.ForwardScale);
  } else if (d.Format == fpfCCS) {
    fftwf_execute_dft_r2c(plan, Data, AsCplx(Data));
    Scale(Data, d.CCSFloats(), d.ForwardScale);
  } else {
    fftwf_execute_dft_r2c(plan, Data, d.Scratch.Cplx());
    PackSpectrum(d.Scratch.Data(), Data, d.N(), d.Format, d.ForwardScale);
  }
  return fstOK;
}

TFftStatus FftComputeBackward(TFftDescriptor* Handle, float* Data) {
  if (TFftStatus s = CheckReady(Handle, fpInPlace)) return s;
  if (!Data) return fstNilArray;
  TFftDescriptor& d = *Handle;
  TBusyGuard busy(d.Busy);
  if (!busy.Owned()) return fstBusy;
  fftwf_plan plan = PlanFor(d, dirBackward, Data);
  if (!plan) return fstPlanFailed;
  if (d.Domain == fdComplex) {
    fftwf_execute_dft(plan, AsCplx(Data), AsCplx(Data));
    Scale(Data, 2 * d.N(), d.BackwardScale);
  } else if (d.Format == fpfCCS) {
    fftwf_execute_dft_c2r(plan, AsCplx(Data), Data);
    Scale(Data, d.N(), d.BackwardScale);
  } else {
    UnpackSpectrum(Data, d.Scratch.Data(), d.N(), d.Format, d.BackwardScale);
    fftwf_execute_dft_c2r(plan, d.Scratch.Cplx(), Data);
  }
  return fstOK;
}

TFftStatus FftComputeForward(TFftDescriptor* Handle, const float* In, float* Out) {
  if (TFftStatus s = CheckReady(Handle, fpNotInPlace)) return s;
  if (!In || !Out) return fstNilArray;
  TFftDescriptor& d = *Handle;
  const size_t inFloats = d.Domain == fdComplex ? 2 * d.N() : d.N();
  const size_t outFloats = d.Domain == fdComplex ? 2 * d.N() : d.Format == fpfCCS ? d.CCSFloats() : d.N();
  if (Overlap(In, inFloats, Out, outFloats)) return fstArraysOverlap;
  TBusyGuard busy(d.Busy);
  if (!busy.Owned()) return fstBusy;
  const bool toScratch = d.Domain == fdReal && d.Format != fpfCCS;
  fftwf_plan plan = PlanFor(d, dirForward, In, toScratch ? nullptr : Out);
  if (!plan) return fstPlanFailed;
  if (d.Domain == fdComplex) {
    fftwf_execute_dft(plan, AsCplx(In), AsCplx(Out));
    Scale(Out, outFloats, d.ForwardScale);
  } else if (!toScratch) {
    // FFTW's real-to-complex transform leaves its input alone when out of place.
    fftwf_execute_dft_r2c(plan, const_cast<float*>(In), AsCplx(Out));
    Scale(Out, outFloats, d.ForwardScale);
  } else {
    fftwf_execute_dft_r2c(plan, const_cast<float*>(In), d.Scratch.Cplx());
    PackSpectrum(d.Scratch.Data(), Out, d.N(), d.Format, d.ForwardScale);
  }
  return fstOK;
}

TFftStatus FftComputeBackward(TFftDescriptor* Handle, const float* In, float* Out) {
  if (TFftStatus s = CheckReady(Handle, fpNotInPlace)) return s;
  if (!In || !Out) return fstNilArray;
  TFftDescriptor& d = *Handle;
  const size_t inFloats = d.Domain == fdComplex ? 2 * d.N() : d.Format == fpfCCS ? d.CCSFloats() : d.N();
  const size_t outFloats = d.Domain == fdComplex ? 2 * d.N() : d.N();
  if (Overlap(In, inFloats, Out, outFloats)) return fstArraysOverlap;
  TBusyGuard busy(d.Busy);
  if (!busy.Owned()) return fstBusy;
  if (d.Domain == fdComplex) {
    fftwf_plan plan = PlanFor(d, dirBackward, In, Out);
    if (!plan) return fstPlanFailed;
    fftwf_execute_dft(plan, AsCplx(In), AsCplx(Out));
    Scale(Out, outFloats, d.BackwardScale);
    return fstOK;
  }
  // The complex-to-real transform destroys its input, so it runs on a scaled copy in the scratch
  // block (as fast as FFTW's input-preserving variant, and the scaling comes free).
  fftwf_plan plan = PlanFor(d, dirBackward, Out);
  if (!plan) return fstPlanFailed;
  float* c = d.Scratch.Data();
  if (d.Format == fpfCCS) {
    for (size_t i = 0; i < inFloats; i++) c[i] = In[i] * d.BackwardScale;
  } else {
    UnpackSpectrum(In, c, d.N(), d.Format, d.BackwardScale);
  }
  fftwf_execute_dft_c2r(plan, d.Scratch.Cplx(), Out);
  return fstOK;
}

TFftStatus FftFreeDescriptor(TFftDescriptor*& Handle) {
  if (!Handle) return fstOK;
  if (Handle->Busy.load()) return fstBusy;
  DropPlans(*Handle);
  delete Handle;
  Handle = nullptr;
  return fstOK;
}

const char* FftErrorMessage(int32_t Status) {
  switch (Status) {
    case fstOK: return "No error";
    case fstNilHandle: return "Descriptor is nil";
    case fstInvalidLength: return "Invalid transform length: the length must be at least 1";
    case fstInvalidValue: return "Invalid configuration value";
    case fstInconsistentValue: return "Configuration value does not apply to this transform domain";
    case fstNotCommitted: return "Descriptor is not committed";
    case fstNilArray: return "Data array is nil";
    case fstPlacementMismatch: return "Compute call does not match the descriptor's placement";
    case fstArraysOverlap: return "Input and output arrays of an out-of-place transform overlap";
    case fstPlanFailed: return "The transform could not be planned";
    case fstNoMemory: return "Not enough memory for the transform";
    case fstBusy: return "Descriptor is in use by another computation";
    case fstUnsupported: return "Multiple and multidimensional transforms are not supported";
    default: return "Unknown status";
  }
}

void FftSetDefaultThreadCount(int32_t Threads) { GDefaultThreads.store(Threads < 1 ? 1 : Threads); }
int32_t FftDefaultThreadCount() { return GDefaultThreads.load(); }
uint64_t FftPlanCount() { return GPlanCount.load(); }

void FftSetWisdomFile(const std::string& Path) {
  std::lock_guard<std::mutex> guard(PlannerLock());
  // Plans already made keep working; the next ones see only the new file's wisdom.
  EnsureThreads();
  fftwf_forget_wisdom();
  GWisdomPath = Path;
  GWisdomPathSet = true;
  GWisdomLoaded = false;
  GPending.clear();
}

std::string FftWisdomFile() {
  std::lock_guard<std::mutex> guard(PlannerLock());
  return GWisdomPathSet ? GWisdomPath : DefaultWisdomPath();
}

int32_t FftMeasurePendingPlans(double BudgetSeconds) {
  using TClock = std::chrono::steady_clock;
  const auto start = TClock::now();
  int32_t measured = 0;
  for (;;) {
    const double spent = std::chrono::duration<double>(TClock::now() - start).count();
    if (spent >= BudgetSeconds) break;
    // One key per lock, so that a transform of a new length waits at most one measurement.
    std::lock_guard<std::mutex> guard(PlannerLock());
    LoadWisdomOnce();
    if (GPending.empty()) break;
    const TPlanKey key = GPending.front();
    GPending.erase(GPending.begin());
    if (fftwf_plan plan = PlanWith(key, FFTW_MEASURE)) {
      fftwf_destroy_plan(plan);
      measured++;
    }
  }
  if (measured > 0) {
    std::lock_guard<std::mutex> guard(PlannerLock());
    SaveWisdom();
    GWisdomGeneration.fetch_add(1, std::memory_order_release);
  }
  return measured;
}

int32_t FftPendingPlanCount() {
  std::lock_guard<std::mutex> guard(PlannerLock());
  return static_cast<int32_t>(GPending.size());
}

uint64_t FftMeasuredPlanCount() { return GMeasuredPlanCount.load(); }

struct TDCTState {
  TDCTKind Kind = dkForward;
  int32_t Length = 0;
  fftwf_plan Plan = nullptr;
  std::atomic<bool> Busy{false};
};

TFftStatus DCTCreate(TDCTState*& State, TDCTKind Kind, int32_t Length) {
  State = nullptr;
  if (Kind != dkForward && Kind != dkInverse) return fstInvalidValue;
  if (Length < 1) return fstInvalidLength;
  TAlignedFloats a;
  if (!a.Allocate(static_cast<size_t>(Length))) return fstNoMemory;
  auto* s = new (std::nothrow) TDCTState;
  if (!s) return fstNoMemory;
  s->Kind = Kind;
  s->Length = Length;
  {
    // In place on the destination, for any alignment: a cosine state lives for one call only.
    std::lock_guard<std::mutex> guard(PlannerLock());
    EnsureThreads();
    if (GThreadsReady) fftwf_plan_with_nthreads(1);
    s->Plan = fftwf_plan_r2r_1d(Length, a.Data(), a.Data(), Kind == dkForward ? FFTW_REDFT10 : FFTW_REDFT01,
                                FFTW_ESTIMATE | FFTW_UNALIGNED);
    if (s->Plan) GPlanCount++;
  }
  if (!s->Plan) {
    delete s;
    return fstPlanFailed;
  }
  State = s;
  return fstOK;
}

TFftStatus DCTCompute(TDCTState* State, const float* Src, float* Dst) {
  if (!State) return fstNilHandle;
  if (!Src || !Dst) return fstNilArray;
  TBusyGuard busy(State->Busy);
  if (!busy.Owned()) return fstBusy;
  const size_t n = static_cast<size_t>(State->Length);
  if (Src != Dst) std::memmove(Dst, Src, n * sizeof(float));
  // FFTW's REDFT10 is 2 * sum x[j] cos(pi (j + 1/2) k / n); orthonormal scaling multiplies term 0
  // by sqrt(1/(4n)) and the others by sqrt(1/(2n)). REDFT01 is x[0] + 2 * sum x[j] cos(pi j (k + 1/2) / n);
  // its orthonormal inverse scales the input: x[0] by sqrt(1/n), the others by sqrt(1/(2n)).
  const float rest = static_cast<float>(std::sqrt(0.5 / static_cast<double>(n)));
  if (State->Kind == dkInverse) {
    Dst[0] *= static_cast<float>(std::sqrt(1.0 / static_cast<double>(n)));
    Scale(Dst + 1, n - 1, rest);
    fftwf_execute_r2r(State->Plan, Dst, Dst);
  } else {
    fftwf_execute_r2r(State->Plan, Dst, Dst);
    Dst[0] *= static_cast<float>(std::sqrt(0.25 / static_cast<double>(n)));
    Scale(Dst + 1, n - 1, rest);
  }
  return fstOK;
}

TFftStatus DCTFree(TDCTState*& State) {
  if (!State) return fstOK;
  if (State->Busy.load()) return fstBusy;
  DestroyPlan(State->Plan);
  delete State;
  State = nullptr;
  return fstOK;
}

}  // namespace kalvo
