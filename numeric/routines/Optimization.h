// Derivative-free minimisers: Brent's one-dimensional search in a bracket and the downhill
// simplex in several dimensions. Both call the user function through TMinFunction.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "numeric/Kalvo.h"

namespace kalvo {

class TStringList;

/// The function to minimise: its value at the point in Pars. Consts and ObjConsts are the
/// caller's, handed through unchanged. Pars belongs to the minimiser and must not be kept.
using TMinFunction =
    std::function<TSample(TVec& Pars, std::span<const TSample> Consts, std::span<TObject* const> ObjConsts)>;

/// Minimum of Fun inside the bracket [Ax, Bx] (either order) by golden-section search and
/// parabolic interpolation, to within Tol. XMin receives the abscissa; returns the iterations
/// made, MaxIter + 1 when the limit stopped the search. Verbose, when given, gets a log.
int32_t MinBrent(const TMinFunction& Fun, std::span<const TSample> Consts, TSample Ax, TSample Bx,
                 std::span<TObject* const> ObjConsts, TSample& XMin, int32_t MaxIter, TSample Tol,
                 TStringList* Verbose);

/// Simplex stop code: the simplex became smaller than the tolerance.
inline constexpr uint8_t SimplexConverged = 7;
/// Simplex stop code: the iteration count exceeded the limit.
inline constexpr uint8_t SimplexMaxIter = 6;

/// Minimum of Fun by the downhill simplex from the start point Pars; Pars receives the best
/// vertex and FMin its value. StopReason is 7 (converged) or 6 (iteration limit). Returns the
/// iterations made. Verbose, when given, gets a log.
int32_t Simplex(const TMinFunction& Fun, std::span<TSample> Pars, std::span<const TSample> Consts,
                std::span<TObject* const> ObjConsts, TSample& FMin, uint8_t& StopReason, int32_t MaxIter,
                TSample Tol, TStringList* Verbose);

}  // namespace kalvo
