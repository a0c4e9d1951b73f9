// Streaming median: the output at sample i is the median of the Size inputs before it.
//
// Blocks at least as long as the window run over the delay line followed by the block (Work):
// output i is the median of Work[i .. i+S-1]. Samples are compared by an integer key that
// orders floats totally (NaN above +INF), so the sliding structures never meet an unordered
// pair. Short windows keep the window sorted and move one key out and one in per output; long
// windows count the keys of a stretch of Work by rank in a Fenwick tree and find the median by
// descending it, O(log S) per output.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "signal/utils/FilterStates.h"

namespace kalvo {

namespace {

// Windows up to this size keep a sorted window; longer ones use the rank tree (measured: the
// sorted window's moves grow with the window, the tree's sort per stretch does not).
constexpr int32_t kSortedWindowMax = 192;

uint32_t KeyOf(TSample X) {
  if (std::isnan(X)) X = std::numeric_limits<TSample>::quiet_NaN();
  const uint32_t bits = std::bit_cast<uint32_t>(X);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

TSample ValueOf(uint32_t Key) {
  const uint32_t bits = (Key & 0x80000000u) ? Key & 0x7FFFFFFFu : ~Key;
  return std::bit_cast<TSample>(bits);
}

void SortedWindowMedians(const TSample* Work, TSample* Dst, int32_t Len, int32_t S) {
  std::vector<uint32_t> window(static_cast<size_t>(S));
  for (int32_t i = 0; i < S; ++i) window[static_cast<size_t>(i)] = KeyOf(Work[i]);
  std::sort(window.begin(), window.end());
  const size_t mid = static_cast<size_t>(S / 2);
  for (int32_t i = 0;; ++i) {
    Dst[i] = ValueOf(window[mid]);
    if (i + 1 == Len) break;
    const uint32_t out = KeyOf(Work[i]), in = KeyOf(Work[i + S]);
    if (out == in) continue;
    auto gone = std::lower_bound(window.begin(), window.end(), out);
    auto place = std::upper_bound(window.begin(), window.end(), in);
    // Shift the keys between the two positions by one and drop the new key in.
    if (place > gone) {
      std::move(gone + 1, place, gone);
      *(place - 1) = in;
    } else {
      std::move_backward(place, gone, gone + 1);
      *place = in;
    }
  }
}

// Medians of outputs [First, First + Count) with a rank tree over Work[First .. First+Count+S-1).
void RankTreeMedians(const TSample* Work, TSample* Dst, int32_t First, int32_t Count, int32_t S,
                     std::vector<uint64_t>& Order, std::vector<int32_t>& Rank, std::vector<int32_t>& Tree) {
  const int32_t m = Count + S - 1;
  Order.resize(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i)
    Order[static_cast<size_t>(i)] = (uint64_t{KeyOf(Work[First + i])} << 32) | static_cast<uint32_t>(i);
  std::sort(Order.begin(), Order.end());
  Rank.resize(static_cast<size_t>(m));
  for (int32_t r = 0; r < m; ++r) Rank[static_cast<uint32_t>(Order[static_cast<size_t>(r)])] = r;
  // Counts of the first window, then the tree built from them in one pass (1-based).
  Tree.assign(static_cast<size_t>(m) + 1, 0);
  for (int32_t i = 0; i < S; ++i) Tree[static_cast<size_t>(Rank[static_cast<size_t>(i)]) + 1] = 1;
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t parent = i + (i & -i);
    if (parent <= m) Tree[static_cast<size_t>(parent)] += Tree[static_cast<size_t>(i)];
  }
  auto update = [&](int32_t r, int32_t delta) {
    for (int32_t i = r + 1; i <= m; i += i & -i) Tree[static_cast<size_t>(i)] += delta;
  };
  const int32_t top = std::bit_floor(static_cast<uint32_t>(m));
  for (int32_t i = 0;; ++i) {
    // The (S div 2 + 1)-th smallest key of the window.
    int32_t pos = 0, k = S / 2 + 1;
    for (int32_t step = top; step > 0; step >>= 1) {
      const int32_t next = pos + step;
      if (next <= m && Tree[static_cast<size_t>(next)] < k) {
        pos = next;
        k -= Tree[static_cast<size_t>(next)];
      }
    }
    Dst[First + i] = ValueOf(static_cast<uint32_t>(Order[static_cast<size_t>(pos)] >> 32));
    if (i + 1 == Count) break;
    update(Rank[static_cast<size_t>(i)], -1);
    update(Rank[static_cast<size_t>(i + S)], 1);
  }
}

}  // namespace

void MedianInit(int32_t Size, THistoryState& State) {
  if (Size < 1) RaiseKalvoError("MedianInit: Size < 1");
  if (Size % 2 == 0) ++Size;
  State.Size = Size;
  State.History = std::make_unique<TVec>();
  State.History->Size(Size, false);
  State.History->SetZero();
}

void MedianFree(THistoryState& State) { State.History.reset(); }

void MedianFilter(const TVec& Src, TVec& Dst, THistoryState& State) {
  if (!State.History) RaiseKalvoError("MedianFilter: State not initialized");
  if (Src.Complex()) RaiseKalvoError("MedianFilter: Src.Complex = True");
  const int32_t S = State.Size, L = Src.Length();
  TKalvoTemp<TVec> work;
  work->Size(S + L, false);
  std::copy_n(State.History->Values(), S, work->Values());
  std::copy_n(Src.Values(), L, work->Values() + S);
  Dst.Size(L, false);
  if (L == 0) return;
  const TSample* w = work->Values();
  TSample* d = Dst.Values();
  if (L < S) {
    for (int32_t i = 0; i < L; ++i) d[i] = work->Median(i, S);
  } else if (S <= kSortedWindowMax) {
    SortedWindowMedians(w, d, L, S);
  } else {
    // Stretches of a few windows keep the tree and its sort O(S) in size.
    const int32_t stretch = std::max(4 * S, 65536);
    std::vector<uint64_t> order;
    std::vector<int32_t> rank, tree;
    for (int32_t first = 0; first < L; first += stretch)
      RankTreeMedians(w, d, first, std::min(stretch, L - first), S, order, rank, tree);
  }
  std::copy_n(w + L, S, State.History->Values());
}

}  // namespace kalvo
