// Vectors (TVec), matrices (TKal) and the object cache that lends them as temporaries.
//
// Temporaries: a routine takes one to four objects from the calling thread's pool and gives them
// back in the same routine. In C++ they go back through a scope guard:
//
//   TKalvoTemp<TVec> t;                          // one vector, returned when t goes
//   t->Size(n, true);
//
//   auto [a, b, m] = CreateTemps<TVec, TVec, TKal>();   // several; returned last first
//   a->Size(10);
//
// CreateIt / FreeIt remain for the rare hand-over across routines (a value record keeps its
// object beyond the routine that took it).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "numeric/storage/AbstractKalvo.h"

namespace kalvo {

// ---------------------------------------------------------------------------------------------
// Matrix options

/// Balancing before eigenvalues.
KALVO_ENUM(TBalanceType, btNone, btScale, btPerm, btFull)
/// Norm in which Solve estimates the reciprocal condition number.
KALVO_ENUM(TConditionNumber, cnNone, cnNorm1, cnNormInf)
/// Form of a generalized eigenproblem.
KALVO_ENUM(TEigGenType, etAzBz, etABz, etBAz)
/// Triangle that holds a triangular, symmetric or Hermitian matrix.
KALVO_ENUM(TTriangleForm, tfLower, tfUpper)
/// Matrix type argument of the products and solvers (ordinals fixed).
KALVO_ENUM(TKalType, ktSymmPosDef, ktSymmetric, ktHermPosDef, ktHermitian, ktTriangle, ktGeneral,
           ktBandSymmPosDef, ktBandHermPosDef, ktBandGeneral)
/// Operation applied to a matrix operand: none ('N'), transpose ('T'), conjugate transpose ('C';
/// on real data it acts as 'T').
KALVO_ENUM(TKalOperation, opNone, opTrans, opHerm)
/// How the matrix cells falling on one pixel are combined by TKal.PixelDownSample.
KALVO_ENUM(TPixelDownSample, pdsPattern, pdsAverage, pdsAverageMagnitude, pdsPeak, pdsPeakMagnitude)

/// Rectangle of matrix cells: columns Left .. Right, rows Top .. Bottom, both inclusive.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// ---------------------------------------------------------------------------------------------
// Vector

/// One-dimensional vector of real or complex single-precision values.
class TVec : public TDenseKalvo {
  KALVO_CLASS(TVec, TDenseKalvo)

  TVec();
  ~TVec() override;

  using TKalvo::Size;
  /// Real, not integer, Len elements.
  void Size(int32_t Len) { Size(Len, false, false); }
  void Size(int32_t Len, bool AComplex) { Size(Len, AComplex, false); }
  /// IsInteger, Complex, then Length, in that order.
  void Size(int32_t Len, bool AComplex, bool AIsInteger);

  /// Len elements; a cache object whose floats fit its buffer keeps the buffer (and its values),
  /// any other change allocates afresh without keeping the values.
  void SetLength(int32_t Value) override;
  /// Refuses while a view; clips Length to the new capacity.
  void SetActualSize(int32_t Floats) override;
  /// Length change that keeps the first min(old, new) values; ZeroIt zeroes the grown elements.
  void Resize(int32_t Len, bool ZeroIt = false);
  /// Size(0, False).
  void Clear() override;
  /// Back to an empty real vector on its buffer with the default settings.
  void Reset() override;
  /// The settings and, when Source is a TVec and AssignCopiesValuesDefault, size and values.
  void Assign(TPersistent* Source) override;

  /// View of all of Src's values (no copy).
  void SetSubRange(TKalvo& Src) { SetSubRange(Src, 0, Src.Length()); }
  /// View of Src's elements Index .. Index+Len-1 (Len = -1: to Src's end). The view writes into
  /// Src's values and stays valid only while Src keeps its block and size.
  void SetSubRange(TKalvo& Src, int32_t Index, int32_t Len);
  /// SetSubRange(Src, StartIndex, StopIndex - StartIndex + 1).
  void SetSubIndex(TKalvo& Src, int32_t StartIndex, int32_t StopIndex) {
    SetSubRange(Src, StartIndex, StopIndex - StartIndex + 1);
  }
  /// View of part of the object's own (saved) values; Len = -1 means to the end.
  void SetSubRange(int32_t Index, int32_t Len) override;

  // ---- Element-wise arithmetic ----

  // ---- Conversions, rounding, thresholds, random values, data movement ----

  // ---- Math functions ----

  // ---- Statistics and reductions ----

  // ---- Transforms ----

  // Fourier transforms through the process-wide descriptor cache; a failing transform raises
  // "TVec.FFT: " (or "TVec.IFFT: ", "TVec.IFFTToReal: ") followed by the library's text.

  /// In place: complex values to their spectrum; real values with ConjExtend to the full
  /// spectrum of the same length; real values without it as FFTFromReal.
  TVec& FFT(bool ConjExtend = false);
  /// Self := the spectrum of Vec, by the cases of FFT(ConjExtend).
  TVec& FFT(const TDenseKalvo& Vec, bool ConjExtend = false);
  /// In place: real samples to their spectrum in FFTStorageFormat. With fsfCCS the vector holds
  /// N + 2 floats (N + 1 with RealFFTOddLength) and becomes N div 2 + 1 complex values.
  TVec& FFTFromReal();
  /// Self := the spectrum of the real samples of Vec in FFTStorageFormat.
  TVec& FFTFromReal(const TDenseKalvo& Vec);
  /// Self := the complex inverse transform of Vec, scaled by 1/N unless NoScale.
  TVec& IFFT(const TDenseKalvo& Vec, bool NoScale = false);
  /// Self := the real signal whose spectrum Vec holds in Self's FFTStorageFormat.
  TVec& IFFTToReal(const TDenseKalvo& Vec, bool NoScale = false);
  /// Self := the orthonormal cosine transform (type II) of the real values of Vec.
  TVec& DCT(const TDenseKalvo& Vec);
  /// Self := the orthonormal inverse cosine transform (type III) of the real values of Vec.
  TVec& IDCT(const TDenseKalvo& Vec);

  // ---- Vector operations ----

  /// Linear convolution of X and H: X.Length + H.Length - 1 elements, complex when either is.
  TVec& Convolve(const TKalvo& X, const TKalvo& H);
  /// Lags values r[k] = sum Vec[i + k]·conj(Vec[i]).
  TVec& AutoCorrNormal(const TKalvo& Vec, int32_t Lags);
  /// AutoCorrNormal divided by Vec.Length (biased estimate).
  TVec& AutoCorrBiased(const TKalvo& Vec, int32_t Lags);
  /// AutoCorrNormal with lag k divided by Vec.Length - k (unbiased estimate).
  TVec& AutoCorrUnBiased(const TKalvo& Vec, int32_t Lags);
  /// Cross-correlation at lags LoLag .. HiLag: r[lag] = sum Vec2[n + lag]·conj(Vec1[n]); complex
  /// when either source is.
  TVec& CrossCorr(const TKalvo& Vec1, const TKalvo& Vec2, int32_t HiLag, int32_t LoLag);
  /// Cyclic rotation in place: positive offsets move elements toward higher indexes.
  TVec& Rotate(int32_t Offset);
  /// Self := Src rotated by Offset (taken modulo the length).
  TVec& Rotate(const TKalvo& Src, int32_t Offset);
  /// Self := X[Offset + i·Increment] for every such index inside X.
  TVec& GatherByIncr(const TKalvo& X, int32_t Increment, int32_t Offset);
  /// Self := the elements of X whose integer mask value is positive, in order. The mask covers
  /// the first Mask.Length elements of X.
  TVec& GatherMyMask(const TKalvo& X, const TKalvo& Mask);
  /// Ascending order in place; complex values by magnitude, ties by phase (CplxPhaseLess).
  TVec& SortAscend();
  TVec& SortAscend(int32_t Index, int32_t Len);
  /// Integer vector of the indexes i for which A[i] Op B holds; Op is one of "<", "<=", "=<",
  /// ">", ">=", "=>", "=", "==", "<>".
  TVec& FindIndexes(const TKalvo& A, const std::string& Op, TSample B);
  /// Len elements of column Col of Kal from row Row. (The elaborated "class TKal" declares the
  /// matrix class, defined below, for these declarations.)
  TVec& GetCol(const class TKal& Kal, int32_t Row, int32_t Col, int32_t Len);
  /// Row Row of Kal.
  TVec& GetRow(const TKal& Kal, int32_t Row);
  /// Len elements of row Row of Kal from column Col into Self from Index (Self not resized).
  TVec& GetRow(const TKal& Kal, int32_t Row, int32_t Col, int32_t Index, int32_t Len);
  /// Diagonal K of Kal (K > 0 above, K < 0 below the main diagonal).
  TVec& Diag(const TKal& Kal, int32_t K);
  /// Self[i] := Vec[i + Lag] - Vec[i]; Vec.Length - Lag elements (0 when that is not positive).
  TVec& Difference(const TKalvo& Vec, int32_t Lag);
  /// Self[i] := i (complex: (i, 0)) over the current length.
  TVec& Ramp();
  /// Self[i] := Offset + i·Step (complex: real parts so, imaginary parts 0).
  TVec& Ramp(TSample Offset, TSample Step);
  /// Self[i] := Offset + i·Step on a complex vector.
  TVec& Ramp(const TCplx& Offset, const TCplx& Step);
  TVec& Ramp(const TCplx& Offset, TSample Step);
  /// Self := the first min(Len, Src.Length) elements of Src, Length Len; ZeroIt zeroes the rest.
  TVec& Resize(const TKalvo& Src, int32_t Len, bool ZeroIt = false);
  /// The floats of Values; complex pairs when AComplex (the count must then be even).
  TVec& SetIt(bool AComplex, std::span<const TSample> Values);
  TVec& SetIt(bool AComplex, std::initializer_list<TSample> Values) {
    return SetIt(AComplex, std::span<const TSample>(Values.begin(), Values.size()));
  }
  /// The complex values of Values.
  TVec& SetIt(std::span<const TCplx> Values);
  TVec& SetIt(std::initializer_list<TCplx> Values) {
    return SetIt(std::span<const TCplx>(Values.begin(), Values.size()));
  }
  /// Self := Vec·op(Kal) through the level-2 BLAS: with opNone Vec has Kal.Rows elements and
  /// Self Kal.Cols; with opTrans and opHerm the other way round. Uses and then resets Alpha and
  /// Beta (Self := Alpha·product + Beta·Self).
  TVec& MulVecKal(const TKalvo& Vec, const TKal& Kal, TKalType KalType, TKalOperation Operation);

  // ---- Streams ----

  /// Length elements; after those, a stream of version 103 or older holds two more stored values
  /// (one more complex element), which are read and dropped.
  void ReadValues(TStream& Stream, TPrecision Precision) override;

  // ---- Values as text ----

  /// Appends one line per element: FormatSample(ReFormat, x), or FormatCplx(z, ReFormat, ImFormat).
  void ValuesToStrings(class TStringList& Strings, const std::string& ReFormat, const std::string& ImFormat) const;
  /// Length := Strings.Count, then every line (StrToCplx) into its element.
  void StringsToValues(const TStringList& Strings);
  /// Len lines from line ListIndex into elements Index .. Index+Len-1 (Len < 0: Strings.Count).
  /// A non-zero imaginary part makes a real vector complex first (its values become real parts);
  /// a real vector otherwise takes the real parts. A line that does not parse leaves Self unchanged.
  void StringsToValues(const TStringList& Strings, int32_t ListIndex, int32_t Index, int32_t Len);
  /// "Len = " Length ", " Complex ", " and the first (at most 1000) floats with 4 digits.
  void RealValuesToText(std::string& Text) const override;
  /// The same with the first (at most 1000) elements as complex numbers.
  void CplxValuesToText(std::string& Text) const override;

protected:
  /// Length halves (becoming complex) or doubles (becoming real) over the same floats.
  void DoSetComplex() override;
  void* GetCacheMemory() override;
  int32_t GetCacheLength() const override;
  void FreeToCache() override;
};

/// Size(Len, Complex) on every vector.
void SizeAll(std::span<TVec* const> Vecs, int32_t Len, bool Complex);
inline void SizeAll(std::initializer_list<TVec*> Vecs, int32_t Len, bool Complex) {
  SizeAll(std::span<TVec* const>(Vecs.begin(), Vecs.size()), Len, Complex);
}

// ---------------------------------------------------------------------------------------------
// Matrix (storage and sizing)

/// Row-major Rows × Cols matrix of real or complex single-precision values.
class TKal : public TDenseKalvo {
  KALVO_CLASS(TKal, TDenseKalvo)

  /// Elements a matrix may hold.
  static constexpr int64_t MaxElements = 536870911;

  TKal();
  ~TKal() override;
  static void DeclareProperties(TPropertyBuilder<TKal>& P);

  int32_t Rows() const { return FRows; }
  int32_t Cols() const { return FCols; }
  /// Size(Value, Cols, Complex, False).
  void SetRows(int32_t Value) { Size(Value, FCols, FComplex, false); }
  /// Size(Rows, Value, Complex, False).
  void SetCols(int32_t Value) { Size(FRows, Value, FComplex, false); }
  /// Distance between rows in elements: always Cols.
  int32_t LeadingCols() const { return FLeadingCols; }
  void SetLeadingCols(int32_t Value) { SetCols(Value); }
  /// Rows = Cols.
  bool Quadratic() const { return FQuadratic; }

  using TKalvo::Size;
  void Size(int32_t ARows, int32_t ACols) { Size(ARows, ACols, false, false); }
  /// IsInteger first; nothing else when dimensions and Complex are unchanged; otherwise the storage
  /// is sized for Rows·Cols elements (values not kept unless a cache object stays on its buffer).
  void Size(int32_t ARows, int32_t ACols, bool AComplex, bool AIsInteger = false);
  /// A TKal Src gives its rows and columns; a vector must have the matrix's Length.
  void Size(const TKalvo& Src, bool AComplex) override;
  /// Refuses any change: "TKal: Length can not be set. Use Size!".
  void SetLength(int32_t Value) override;
  /// New dimensions keeping the overlapping top-left block (elements outside it undefined).
  void Resize(int32_t ARows, int32_t ACols);
  /// Size(0, 0, False, False).
  void Clear() override;
  /// The matrix options back to their defaults, 0 × 0, real; then the inherited reset.
  void Reset() override;
  /// The settings; from a TKal also its size, values (AssignCopiesValuesDefault) and options.
  void Assign(TPersistent* Source) override;
  /// The view becomes 1 × Len.
  void SetSubRange(int32_t Index, int32_t Len) override;
  /// Also restores Rows, Cols and Complex.
  void SetFullRange() override;

  // Linear-algebra options and results
  bool AutoKalType() const { return FAutoKalType; }
  void SetAutoKalType(bool Value) { FAutoKalType = Value; }
  TBalanceType Balance() const { return FBalance; }
  void SetBalance(TBalanceType Value) { FBalance = Value; }
  TConditionNumber ConditionNumber() const { return FConditionNumber; }
  void SetConditionNumber(TConditionNumber Value) { FConditionNumber = Value; }
  TEigGenType EigGenType() const { return FEigGenType; }
  void SetEigGenType(TEigGenType Value) { FEigGenType = Value; }
  bool RefineSolution() const { return FRefineSolution; }
  /// Also clears ForwardError and BackwardError.
  void SetRefineSolution(bool Value);
  int32_t SuperDiag() const { return FSuperDiag; }
  void SetSuperDiag(int32_t Value) { FSuperDiag = Value; }
  int32_t SubDiag() const { return FSubDiag; }
  void SetSubDiag(int32_t Value) { FSubDiag = Value; }
  TTriangleForm TriangleForm() const { return FTriangleForm; }
  void SetTriangleForm(TTriangleForm Value) { FTriangleForm = Value; }
  bool TriangleUnit() const { return FTriangleUnit; }
  void SetTriangleUnit(bool Value) { FTriangleUnit = Value; }
  const std::string& SolveErrorText() const { return FSolveErrorText; }
  int32_t SolveInfo() const { return FSolveInfo; }
  TSample RCond() const { return FRCond; }
  TSample ForwardError() const { return FForwardError; }
  TSample BackwardError() const { return FBackwardError; }

  // ---- Element-wise arithmetic ----

  // ---- Conversions, rounding, thresholds, random values, data movement ----

  // ---- Math functions ----

  // ---- Statistics and reductions ----

  // ---- Vector operations ----

  /// Self := SrcKal with every row reversed.
  TKal& FlipLeftRight(const TKal& SrcKal);
  /// Refuses (EKalvoRangeError) a block Row..ToRow × Col..ToCol that is not inside the matrix.
  void CheckBlockRange(int32_t Row, int32_t Col, int32_t ToRow, int32_t ToCol) const;
  /// An ARows × ACols matrix of the floats of Values (complex pairs when AComplex).
  TKal& SetIt(int32_t ARows, int32_t ACols, bool AComplex, std::span<const TSample> Values);
  TKal& SetIt(int32_t ARows, int32_t ACols, bool AComplex, std::initializer_list<TSample> Values) {
    return SetIt(ARows, ACols, AComplex, std::span<const TSample>(Values.begin(), Values.size()));
  }

  // ---- Matrix operations and products ----

  using TKalvo::CplxPtr;
  using TKalvo::RealPtr;
  /// Address of element (Row, Col) of the real or the complex view (no checks).
  TSample* RealPtr(int32_t Row, int32_t Col) const { return Values() + (int64_t{Row} * FCols + Col); }
  TCplx* CplxPtr(int32_t Row, int32_t Col) const { return CValues() + (int64_t{Row} * FCols + Col); }
  /// Element (Row, Col) (no checks).
  TSample GetValue(int32_t Row, int32_t Col) const { return *RealPtr(Row, Col); }
  void SetValue(int32_t Row, int32_t Col, TSample Value) { *RealPtr(Row, Col) = Value; }
  TCplx GetCplxValue(int32_t Row, int32_t Col) const { return *CplxPtr(Row, Col); }
  void SetCplxValue(int32_t Row, int32_t Col, const TCplx& Value) { *CplxPtr(Row, Col) = Value; }

  /// Self := NewCols × NewRows, the transpose of Src's top-left block that fits (the rest of Self
  /// not initialised).
  TKal& ResizeAndTranspose(const TKal& Src, int32_t NewRows, int32_t NewCols);
  /// Self := NrRows × (Vec.Length div NrRows) matrix of Vec's values in order.
  TKal& CopyFromVec(const TKalvo& Vec, int32_t NrRows);
  /// Rows × Cols, zero, with ones on the main diagonal.
  TKal& Eye(int32_t ARows, int32_t ACols, bool AComplex = false);
  /// Writes Vec into diagonal K (K > 0 above the main diagonal, K < 0 below it).
  TKal& SetDiag(const TKalvo& Vec, int32_t K);
  using TKalvo::SetZero;
  /// Zeroes rows Row .. ToRow, columns Col .. ToCol.
  TKal& SetZero(int32_t Row, int32_t Col, int32_t ToRow, int32_t ToCol);
  /// Copies Len elements of Vec from VecIndex into the storage from element (Row, Col) on,
  /// continuing into the following rows.
  TKal& CopyVec(const TKalvo& Vec, int32_t VecIndex, int32_t Len, int32_t Row, int32_t Col);
  /// Copies the NrRows × NrCols block of Kal at (KalRow, KalCol) to (Row, Col); with Transpose it
  /// lands transposed, NrCols rows × NrRows columns.
  TKal& CopyBlock(const TKal& Kal, int32_t KalRow, int32_t KalCol, int32_t Row, int32_t Col, int32_t NrRows,
                  int32_t NrCols, bool Transpose = false);
  /// Self := transpose of Kal.
  TKal& Transpose(const TKal& Kal);
  /// Transposes in place.
  TKal& Transpose();
  /// Self := conjugate transpose of Kal (the transpose of a real matrix).
  TKal& Adjungate(const TKal& Kal);
  /// Conjugate transpose in place.
  TKal& Adjungate();
  /// Copies Len elements of Vec from VecIndex into row Row from column Col.
  TKal& SetRow(const TKalvo& Vec, int32_t VecIndex, int32_t Row, int32_t Col, int32_t Len);
  /// Copies all of Vec into row Row.
  TKal& SetRow(const TKalvo& Vec, int32_t Row);
  /// Writes Len elements of Vec from VecIndex into column Col from row Row.
  TKal& SetCol(const TKalvo& Vec, int32_t VecIndex, int32_t Row, int32_t Col, int32_t Len);
  /// Writes all of Vec into column Col.
  TKal& SetCol(const TKalvo& Vec, int32_t Col);
  /// Self[i, j] := Vec1[i]·Vec2[j] (no conjugation); complex when either vector is.
  TKal& OuterProduct(const TKalvo& Vec1, const TKalvo& Vec2);
  /// Element-wise product, shaped like Kal1.
  TKal& MulElem(const TKal& Kal1, const TKal& Kal2);

  /// Self := Kal1·Kal2.
  TKal& MulKal(const TKal& Kal1, const TKal& Kal2);
  /// Self := op1(Kal1)·op2(Kal2).
  TKal& MulKal(const TKal& Kal1, const TKal& Kal2, TKalOperation Operation1, TKalOperation Operation2);
  /// Self := op1(Kal1)·op2(Kal2) with the product routine chosen by the operands' types, scaled by
  /// Self's Alpha and Beta (which go back to (1, 0) and (0, 0)). An operand with AutoKalType is
  /// typed by DetectKalType, which records the triangle it found in that operand.
  TKal& MulKal(const TKal& Kal1, const TKal& Kal2, TKalType Kal1Type, TKalType Kal2Type,
               TKalOperation Operation1, TKalOperation Operation2);
  /// Largest column sum of magnitudes; NaN for an empty matrix.
  TSample Norm1() const;
  /// Largest row sum of magnitudes; NaN for an empty matrix.
  TSample NormInf() const;
  /// Euclidean norm of all elements.
  TSample NormFro() const;
  /// The type of the matrix by its values; sets TriangleForm to the triangle it found zero (or
  /// tfUpper when neither is). TestPosDef tries a Cholesky factorization of symmetric (Hermitian)
  /// matrices.
  TKalType DetectKalType(bool TestPosDef = false);
  /// Reduces the ZoomRect part of Self (columns Left .. Right, rows Top .. Bottom) to the size of
  /// Dst for drawing.
  void PixelDownSample(TKal& Dst, const TRect& ZoomRect, TPixelDownSample Mode) const;

protected:
  /// New dimensions over the same Rows·Cols elements (values and block kept).
  void Reshape(int32_t ARows, int32_t ACols);

public:

  // ---- Linear algebra ----

  /// Solves op(Self)·X = B for one right-hand side; X may be B. Raises "LUSolve: " + the error
  /// text when a routine fails.
  void Solve(const TVec& B, TVec& X, TKalType KalType, TKalOperation Operation);
  /// The same for the right-hand sides in the columns of B, the solutions into the columns of X.
  void Solve(const TKal& B, TKal& X, TKalType KalType, TKalOperation Operation);
  /// Invert(ktGeneral).
  TKal& Invert();
  /// Inverse in place; failures are left in SolveInfo and SolveErrorText.
  TKal& Invert(TKalType KalType);
  /// Eigenvalues into D (real for the symmetric and Hermitian types, complex otherwise); failures
  /// are left in SolveInfo and SolveErrorText.
  void Eig(TVec& D, TKalType KalType);
  /// Least-squares (over-determined) or minimum-norm (under-determined) solution of
  /// op(Self)·X = B; R, when given, receives the upper triangular factor.
  void LeastSquaresSolve(const TVec& B, TVec& X, TKal* R, TKalOperation Operation);
  /// The same for the right-hand sides in the columns of B, the solutions into the columns of X.
  void LeastSquaresSolve(const TKal& B, TKal& X, TKal* R, TKalOperation Operation);

protected:
  /// The type Solve works with (detected under AutoKalType) after the checks that always run.
  TKalType CheckedSolveType(TKalType KalType);
  /// Solves for NRHS right-hand sides held column by column in X; Rhs is a copy of them in that
  /// layout for the refinement. Records the results and raises when a routine failed.
  void SolveColumns(TKalType KalType, TKalOperation Operation, int32_t NRHS, void* X, const void* Rhs);
  /// Least squares for NRHS right-hand sides held column by column in X, LDB values apart.
  void LeastSquaresColumns(TKalOperation Operation, int32_t NRHS, void* X, int32_t LDB, TKal* R);

public:

  // ---- Streams ----

  /// The matrix header (26 floats) and the caption record.
  void WriteHeader(TStream& Stream, TPrecision Precision, TRounding Rounding) const override;
  /// Reads and checks a matrix header and its caption; sizes the matrix (real values become
  /// not integer) and takes its options. Changes nothing when the stream is damaged or short.
  TPrecision ReadHeader(TStream& Stream) override;

  // ---- Values as text ----

  /// Appends one line per row, the row's values joined by Delimiter.
  void ValuesToStrings(class TStringList& Strings, const std::string& Delimiter, const std::string& ReFormat,
                       const std::string& ImFormat) const;
  /// Rows Row .. Row+RowCount-1, columns Col .. Col+ColCount-1 as lines from list index
  /// ListIndex on (replacing existing lines, appending beyond the end).
  void ValuesToStrings(TStringList& Strings, int32_t ListIndex, int32_t Row, int32_t Col, int32_t RowCount,
                       int32_t ColCount, const std::string& Delimiter, const std::string& ReFormat,
                       const std::string& ImFormat) const;
  /// Rows := Strings.Count, Cols := the items of line 0; a real matrix of that size, then every
  /// line parsed into its row. A line that does not parse leaves Self unchanged.
  void StringsToValues(const TStringList& Strings, const std::string& Delimiter);
  /// ListLen lines from line ListIndex into the block at (Row, Col); the block's width is the
  /// item count of line ListIndex. Errors of a line are raised as "When reading line number ...".
  void StringsToValues(const TStringList& Strings, int32_t ListIndex, int32_t ListLen, int32_t Row, int32_t Col,
                       const std::string& Delimiter);
  /// Writes the matrix as a MatrixMarket dense-array text file (values column by column).
  void WriteMatrixMarket(const std::string& FileName) const;
  /// Rows "x" Cols ", " Complex ", " and the first (at most 1000) floats with 4 digits.
  void RealValuesToText(std::string& Text) const override;
  /// The same with the first (at most 1000) elements as complex numbers.
  void CplxValuesToText(std::string& Text) const override;

protected:
  /// Cols halves or doubles over the same floats.
  void DoSetComplex() override;
  void* GetCacheMemory() override;
  int32_t GetCacheLength() const override;
  void FreeToCache() override;

  int32_t FRows = 0;
  int32_t FCols = 0;
  int32_t FLeadingCols = 0;
  bool FQuadratic = true;
  int32_t FSavedRows = 0;
  int32_t FSavedCols = 0;
  bool FRefineSolution = false;
  TConditionNumber FConditionNumber = cnNone;
  TTriangleForm FTriangleForm = tfUpper;
  bool FTriangleUnit = false;
  TBalanceType FBalance = btFull;
  TEigGenType FEigGenType = etAzBz;
  bool FAutoKalType = false;
  int32_t FSuperDiag = 0;
  int32_t FSubDiag = 0;
  std::string FSolveErrorText;
  int32_t FSolveInfo = 0;
  TSample FRCond = 0;
  TSample FForwardError = 0;
  TSample FBackwardError = 0;
};

// ---------------------------------------------------------------------------------------------
// Object cache

/// Identifier of the calling thread as the object cache sees it (never 0).
uint32_t KalvoThreadId();

/// Shows a message with an OK button (the leak report of a pool). The programs route it to
/// their message service; until then it goes to the standard error stream.
using TKalvoMessageProc = std::function<void(const std::string& Caption, const std::string& Text)>;
void SetKalvoMessageProc(TKalvoMessageProc Proc);
/// Shows the message through the installed procedure.
void ShowKalvoMessage(const std::string& Caption, const std::string& Text);

/// One-byte spin lock: compare-and-exchange 0 → 1, released by storing 0. It has the standard
/// lock names, so std::lock_guard holds it.
class TKalvoSpinLock {
public:
  /// Takes the lock when it is free; never waits.
  bool try_lock() {
    uint8_t expected = 0;
    return FFlag.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  /// Takes the lock, spinning (then yielding) while another thread holds it.
  void lock() {
    if (!try_lock()) LockSlow();
  }
  void unlock() { FFlag.store(0, std::memory_order_release); }
  /// The lock byte reads 0 at this moment.
  bool IsFree() const { return FFlag.load(std::memory_order_relaxed) == 0; }

private:
  void LockSlow();
  std::atomic<uint8_t> FFlag{0};
};

/// One slot of a pool: the cached object and whether it is handed out.
template <class T> struct TCacheItem {
  T* Obj = nullptr;
  bool InUse = false;
};
/// The slots of a pool's vectors and of its matrices.
using TCacheVec = std::vector<TCacheItem<TVec>>;
using TCacheKal = std::vector<TCacheItem<TKal>>;

/// The vectors (or the matrices) of one pool: slots, buffers and the take and return rules.
/// The caller holds the pool's lock where one is needed.
template <class T> class TKalvoCacheList {
public:
  TKalvoCacheList() = default;
  TKalvoCacheList(const TKalvoCacheList&) = delete;
  TKalvoCacheList& operator=(const TKalvoCacheList&) = delete;

  /// Cached objects.
  int32_t Count() const { return FCount; }
  /// Floats per buffer.
  int32_t Length() const { return FLength; }
  /// One past the highest slot handed out since the last compaction.
  int32_t Top() const { return FTop; }
  /// Slots handed out.
  int32_t InUse() const { return FInUse; }
  /// A slot at or below the first free slot.
  int32_t LowWater() const { return FLowWater; }
  /// Slot Index as it stands (for diagnostics and tests).
  const TCacheItem<T>& Slot(int32_t Index) const { return FSlots[static_cast<size_t>(Index)]; }
  /// Address of buffer Index (64-byte aligned, header room in front); 0 when Length is 0.
  void* Buffer(int32_t Index) const { return reinterpret_cast<void*>(FBuffers[static_cast<size_t>(Index)]); }
  /// First slot in use, -1 when none.
  int32_t FirstUsedSlot() const;

  /// A free slot's object (compacting first when the free slots lie below Top), or a new plain
  /// object when every slot is in use.
  T* Take();
  /// Marks Obj's slot free (Obj has been reset).
  void Give(T* Obj);
  /// Taken slots to the front in their order, free slots to the back from the end backwards.
  void Compact();
  /// Rebuilds the cache with Count objects on buffers of Length floats. Raises Kind + "[" + slot
  /// + "] = Used" (changing nothing) while a slot is in use.
  void SetSize(TKalvoPool& Pool, int32_t Count, int32_t Length, const char* Kind);
  /// Destroys every object not in use and frees the block unless an object is still in use
  /// (then the block stays for it).
  void Destroy();

private:
  void FreeObjects();
  void AllocateBuffers();

  std::vector<TCacheItem<T>> FSlots;
  std::vector<TCacheItem<T>> FScratch;
  int32_t FTop = 0;
  int32_t FInUse = 0;
  int32_t FLowWater = 0;
  int32_t FCount = 0;
  int32_t FLength = 0;
  void* FBlock = nullptr;
  TPointerIntegerArray FBuffers;
};

/// One pool of cached vectors and matrices. Pool 0 serves the main thread and every thread
/// without a pool of its own, under its spin lock; a pool bound to a worker thread (MarkThread)
/// is used by that thread only, without locking.
class TKalvoPool : public TPersistent {
  KALVO_CLASS(TKalvoPool, TPersistent)

  explicit TKalvoPool(int32_t Index);
  /// Reports objects still counted in use (leak message), then destroys the cache.
  ~TKalvoPool() override;

  void SetVecCacheSize(int32_t Count, int32_t Length);
  void SetKalCacheSize(int32_t Count, int32_t Length);

  /// Takes a vector (pool 0 under its lock).
  void GetVec(TVec*& V);
  void GetKal(TKal*& M);
  /// Takes without locking (the caller holds the lock or owns the pool).
  void GetVecUnlocked(TVec*& V);
  void GetKalUnlocked(TKal*& M);
  /// Resets the object and returns it under the lock; the variable becomes nullptr.
  void ReleaseVec(TVec*& V);
  void ReleaseKal(TKal*& M);
  void ReleaseVecUnlocked(TVec*& V);
  void ReleaseKalUnlocked(TKal*& M);
  void CompactVecCache() { FVec.Compact(); }
  void CompactKalCache() { FKal.Compact(); }

  bool TryLock() { return FLock.try_lock(); }
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  bool LockIsFree() const { return FLock.IsFree(); }

  int32_t Index() const { return FIndex; }
  /// Thread bound to the pool; 0 = free.
  uint32_t OwnerThread() const { return FOwner.load(std::memory_order_relaxed); }
  void SetOwnerThread(uint32_t Value) { FOwner.store(Value, std::memory_order_relaxed); }
  const TKalvoCacheList<TVec>& VecCache() const { return FVec; }
  const TKalvoCacheList<TKal>& KalCache() const { return FKal; }
  void* VecBuffer(int32_t Index) const { return FVec.Buffer(Index); }
  void* KalBuffer(int32_t Index) const { return FKal.Buffer(Index); }

private:
  void ReportLeaks();

  TKalvoSpinLock FLock;
  int32_t FIndex;
  std::atomic<uint32_t> FOwner{0};
  TKalvoCacheList<TVec> FVec;
  TKalvoCacheList<TKal> FKal;
};

/// Owner of the pools and of the thread settings of the native libraries. One instance,
/// created at start-up (KalvoController).
class TKalvoController : public TPersistent {
  KALVO_CLASS(TKalvoController, TPersistent)

  /// Block time 0, per-thread mode, the calling thread as main thread, GetThreadCount + 2 pools
  /// with empty caches.
  TKalvoController();
  /// Empties the caches, frees the FFT descriptor cache and the native libraries' buffers.
  ~TKalvoController() override;

  /// Stores the sizes and applies them to every pool.
  void SetVecCacheSize(int32_t Count, int32_t Length);
  void SetKalCacheSize(int32_t Count, int32_t Length);
  /// Rebuilds the pool array (at least one pool); the cache sizes are kept.
  void SetPoolCount(int32_t Count);
  int32_t PoolCount() const { return static_cast<int32_t>(FPools.size()); }
  TKalvoPool& Pools(int32_t Index) const { return *FPools[static_cast<size_t>(Index)]; }
  int32_t VecCacheCount() const { return FVecCacheCount; }
  int32_t VecCacheLength() const { return FVecCacheLength; }
  int32_t KalCacheCount() const { return FKalCacheCount; }
  int32_t KalCacheLength() const { return FKalCacheLength; }

  /// Pool of the calling thread: 0 for the main thread and for threads without a pool.
  int32_t ThreadPoolIndex() const;
  /// Binds a free pool to the calling thread; False when every pool has an owner (the thread
  /// then works through pool 0) or in shared mode.
  bool MarkThread();
  /// Frees the calling thread's pool; raises when objects of it are still taken.
  void UnMarkThread();
  /// Cores of FreeIt.
  void FreeVec(TVec*& V);
  void FreeKal(TKal*& M);
  /// Takes from the first pool whose lock is free (shared mode).
  void GetSharedVec(TVec*& V);
  void GetSharedKal(TKal*& M);
  /// Per-thread mode (the system's) or shared mode (any thread takes from any free pool). Change
  /// it only while no object is taken.
  bool PerThreadMode() const { return FPerThreadMode; }
  void SetPerThreadMode(bool Value);
  uint32_t MainThread() const { return FMainThread; }

  /// Thread count of the primitives (initially the number of processors).
  int32_t GetThreadCount() const { return FThreadCount; }
  /// Thread count of the primitives, the BLAS and the FFT library.
  void SetThreadCount(int32_t N);
  /// Spin time of idle native worker threads, clamped to 0..1000 ms.
  void SetBlockTime(int32_t Milliseconds);
  int32_t BlockTime() const { return FBlockTime; }
  int32_t GetCpuCores() const;
  /// Size of the largest processor cache, in bytes.
  int32_t GetCpuCacheSize() const;
  /// Releases the native libraries' internal buffers.
  void FreeBuffers();

private:
  /// FreeIt core: destroys a plain object, or returns a cache object to its pool (with or
  /// without the pool's lock), refusing a thread-bound pool's object from another thread.
  template <class T>
  void FreeCached(T*& Obj, void (TKalvoPool::*Release)(T*&), void (TKalvoPool::*ReleaseUnlocked)(T*&));

  TKalvoSpinLock FLock;
  std::vector<TKalvoPool*> FPools;
  int32_t FKalCacheCount = 0;
  int32_t FVecCacheCount = 0;
  int32_t FKalCacheLength = 0;
  int32_t FVecCacheLength = 0;
  int32_t FBlockTime = 0;
  int32_t FThreadCount = 1;
  uint32_t FMainThread = 0;
  bool FPerThreadMode = true;
};

/// The controller, created at start-up; nullptr before start-up and after shut-down (CreateIt
/// then makes plain objects that FreeIt destroys).
extern TKalvoController* KalvoController;

/// Temporaries from the calling thread's pool, in argument order.
void CreateIt(TVec*& A);
void CreateIt(TVec*& A, TVec*& B);
void CreateIt(TVec*& A, TVec*& B, TVec*& C);
void CreateIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D);
void CreateIt(TKal*& A);
void CreateIt(TKal*& A, TKal*& B);
void CreateIt(TKal*& A, TKal*& B, TKal*& C);
void CreateIt(TKal*& A, TKal*& B, TKal*& C, TKal*& D);
/// Gives temporaries back, last argument first, and clears the variables. A nullptr variable is
/// skipped; an object not from the cache is destroyed.
void FreeIt(TVec*& A);
void FreeIt(TVec*& A, TVec*& B);
void FreeIt(TVec*& A, TVec*& B, TVec*& C);
void FreeIt(TVec*& A, TVec*& B, TVec*& C, TVec*& D);
void FreeIt(TKal*& A);
void FreeIt(TKal*& A, TKal*& B);
void FreeIt(TKal*& A, TKal*& B, TKal*& C);
void FreeIt(TKal*& A, TKal*& B, TKal*& C, TKal*& D);

// ---------------------------------------------------------------------------------------------
// Scope guards for temporaries

/// One temporary (T = TVec or TKal) taken on construction and given back when the guard goes.
/// Neither copied nor moved: it belongs to the routine, and the thread, that took it.
template <class T> class TKalvoTemp {
public:
  TKalvoTemp() { CreateIt(FObj); }
  ~TKalvoTemp() { FreeIt(FObj); }
  TKalvoTemp(const TKalvoTemp&) = delete;
  TKalvoTemp& operator=(const TKalvoTemp&) = delete;

  T* operator->() const { return FObj; }
  T& operator*() const { return *FObj; }
  /// The temporary itself, for routines that take a pointer.
  T* Get() const { return FObj; }

private:
  T* FObj = nullptr;
};

/// Several temporaries, taken in order and given back last first; binds as a structured binding
/// of pointers: auto [a, b] = CreateTemps<TVec, TKal>();
template <class... T> class TKalvoTemps {
public:
  TKalvoTemps() { TakeFrom<0>(); }
  ~TKalvoTemps() { GiveFrom<sizeof...(T)>(); }
  TKalvoTemps(const TKalvoTemps&) = delete;
  TKalvoTemps& operator=(const TKalvoTemps&) = delete;

  /// Temporary I (what a structured binding calls).
  template <size_t I> auto* get() const { return std::get<I>(FObjs); }

private:
  template <size_t I> void TakeFrom() {
    if constexpr (I < sizeof...(T)) {
      CreateIt(std::get<I>(FObjs));
      try {
        TakeFrom<I + 1>();
      } catch (...) {
        FreeIt(std::get<I>(FObjs));
        throw;
      }
    }
  }
  template <size_t I> void GiveFrom() {
    if constexpr (I > 0) {
      FreeIt(std::get<I - 1>(FObjs));
      GiveFrom<I - 1>();
    }
  }
  std::tuple<T*...> FObjs{};
};

/// Temporaries of the given kinds: auto [a, b] = CreateTemps<TVec, TVec>();
template <class... T> TKalvoTemps<T...> CreateTemps() { return {}; }

// ---- Free routines: element-wise ----

// ---- Free routines: transforms ----

// ---- Free routines: statistics ----

// ---- Free routines: vector operations ----

/// Root mean square of Vec's values (real or complex); NaN when empty.
TSample Rms(const TKalvo& Vec);
/// Sum of |x|² of Vec's values: the square of the Euclidean norm; NaN when empty.
TSample SumOfSquares(const TKalvo& Vec);
/// Vec becomes a real vector of N1 + N2 + N3 + N4 floats; P1 .. P4 point to its four consecutive
/// parts (work space of native routines).
void SplitWork(TVec& Vec, int32_t N1, int32_t N2, int32_t N3, int32_t N4, TSample*& P1, TSample*& P2,
               TSample*& P3, TSample*& P4);

/// Display down-sampling of all of Src into Dst: blocks of Src.Length div Width values give
/// (maximum, minimum) pairs. Mode 0 cuts the blocks at equal steps of SrcX (both X vectors
/// required); Mode 2 reduces only blocks longer than 3, other modes blocks longer than 2 (shorter
/// blocks copy Src). DstX receives the X of every value (pairs share their X): from SrcX when
/// given, else the block starts. A complex Src is reduced part by part.
void PixelDownSample(TVec& Dst, int32_t Width, const TVec& Src, const TVec* SrcX = nullptr, TVec* DstX = nullptr,
                     int32_t Mode = 1);
/// PixelDownSample of Src's elements Index .. Index + Len - 1.
void PixelDownSample(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                     TVec* DstX, int32_t Mode);
/// The X-binning of mode 0 with the block length given instead of derived from a width: blocks
/// of BlockLength values (no reduction for 2 or less) give (maximum, minimum) pairs at equal
/// steps of SrcX.
void PixelDownSampleBlocks(TVec& Dst, int32_t BlockLength, const TVec& Src, const TVec& SrcX, TVec& DstX);
/// The maximum of every block of Trunc(Src.Length / Width) values (blocks of 2 or fewer copy
/// Src); DstX as PixelDownSample gives it, one X per block.
void DownSampleMax(TVec& Dst, int32_t Width, const TVec& Src, const TVec* SrcX = nullptr, TVec* DstX = nullptr);
void DownSampleMax(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                   TVec* DstX);
/// The minimum of every block, as DownSampleMax.
void DownSampleMin(TVec& Dst, int32_t Width, const TVec& Src, const TVec* SrcX = nullptr, TVec* DstX = nullptr);
void DownSampleMin(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                   TVec* DstX);

// ---- Free routines: matrices and linear algebra ----

class TStringList;

/// Number of Delimiter-separated items of line Row: every delimiter counts one item unless it ends
/// the line, and the end of the line counts one more.
int32_t StringColumnCount(const TStringList& List, int32_t Row, const std::string& Delimiter);

// ---- Free routines: streams and vector lists ----

/// Bytes of one stored value in Precision, doubled when Complex; 0 for a value outside the type.
int32_t PrecisionBytes(TPrecision Precision, bool Complex);
/// "float, 4 bytes", "integer, 2 bytes", ... in the order of TPrecision; "Unknown" otherwise.
std::string PrecisionName(TPrecision Precision);

/// Writes Count elements (2·Count floats when Complex) of Values in Precision: singles as they
/// are; integer precisions rounded toward zero (rnTrunc) or to nearest even (rnRound) and
/// saturated; prCardinal with negative values and NaN as 0; mu-law and A-law as G.711 codes;
/// prInt24 as 3 bytes, low byte first. prDouble raises "Kalvo is in single precision!".
void WriteValuesToStream(TStream& Stream, const TSample* Values, TPrecision Precision, bool Complex, int32_t Count,
                         TRounding Rounding);
/// The same into Buffer (PrecisionBytes(Precision, Complex)·Count bytes).
void WriteValuesToBuffer(void* Buffer, const TSample* Values, TPrecision Precision, bool Complex, int32_t Count,
                         TRounding Rounding);
/// Reads Count elements stored in Precision into Values as singles. Elements the stream does not
/// hold any more are set to 0; no error is raised.
void ReadValuesFromStream(TStream& Stream, TSample* Values, TPrecision Precision, bool Complex, int32_t Count);
/// The same from Buffer.
void ReadValuesFromBuffer(const void* Buffer, TSample* Values, TPrecision Precision, bool Complex, int32_t Count);

/// The string record: 32-bit length, then the characters.
void StreamWriteString(TStream& Stream, const std::string& S);
/// Reads a string record, keeping at most 254 characters: the excess of a longer record is
/// skipped, a negative length reads as 0. A record the stream does not hold raises EReadError.
std::string StreamReadString(TStream& Stream);
/// Count floats into a new array A; true when all of them were read. A stream that cannot hold
/// Count floats leaves A empty, reads nothing and gives false.
bool ReadSingles(TStream& Stream, int32_t Count, TSingleArray& A);
/// Writes all of A; true when all bytes were written.
bool WriteSingles(TStream& Stream, const TSingleArray& A);

/// List of vectors that frees the vectors it owns (those it created, and those added as owned)
/// when they are deleted, the list is cleared or it goes away.
class TVecList : public TObject {
  KALVO_CLASS(TVecList, TObject)

  TVecList() = default;
  /// Clear.
  ~TVecList() override;

  /// Appends a new vector that the list owns; returns its index.
  virtual int32_t Add();
  /// Appends Src, owned by the list when Owned; returns its index. Raises "TVecList.Add: Src =
  /// nil" and, when Owned and Src is owned already, "TVecList.Add: Src.Owned already true!".
  virtual int32_t Add(TVec* Src, bool Owned);
  /// As long as List (new owned vectors at the end, or deletions from the end), every vector
  /// assigned from List's vector at the same index.
  virtual void Assign(const TVecList& List);
  /// 32-bit count, then every vector's stream (each with its own StorePrecision).
  virtual void SaveToStream(TStream& Stream) const;
  /// Reloads the vectors in order from a stream of SaveToStream, adding owned vectors when the
  /// stream holds more and deleting from the end when it holds fewer. The whole stream is
  /// checked first: a damaged or short one raises and leaves the list and its vectors as they were.
  virtual void LoadFromStream(TStream& Stream);
  /// Frees the vector when the list owns it, then removes the entry.
  virtual void Delete(int32_t Index);
  /// Deletes every entry, last first.
  virtual void Clear();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  /// Adds new owned vectors or deletes from the end until Value entries remain.
  void SetCount(int32_t Value);
  /// Vector Index; EListError outside 0..Count-1.
  TVec* Items(int32_t Index) const;
  TVec* operator[](int32_t Index) const { return Items(Index); }

private:
  struct TEntry {
    TVec* Vec;
    bool Owns;  ///< the list frees Vec (while Vec.Owned is still set)
  };
  void CheckIndex(int32_t Index) const;
  std::vector<TEntry> FItems;
};

// ---- Free routines: values as text ----

}  // namespace kalvo

template <class... T> struct std::tuple_size<kalvo::TKalvoTemps<T...>> : std::integral_constant<size_t, sizeof...(T)> {};
template <size_t I, class... T> struct std::tuple_element<I, kalvo::TKalvoTemps<T...>> {
  using type = std::tuple_element_t<I, std::tuple<T*...>>;
};
