// Signal generator: each block is the value of a small formula of up to 21 lines in postfix
// order (functions first, then the operators that combine them). Functions that run on from block
// to block keep their phase or running sample count in their line.
//
// Line stream: packed 76-byte records. Record 0 holds the line count as int32 at byte 71 (its
// other bytes 0). Record k ≥ 1 holds line k−1: byte 0 Active, 1 Kind, 2 Function, 3 Operator,
// 4 Complex, 5–60 the seven parameters as little-endian doubles, 61 Continuous, 62 Resync, 63–75 0.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "signal/tools/Signal.h"
#include "signal/tools/FrequencyDomain.h"
#include "signal/tools/StreamTemplates.h"
#include "signal/utils/Tones.h"

namespace kalvo {

/// Most lines of a formula, and most reductions of one evaluation.
constexpr int GeneratorMaxLines = 21;
constexpr int GeneratorMaxReductions = 30;
/// Bytes of one record of the line stream.
constexpr int FuncSignalRecordSize = 76;

/// Line kinds.
enum : uint8_t { fkFunction = 0, fkOperator = 1 };
/// Function tokens: 0 sine, 1 unit impulse, 2 impulse train, 3 triangle, 4 square, 5 Gaussian
/// noise, 6 uniform noise, 7 chirp, 8 constant, 9..16 the data of inputs 0..7.
enum : uint8_t {
  gfSine, gfUnitImpulse, gfImpulse, gfTriangle, gfSquare, gfRandGauss, gfRandUniform, gfChirp, gfConstant, gfInput0
};
/// Operator tokens: 0..3 binary element-wise, 4..12 unary in place, 13 limiter.
enum : uint8_t { goAdd, goSub, goMul, goDiv, goSin, goCos, goTan, goExp, goLn, goLog, goAbs, goRound, goTrunc, goLimit };

/// One formula line: what the template stores, and its run-time state.
struct TFuncSignalRecord {
  uint8_t Active = 0;
  uint8_t Kind = fkFunction;
  uint8_t Function = 0;
  uint8_t Operator = 0;
  uint8_t Complex = 0;
  std::array<double, 7> P{};
  uint8_t Continuous = 0;
  uint8_t Resync = 0;

  // Run time
  std::unique_ptr<TVec> Vec;
  TCToneState Tone;
  TCTriangleState Triangle;
  /// Samples generated since the line was prepared (pulse trains, square waves, chirps).
  int64_t Total = 0;
  bool Evaluated = false;
  /// A continuous noise line has drawn its first values.
  bool Seeded = false;

  /// The stored fields of Source (not the run-time state).
  void AssignFields(const TFuncSignalRecord& Source);
};

/// The lines of one formula; owns its records.
class TFuncSignalList : public TStreamedList {
  KALVO_CLASS(TFuncSignalList, TStreamedList)

  TFuncSignalList() = default;
  ~TFuncSignalList() override;

  TFuncSignalRecord* Lines(int Index) const { return static_cast<TFuncSignalRecord*>(Items(Index)); }
  /// Appends a copy of the stored fields of Line; returns its index.
  int AddLine(const TFuncSignalRecord& Line);
  void Delete(int Index) override;
  void WriteToStream(TStream& Stream) override;
  /// Replaces the lines by those of the stream; a damaged stream raises EReadError and leaves
  /// the list as it was.
  void ReadFromStream(TStream& Stream) override;
};

/// The generator's formula templates; the current template's lines are GetTemplate.
class TSignalSounds : public TStreamTemplates {
  KALVO_CLASS(TSignalSounds, TStreamTemplates)

  explicit TSignalSounds(TAnalysis* AOwner);
  ~TSignalSounds() override;
  TFuncSignalList* GetTemplate() const { return FLines.get(); }

private:
  std::unique_ptr<TFuncSignalList> FLines;
};

/// Called when a line is marked for resynchronisation.
using TOnResync = std::function<void(TObject* Sender, int LineIndex)>;

/// Source of blocks of Length samples computed from the current formula of Sounds.
class TSignalGenerator : public TSignal {
  KALVO_CLASS(TSignalGenerator, TSignal)

  /// Sampling frequency 128, no lines loaded.
  explicit TSignalGenerator(TComponent* AOwner);
  ~TSignalGenerator() override;
  static void DeclareProperties(TPropertyBuilder<TSignalGenerator>& P);

  std::string GetEditorFormClassName() const override { return "TSignalGenForm"; }
  /// Stores the working lines into the selected template first.
  void SaveToStream(TStream& Stream) override;
  /// Deselects the template first, so that the stream decides templates, selection and lines;
  /// a stream that is refused leaves them as they were.
  void LoadFromStream(TStream& Stream) override;
  /// The lines are loaded again on the next update.
  void Reset() override;
  /// One block; evaluation errors give zeros and ErrorText, never an exception.
  TPipeState InternalUpdate() override;

  /// Copies template line Index into working line Index and prepares it.
  void LoadLine(int Index);
  bool LinesLoaded() const { return FLinesLoaded; }
  void SetLinesLoaded(bool Value) { FLinesLoaded = Value; }
  /// Restarts line Index at the next block and fires OnResync.
  void Resync(int Index);
  void ResyncAll();

  TSignalSounds* Sounds() const { return FSounds.get(); }
  void SetSounds(TSignalSounds*) {}
  TPhaseUnits PhaseUnits() const { return FPhaseUnits; }
  void SetPhaseUnits(TPhaseUnits Value) { FPhaseUnits = Value; }
  /// Text of the last evaluation error; empty after a good block.
  const std::string& ErrorText() const { return FErrorText; }
  /// Working line Index (0..20).
  TFuncSignalRecord& Line(int Index) { return FLines.at(static_cast<size_t>(Index)); }

  TOnResync OnResync;

private:
  void ResetLineState(TFuncSignalRecord& L);
  void PrepareLine(TFuncSignalRecord& L);
  void EvaluateLine(TFuncSignalRecord& L);
  void Evaluate();
  /// Raises Msg after recording it as the error text and asking for the lines to be reloaded.
  [[noreturn]] void Fail(const std::string& Msg);

  std::unique_ptr<TSignalSounds> FSounds;
  std::array<TFuncSignalRecord, GeneratorMaxLines> FLines;
  std::vector<TFuncSignalRecord*> FEval;
  std::string FErrorText;
  TPhaseUnits FPhaseUnits = puRad;
  bool FLinesLoaded = false;
};

/// List of generators.
class TSignalGeneratorList : public TSignalList {
  KALVO_CLASS(TSignalGeneratorList, TSignalList)
  explicit TSignalGeneratorList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override;
  TSignalGenerator* GetItems(int Index) const { return static_cast<TSignalGenerator*>(Items(Index)); }
};

/// Display name of a function token (taken modulo 128); "Unrecognized" outside the table.
std::string GeneratorFunctionName(int Token);
/// Display name of an operator token (taken modulo 128); "Unrecognized" outside the table.
std::string GeneratorOperatorName(int Token);

}  // namespace kalvo
