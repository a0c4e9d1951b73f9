// Internal: the element-wise arithmetic, conversion and threshold loops, built once per
// instruction set (Loops*.cpp) and chosen at run time by Loops(). The wider builds compute the
// same IEEE operations in the same order, so every table gives bit-identical results.
#pragma once

#include "platform/prims/Arith.h"
#include "platform/prims/Convert.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Filter.h"
#include "platform/prims/Stats.h"
#include "platform/prims/Threshold.h"

// The routines with a loop of their own in every table (the other in-place forms call their
// out-of-place one).
#define KALVO_ELEMENT_LOOPS(X)                                                                        \
  X(Add_32f) X(Add_32fc) X(Add_32f_I) X(Add_32fc_I) X(Sub_32f) X(Sub_32fc) X(Sub_32f_I) X(Sub_32fc_I) \
  X(Mul_32f) X(Mul_32fc) X(Mul_32f_I) X(Mul_32fc_I) X(Div_32f_A24) X(Inv_32f_A24) X(AddC_32fc_I)      \
  X(SubC_32fc_I) X(SubCRev_32fc_I) X(MulC_32f) X(MulC_32f_I) X(MulC_32fc_I) X(DivC_32f_I) X(Sqr_32f)  \
  X(Sqr_32fc) X(Abs_32f) X(Normalize_32f) X(MulCAdd_32f) X(MulCSub_32f) X(MulCAddC_32f)             \
  X(Round_32f) X(Trunc_32f) X(Ceil_32f) X(Floor_32f) X(Convert_32f64f) X(Convert_64f32f)              \
  X(Convert_32f32s_Sfs) X(Convert_32f16s_Sfs) X(Convert_32f16u_Sfs) X(Convert_32f8s_Sfs)              \
  X(Convert_32f8u_Sfs) X(Convert_32s24s_Sfs) X(Convert_32s32f) X(Convert_16s32f) X(Convert_16u32f)    \
  X(Convert_8s32f) X(Convert_8u32f) X(Convert_24s32f) X(LinToMuLaw_32f8u) X(MuLawToLin_8u32f)         \
  X(LinToALaw_32f8u) X(ALawToLin_8u32f)                                                               \
  X(Threshold_LT_32f_I) X(Threshold_GT_32f_I) X(Threshold_LT_32fc_I) X(Threshold_GT_32fc_I)           \
  X(Threshold_LTValGTVal_32f) X(Threshold_LTInv_32f) X(Threshold_LTInv_32fc) X(Magnitude_32fc)

// The reductions with a loop of their own in every table.
#define KALVO_REDUCTION_LOOPS(X) X(Mean_32f) X(MinMaxIndx_32f) X(SegmentMinMax_32f)

// The filters with a loop of their own in every table.
#define KALVO_FILTER_LOOPS(X) X(IirSectionsLanes_64f) X(PhaseInterpDot_32f) X(PhasePositions_64f)

namespace kalvo::prims::detail {

/// One set of loops; each entry has the signature of the public routine of its name.
struct LoopTable {
  const char* Name;
#define KALVO_LOOP_ENTRY(F) decltype(&kalvo::prims::F) F;
  KALVO_ELEMENT_LOOPS(KALVO_LOOP_ENTRY)
  KALVO_REDUCTION_LOOPS(KALVO_LOOP_ENTRY)
  KALVO_FILTER_LOOPS(KALVO_LOOP_ENTRY)
#undef KALVO_LOOP_ENTRY
};

/// The baseline build (SSE2), which every x86-64 processor runs.
const LoopTable& LoopsBase();
/// The wider builds; only call them when the processor has the instructions (see Loops...).
const LoopTable& LoopsAvx2Unchecked();
const LoopTable& LoopsAvx512Unchecked();

/// The AVX2 table, or nullptr when the processor lacks these instructions.
const LoopTable* LoopsAvx2();
/// The AVX-512F table, or nullptr when the processor lacks these instructions or AVX2.
const LoopTable* LoopsAvx512();
/// The widest table this processor runs.
const LoopTable& Loops();

}  // namespace kalvo::prims::detail

// Defines FunctionName() returning the table of the loops in this unit's anonymous namespace.
#define KALVO_LOOP_TABLE(FunctionName, TableName)                                                       \
  const kalvo::prims::detail::LoopTable& FunctionName() {                                               \
    static constexpr kalvo::prims::detail::LoopTable t = {                                              \
        TableName, KALVO_ELEMENT_LOOPS(KALVO_LOOP_TABLE_ITEM) KALVO_REDUCTION_LOOPS(KALVO_LOOP_TABLE_ITEM)    \
            KALVO_FILTER_LOOPS(KALVO_LOOP_TABLE_ITEM)};                                                  \
    return t;                                                                                           \
  }
#define KALVO_LOOP_TABLE_ITEM(F) loops::F,
