/*
 * Generates signal blocks from a list of lines that form an expression in postfix order: function
 * lines produce waveforms, noise or copies of inputs, and operator lines combine the results
 * before them. InternalUpdate copies the template's lines into working lines when they are not
 * loaded yet, collects the active ones in FEval and lets Evaluate reduce them to a single vector.
 * Working lines keep oscillator state and a sample count between blocks, so continuous waveforms
 * run on without a break. Reset or a Resync flag makes them start again. Errors in the expression
 * give a zero block and a message in FErrorText, whereas errors while loading lines leave
 * InternalUpdate as exceptions.
 */
#include "signal/processing/Generator.h"

#include <cmath>
#include <cstring>
#include <random>

#include "signal/processing/Demux.h"

namespace kalvo {

namespace {

// Phases are entered in degrees: 90 * DegToRad is about 1.5708.
constexpr double DegToRad = 0.017453292;
// Limit for a line's running sample count; it lies below the largest signed 32-bit value,
// 2147483647.
constexpr int64_t TotalWrap = 2100000001;
constexpr int InputCount = 8;

// Both tests depend on the order of the operator codes: the binary ones come first, then the unary
// ones from goSin to goLimit. A code above goLimit is neither.
bool IsBinary(uint8_t Op) { return Op <= goDiv; }
bool IsUnary(uint8_t Op) { return Op >= goSin && Op <= goLimit; }

// Writes a real waveform into V (imaginary parts 0 for complex lines).
template <class F> void FillReal(TVec& V, F Value) {
  const int n = V.Length();
  if (V.Complex()) {
    TCplx* c = V.CValues();
    for (int i = 0; i < n; ++i) c[i] = {static_cast<TSample>(Value(i)), 0};
  } else {
    TSample* r = V.Values();
    for (int i = 0; i < n; ++i) r[i] = static_cast<TSample>(Value(i));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines

void TFuncSignalRecord::AssignFields(const TFuncSignalRecord& Source) {
  Active = Source.Active;
  Kind = Source.Kind;
  Function = Source.Function;
  Operator = Source.Operator;
  Complex = Source.Complex;
  P = Source.P;
  Continuous = Source.Continuous;
  Resync = Source.Resync;
}

TFuncSignalList::~TFuncSignalList() { Clear(); }

int TFuncSignalList::AddLine(const TFuncSignalRecord& Line) {
  auto* r = new TFuncSignalRecord;
  r->AssignFields(Line);
  return Add(r);
}

void TFuncSignalList::Delete(int Index) {
  delete Lines(Index);
  TStreamedList::Delete(Index);
}

// A header record with the line count at byte 71 precedes one record per line, all of the same
// size. In a line record the seven doubles of P take bytes 5 to 60, followed by the Continuous and
// Resync flags.
void TFuncSignalList::WriteToStream(TStream& Stream) {
  uint8_t rec[FuncSignalRecordSize] = {};
  const int32_t count = Count();
  std::memcpy(rec + 71, &count, 4);
  Stream.WriteBuffer(rec, FuncSignalRecordSize);
  for (int i = 0; i < count; ++i) {
    const TFuncSignalRecord& l = *Lines(i);
    // Clears the header's count, which would otherwise remain at byte 71 of the line records.
    std::memset(rec, 0, sizeof rec);
    rec[0] = l.Active;
    rec[1] = l.Kind;
    rec[2] = l.Function;
    rec[3] = l.Operator;
    rec[4] = l.Complex;
    std::memcpy(rec + 5, l.P.data(), 56);
    rec[61] = l.Continuous;
    rec[62] = l.Resync;
    Stream.WriteBuffer(rec, FuncSignalRecordSize);
  }
}

void TFuncSignalList::ReadFromStream(TStream& Stream) {
  uint8_t rec[FuncSignalRecordSize];
  Stream.ReadBuffer(rec, FuncSignalRecordSize);
  int32_t count = 0;
  std::memcpy(&count, rec + 71, 4);
  // Multiplying in 64 bits keeps a huge count from overflowing and slipping past the comparison
  // with the bytes left.
  if (count < 0 || int64_t{count} * FuncSignalRecordSize > Stream.Size() - Stream.Position())
    throw EReadError("Stream read error");
  std::vector<std::unique_ptr<TFuncSignalRecord>> lines;
  for (int i = 0; i < count; ++i) {
    Stream.ReadBuffer(rec, FuncSignalRecordSize);
    auto l = std::make_unique<TFuncSignalRecord>();
    l->Active = rec[0];
    l->Kind = rec[1];
    l->Function = rec[2];
    l->Operator = rec[3];
    l->Complex = rec[4];
    std::memcpy(l->P.data(), rec + 5, 56);
    l->Continuous = rec[61];
    l->Resync = rec[62];
    lines.push_back(std::move(l));
  }
  // The present lines are dropped only after the whole stream has been read; until then the unique
  // pointers free the new lines if a read throws.
  Clear();
  for (auto& l : lines) Add(l.release());
}

TSignalSounds::TSignalSounds(TAnalysis* AOwner)
    : TStreamTemplates(AOwner), FLines(std::make_unique<TFuncSignalList>()) {
  SetSettingsList(FLines.get());
}

// Detaches the line list from the base class, whose destructor runs after FLines is gone.
TSignalSounds::~TSignalSounds() { SetSettingsList(nullptr); }

// ---------------------------------------------------------------------------------------------
// TSignalGenerator

TSignalGenerator::TSignalGenerator(TComponent* AOwner)
    : TSignal(AOwner), FSounds(std::make_unique<TSignalSounds>(this)) {
  SetMultipleInputs(true);
  Inputs()->SetCount(0);
  SetSamplingFrequency(128);
  for (TFuncSignalRecord& l : FLines) {
    // Each working line owns its vector from the start, so loading and evaluating can use Vec
    // without a null test.
    l.Vec = std::make_unique<TVec>();
    l.Continuous = 1;
  }
}

TSignalGenerator::~TSignalGenerator() = default;

void TSignalGenerator::DeclareProperties(TPropertyBuilder<TSignalGenerator>& P) {
  P.Object("Inputs", &TSignalGenerator::Inputs).Stored(&TSignalGenerator::IsInputStored);
  P.Object("Sounds", &TSignalGenerator::Sounds);
  P.Enum("PhaseUnits", &TSignalGenerator::PhaseUnits, &TSignalGenerator::SetPhaseUnits, puRad);
  P.Event("OnResync");
}

void TSignalGenerator::SaveToStream(TStream& Stream) {
  FSounds->RefreshTemplate();
  TSignal::SaveToStream(Stream);
}

void TSignalGenerator::LoadFromStream(TStream& Stream) {
  FSounds->LoadDeselected([&] { TSignal::LoadFromStream(Stream); });
}

// Clearing the flag makes the next update copy the lines from the template again, which also
// restarts their phases and noise.
void TSignalGenerator::Reset() {
  TSignal::Reset();
  FLinesLoaded = false;
}

void TSignalGenerator::ResetLineState(TFuncSignalRecord& L) {
  L.Tone = {};
  L.Triangle = {};
  L.Total = 0;
  L.Seeded = false;
}

// Copies template line Index into the working line of the same index and restarts it. An operator
// line needs no samples, so its vector is emptied.
void TSignalGenerator::LoadLine(int Index) {
  const TFuncSignalRecord& src = *FSounds->GetTemplate()->Lines(Index);
  TFuncSignalRecord& l = Line(Index);
  l.Active = src.Active;
  l.Kind = src.Kind;
  ResetLineState(l);
  if (l.Kind == fkFunction) {
    l.Function = src.Function;
    l.Complex = src.Complex;
    l.Continuous = src.Continuous;
    l.P = src.P;
    // Sizing comes before PrepareLine, which may already fill the vector with noise.
    l.Vec->Size(Length(), l.Complex != 0);
    PrepareLine(l);
  } else {
    l.Operator = src.Operator;
    l.P = src.P;
    l.Vec->Size(0);
  }
}

// Sets up the state that a function line needs before its first sample. It runs when a line is
// loaded and again whenever EvaluateLine restarts it; a sampling frequency of 0 is refused for all
// functions, even those that do not use it.
void TSignalGenerator::PrepareLine(TFuncSignalRecord& L) {
  const double fs = SamplingFrequency();
  if (fs == 0) throw Exception("SamplingFrequency = 0");
  // Cycles per sample: 16 Hz at a sampling frequency of 128 gives 0.125, one period in 8 samples.
  const auto r = static_cast<TSample>(L.P[0] / fs);
  const bool complex = L.Complex != 0;
  switch (L.Function) {
    case gfSine:
      ToneInit(L.Tone, complex, static_cast<TSample>(std::fabs(L.P[2])), L.P[1] * DegToRad, r);
      break;
    case gfTriangle:
      TriangleInit(L.Triangle, complex, static_cast<TSample>(L.P[3]), static_cast<TSample>(std::fabs(L.P[2])),
                   L.P[1] * DegToRad, r);
      break;
    case gfUnitImpulse:
    case gfImpulse:
      L.Total = 0;
      break;
    case gfRandGauss:
      if (!L.Continuous)
        L.Vec->RandGauss(999, static_cast<TSample>(L.P[0]), static_cast<TSample>(std::fabs(L.P[1])));
      break;
    case gfRandUniform:
      if (!L.Continuous) L.Vec->RandUniform(999, static_cast<TSample>(L.P[0]), static_cast<TSample>(L.P[1]));
      break;
    default:
      if (L.Function >= gfInput0 && L.Function < gfInput0 + InputCount) {
        if (L.Function - gfInput0 > Inputs()->Count() - 1) throw Exception("i > Inputs.Count-1");
        // InternalUpdate switches the use of inputs off before loading, so it ends up on only if
        // some line refers to an input.
        SetUsesInputs(true);
      }
      break;
  }
}

// Fills the line's vector with the next block, at most once per update. The Evaluated flag also
// protects intermediate results: Evaluate stores them in the vector of the first operand, which
// must not be generated anew.
void TSignalGenerator::EvaluateLine(TFuncSignalRecord& L) {
  if (L.Kind == fkOperator) throw Exception("Formula error!");
  if (L.Evaluated) return;
  // A line that is not continuous starts from its initial state in each block; Resync does the
  // same once for a continuous line and is then cleared.
  if (!L.Continuous || L.Resync) {
    ResetLineState(L);
    PrepareLine(L);
    L.Resync = 0;
  }
  const int n = Length();
  TVec& v = *L.Vec;
  if (L.Function != gfRandGauss && L.Function != gfRandUniform) v.Size(n, L.Complex != 0);
  const double T = SamplingTime();
  const std::array<double, 7>& p = L.P;
  // Read after the possible restart above, so that a restarted line counts from 0.
  const double total = static_cast<double>(L.Total);
  switch (L.Function) {
    case gfSine:
      ToneGenerate(v, L.Tone);
      break;
    case gfUnitImpulse:
      v.SetZero();
      if (n > 0) {
        // Integer division: a block of 256 samples starts with 128, one of 5 samples with 2.
        if (v.Complex()) v.CValues()[0] = {static_cast<TSample>(n / 2), 0};
        else v.Values()[0] = static_cast<TSample>(n / 2);
      }
      break;
    case gfImpulse: {
      // The period consists of high time p[0], low time p[1], rise p[2] and fall p[3], converted
      // to degrees. With 2, 4, 1 and 1 the period is 8: the pulse rises up to 45 degrees, stays at
      // p[4] up to 135, falls until 180 and is 0 for the rest.
      const double period = p[0] + p[1] + p[2] + p[3];
      const double u = 360 * p[2] / period, h = 360 * p[0] / period, f = 360 * p[3] / period;
      FillReal(v, [&](int i) {
        const double phi = std::fmod((i + total) * 360 * T / (n * period), 360.0);
        // Without a rise time u is 0 and this branch is not taken, so there is no division by
        // zero; the fall branch behaves likewise when f is 0.
        if (phi < u) return p[4] * phi / u;
        if (phi < u + h) return p[4];
        if (phi < u + h + f) return p[4] * (1 - (phi - u - h) / f);
        return 0.0;
      });
      break;
    }
    case gfTriangle:
      TriangleGenerate(v, L.Triangle);
      break;
    case gfSquare:
      FillReal(v, [&](int i) {
        // T / n is the time step of one sample and p[0] the frequency. With phase p[1] = 0,
        // amplitude p[2] = 2 and offset p[3] = 0.5, the first half of a period is 2.5 and the
        // second -1.5.
        const double phi = std::fmod((i + total) * 360 * p[0] * T / n + p[1], 360.0);
        return phi >= 0 && phi < 180 ? p[3] + p[2] : p[3] - p[2];
      });
      break;
    case gfRandGauss:
    case gfRandUniform: {
      const bool gauss = L.Function == gfRandGauss;
      v.Size(n, L.Complex != 0);
      if (!L.Continuous) {
        if (gauss) v.RandGauss();
        else v.RandUniform();
      } else if (!L.Seeded) {
        // A continuous noise line draws a seed once and then carries on in later blocks; a restart
        // clears Seeded and leads to a new seed.
        const uint32_t seed = std::random_device{}();
        if (gauss) v.RandGauss(seed, static_cast<TSample>(p[0]), static_cast<TSample>(std::fabs(p[1])));
        else v.RandUniform(seed, static_cast<TSample>(p[0]), static_cast<TSample>(p[1]));
        L.Seeded = true;
      } else if (gauss) {
        v.RandGauss(static_cast<TSample>(p[0]), static_cast<TSample>(std::fabs(p[1])));
      } else {
        v.RandUniform(static_cast<TSample>(p[0]), static_cast<TSample>(p[1]));
      }
      break;
    }
    case gfChirp: {
      // The sweep lasts one block, or p[6] blocks when that is not 0. With n = 1000 and p[6] = 2
      // it covers 2000 samples, and the running total carries it across the block border.
      const double nn = p[6] != 0 ? std::round(n * p[6]) : n;
      const double tt = p[6] != 0 ? T * p[6] : T;
      // The phase k * (a * k / 2 + b) has the slope b at the start and a * nn + b at the end, so
      // the frequency moves linearly from p[0] to p[4]. For 10 to 50 Hz over 1000 samples in 1 s,
      // the step grows from 0.01 to 0.05 cycles per sample. The amplitude goes linearly from p[2]
      // to p[5] around the offset p[3].
      const double a = 2 * M_PI * (p[4] - p[0]) * tt / (nn * nn), b = 2 * M_PI * p[0] * tt / nn;
      FillReal(v, [&](int i) {
        const double k = nn > 0 ? std::fmod(i + total, nn) : 0;
        return std::sin(std::fmod(k * (a * k / 2 + b), 2 * M_PI)) * ((nn - k) * p[2] + k * p[5]) / nn + p[3];
      });
      break;
    }
    case gfConstant:
      if (v.Complex()) v.SetVal(TCplx{static_cast<TSample>(p[0]), static_cast<TSample>(p[1])});
      else v.FillValue(static_cast<TSample>(p[0]));
      break;
    default:
      if (L.Function >= gfInput0 && L.Function < gfInput0 + InputCount) {
        const int k = L.Function - gfInput0;
        auto* item = k < Inputs()->Count() ? static_cast<TSignalConnectItem*>(Inputs()->Items(k)) : nullptr;
        auto* in = item ? dynamic_cast<TSignal*>(item->Input()) : nullptr;
        if (!in) throw Exception("i > Inputs.Count-1");
        // A copy, because the operators change the line's vector in place and the input's data
        // must stay intact.
        v.Copy(*in->Data());
      } else {
        v.SetZero();
      }
      break;
  }
  L.Total += n;
  if (L.Total >= TotalWrap) L.Total = 0;
  L.Evaluated = true;
}

// Unlike the other errors in Evaluate, this one keeps its own message and makes the next update
// reload the lines.
void TSignalGenerator::Fail(const std::string& Msg) {
  FErrorText = Msg;
  FLinesLoaded = false;
  throw Exception(Msg);
}

// Reduces FEval from the left: the first operator found takes the one or two entries before it,
// and its result replaces them. The sequence x, y, +, Abs becomes x, Abs and then x, whose vector
// finally goes to Data. With no active line, Data is left as it is.
void TSignalGenerator::Evaluate() {
  FErrorText.clear();
  if (FEval.empty()) return;
  try {
    if (FEval.size() == 1) EvaluateLine(*FEval[0]);
    int reductions = 0;
    // The limit on reductions also ends the loop for an operator code that is neither binary nor
    // unary, since such an entry removes nothing from FEval.
    while (FEval.size() > 1 && reductions < GeneratorMaxReductions) {
      size_t i = 0;
      while (i + 1 < FEval.size() && FEval[i]->Kind != fkOperator) ++i;
      if (FEval[i]->Kind != fkOperator) Fail("Invalid expression: Missing operator!");
      ++reductions;
      const TFuncSignalRecord& op = *FEval[i];
      if (IsBinary(op.Operator)) {
        // Since i is the first operator, the entries before it are operands; only their number
        // needs checking.
        if (i < 2) throw Exception("Formula error!");
        TFuncSignalRecord& a = *FEval[i - 2];
        TFuncSignalRecord& b = *FEval[i - 1];
        EvaluateLine(a);
        EvaluateLine(b);
        // Lengths can differ because an input line takes over the length of its input instead of
        // this component's.
        if (a.Vec->Length() != b.Vec->Length()) throw Exception("Lengths differ");
        switch (op.Operator) {
          case goAdd: a.Vec->Add(*b.Vec); break;
          case goSub: a.Vec->Sub(*b.Vec); break;
          case goMul: a.Vec->Mul(*b.Vec); break;
          default: a.Vec->Divide(*b.Vec); break;
        }
        a.Evaluated = true;
        // Removes the second operand and the operator: with i = 2 entries 1 and 2 go, and entry 0
        // holds the result.
        FEval.erase(FEval.begin() + static_cast<std::ptrdiff_t>(i - 1), FEval.begin() + static_cast<std::ptrdiff_t>(i + 1));
      } else if (IsUnary(op.Operator)) {
        if (i < 1) throw Exception("Formula error!");
        TFuncSignalRecord& a = *FEval[i - 1];
        EvaluateLine(a);
        TVec& v = *a.Vec;
        switch (op.Operator) {
          case goSin: v.Sin(); break;
          case goCos: v.Cos(); break;
          case goTan: v.Tan(); break;
          case goExp: v.Exp(); break;
          case goLn: v.Ln(); break;
          case goLog: v.Log10(); break;
          case goAbs: v.Abs(); break;
          case goRound: v.Round(); break;
          case goTrunc: v.Trunc(); break;
          // This is goLimit, the only unary code without a case of its own; both bounds come from
          // the operator line's P.
          default:
            v.ThreshTop(static_cast<TSample>(op.P[0]));
            v.ThreshBottom(static_cast<TSample>(op.P[1]));
            break;
        }
        a.Evaluated = true;
        FEval.erase(FEval.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (FEval.size() > 1) Fail("Expression stack size limit exceeded!");
    Data()->Copy(*FEval[0]->Vec);
  } catch (const std::exception&) {
    // A message set by Fail is kept; other exceptions give this general text. The block becomes
    // zero and the pipe goes on, as InternalUpdate still returns pipeOK.
    if (FErrorText.empty()) FErrorText = "Invalid expression!";
    Data()->SetZero();
  }
}

TPipeState TSignalGenerator::InternalUpdate() {
  TFuncSignalList* lines = FSounds->GetTemplate();
  const int count = lines->Count();
  if (!FLinesLoaded) {
    if (count > GeneratorMaxLines) throw Exception("Max stack size = 21!");
    SetUsesInputs(false);
    for (int i = 0; i < count; ++i) LoadLine(i);
    // Set only after all lines have loaded, so an exception in LoadLine leads to a fresh attempt
    // at the next update.
    FLinesLoaded = true;
  }
  FEval.clear();
  for (int i = 0; i < std::min(count, GeneratorMaxLines); ++i) {
    TFuncSignalRecord& l = Line(i);
    // Inactive lines, operators included, are left out as if they were not in the list; the
    // remaining lines must still form a complete expression.
    if (!l.Active) continue;
    l.Evaluated = false;
    FEval.push_back(&l);
  }
  Evaluate();
  return pipeOK;
}

void TSignalGenerator::Resync(int Index) {
  if (Index - 1 > FSounds->GetTemplate()->Count()) throw Exception("(TemplateLineIndex-1) > Template.Count");
  if (Index < 0 || Index >= GeneratorMaxLines) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  // Only marks the line: EvaluateLine restarts it at its next evaluation. The event follows once
  // the mark is set.
  Line(Index).Resync = 1;
  if (OnResync) OnResync(this, Index);
}

void TSignalGenerator::ResyncAll() {
  const int count = std::min(FSounds->GetTemplate()->Count(), GeneratorMaxLines);
  for (int i = 0; i < count; ++i) Resync(i);
}

TKalComponent* TSignalGeneratorList::CreateItem() { return new TSignalGenerator(nullptr); }

std::string GeneratorFunctionName(int Token) {
  static const char* const names[] = {"Sine",      "Unit impulse", "Impulse",     "Triangle", "Square",
                                      "RandGauss", "RandUniform",  "Chirp",       "Constant"};
  // Folds the token into 0 to 127, negative values included: -1 gives 127 and 130 gives 2. The
  // table must have an entry for each token below gfInput0, in the order of the codes.
  Token = ((Token % 128) + 128) % 128;
  if (Token < gfInput0) return names[Token];
  if (Token < gfInput0 + InputCount) return "Input " + IntToStr(Token - gfInput0);
  return "Unrecognized";
}

std::string GeneratorOperatorName(int Token) {
  static const char* const names[] = {"+",  "-",   "*",   "/",     "Sin",   "Cos", "Tan",
                                      "Exp", "Ln", "Log", "Abs", "Round", "Trunc", "Limit"};
  Token = ((Token % 128) + 128) % 128;
  // The table ends with the entry for goLimit, so this comparison also keeps the index inside it.
  return Token <= goLimit ? names[Token] : "Unrecognized";
}

namespace {
// The comma expression makes the call during start-up and yields the value for the constant, which
// exists for this call alone.
[[maybe_unused]] const bool kLinksProcessingClasses = (LinkProcessingClasses(), true);
}  // namespace

}  // namespace kalvo
