/*
 * Converts between channel layouts: picks one channel out of interleaved data, interleaves several
 * inputs into one block, and joins two real blocks into complex values. Each InternalUpdate builds
 * the output from the current Data of the inputs, while the mux lines up its Inputs with an
 * optional InputList before a pull goes on. The list classes size themselves from their sources
 * and then wire item i to its channel, input or pair of inputs. A static object at the end
 * registers the processing classes for component streams during start-up and unregisters them at
 * exit.
 */
#include "signal/processing/Demux.h"

#include <vector>

#include "signal/SignalProcessing.h"

namespace kalvo {

namespace {

// Gives null both for an item without an input and for an input that is not a TSignal, so callers
// need one test for the two cases. Index must name an existing item.
TSignal* SignalOn(TAnalysisConnectorsCollection* Inputs, int Index) {
  return dynamic_cast<TSignal*>(static_cast<TSignalConnectItem*>(Inputs->Items(Index))->Input());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSignalDemux

TSignalDemux::TSignalDemux(TComponent* AOwner) : TSignal(AOwner) { SetUsesInputs(true); }

void TSignalDemux::DeclareProperties(TPropertyBuilder<TSignalDemux>& P) {
  P.Component("Input", &TSignalDemux::Input, &TSignalDemux::SetInput).Stored(&TSignalDemux::IsInputStored);
  P.Int("Channel", &TSignalDemux::Channel, &TSignalDemux::SetChannel);
}

// With two channels in the input, values 0 1 2 3 4 5 and FChannel = 1 give 1 3 5. Without an input
// Data stays untouched and the update still succeeds.
TPipeState TSignalDemux::InternalUpdate() {
  SetChannelCount(1);
  TSignal* in = Input();
  if (!in) return pipeOK;
  // The down-sampling checks the channel: "Phase >= Factor" or "Phase < 0".
  Data()->DownSample(*in->Data(), in->ChannelCount(), FChannel);
  return pipeOK;
}

// ---------------------------------------------------------------------------------------------
// TSignalMux

TSignalMux::TSignalMux(TComponent* AOwner) : TSignal(AOwner) {
  SetMultipleInputs(true);
  SetUsesInputs(true);
}

void TSignalMux::DeclareProperties(TPropertyBuilder<TSignalMux>& P) {
  P.Object("Inputs", &TSignalMux::Inputs).Stored(&TSignalMux::IsInputStored);
  P.Component("InputList", &TSignalMux::InputList, &TSignalMux::SetInputList);
}

// The first input fixes the length per channel, and the output holds that length times the number
// of inputs. For example, inputs a0 a1 and b0 b1 give a0 b0 a1 b1 with ChannelCount 2.
TPipeState TSignalMux::InternalUpdate() {
  TAnalysisConnectorsCollection* inputs = Inputs();
  const int n = inputs->Count();
  // Leaving here also keeps the division by ChannelCount below from meeting a count of 0.
  if (n == 0) return pipeOK;
  TSignal* first = SignalOn(inputs, 0);
  const int len = first ? first->Length() : 0;
  SetLength(len * n);
  SetChannelCount(n);
  for (int i = 0; i < n; ++i) {
    TSignal* in = SignalOn(inputs, i);
    // An item without a signal still occupies its channel number, so the inputs after it keep
    // their places; nothing is scattered into its channel.
    if (!in) continue;
    // The complex flag is compared, not adopted: the mux must already have the same flag as its
    // inputs when the update runs.
    if (in->Data()->Complex() != Data()->Complex()) throw Exception("Inputs[i].Input.Complex <> Self.Complex!");
    if (Length() / ChannelCount() != in->Data()->Length())
      throw Exception("(Inputs[" + IntToStr(i) + "].Input.Length (" + IntToStr(in->Length()) +
                      ") * ChannelCount) <> Self.Length (" + IntToStr(Length()) + ")!");
    // Writes value k of input i to index k * n + i; with n = 3 and i = 1 these are the indices 1,
    // 4, 7 and so on.
    Data()->ScatterByIncr(*in->Data(), n, i);
  }
  return pipeOK;
}

// Without an InputList, the Inputs set by hand stay as they are. Otherwise items are removed or
// added at the end until the counts match, and each one is assigned anew, so a change of order in
// the list is followed too.
void TSignalMux::ConnectInputList() {
  if (!FInputList) return;
  // Connecting must come before the items are counted, because it can change their number, as
  // TSignalDemuxList::ConnectInputs does.
  FInputList->ConnectChain();
  TAnalysisConnectorsCollection* inputs = Inputs();
  while (inputs->Count() > FInputList->GetCount()) inputs->Delete(inputs->Count() - 1);
  while (inputs->Count() < FInputList->GetCount()) inputs->Add();
  for (int i = 0; i < inputs->Count(); ++i)
    static_cast<TSignalConnectItem*>(inputs->Items(i))->SetInput(FInputList->GetItems(i));
}

TPipeState TSignalMux::InternalPull() {
  // The inputs have to be in place before the inherited pull, which would otherwise work with the
  // connections of the previous pull.
  ConnectInputList();
  const TPipeState state = TSignal::InternalPull();
  SetPipeState(state);
  return state;
}

// ---------------------------------------------------------------------------------------------
// TSignalToComplex

TSignalToComplex::TSignalToComplex(TComponent* AOwner) : TSignal(AOwner) {
  SetMultipleInputs(true);
  SetUsesInputs(true);
  // Item 0 is the real part and item 1 the imaginary part; the accessors below rely on this order.
  Inputs()->SetCount(2);
}

void TSignalToComplex::DeclareProperties(TPropertyBuilder<TSignalToComplex>& P) {
  P.Component("RealInput", &TSignalToComplex::RealInput, &TSignalToComplex::SetRealInput).Stored(true);
  P.Component("ImagInput", &TSignalToComplex::ImagInput, &TSignalToComplex::SetImagInput).Stored(true);
}

// The count is tested first because Inputs is an ordinary collection that can hold fewer than two
// items.
TSignal* TSignalToComplex::RealInput() const { return Inputs()->Count() > 0 ? SignalOn(Inputs(), 0) : nullptr; }

TSignal* TSignalToComplex::ImagInput() const { return Inputs()->Count() > 1 ? SignalOn(Inputs(), 1) : nullptr; }

void TSignalToComplex::SetRealInput(TSignal* Value) {
  if (Inputs()->Count() < 1) Inputs()->SetCount(1);
  static_cast<TSignalConnectItem*>(Inputs()->Items(0))->SetInput(Value);
}

// Growing to two items keeps item 1 for the imaginary part even when the real input has not been
// set yet; item 0 then simply has no signal.
void TSignalToComplex::SetImagInput(TSignal* Value) {
  if (Inputs()->Count() < 2) Inputs()->SetCount(2);
  static_cast<TSignalConnectItem*>(Inputs()->Items(1))->SetInput(Value);
}

// Both inputs must be present, real and equally long; a violation raises an exception before Data
// is written. Values 1 2 and 3 4 become 1+3i and 2+4i.
TPipeState TSignalToComplex::InternalUpdate() {
  TSignal* re = RealInput();
  TSignal* im = ImagInput();
  if (!re) RaiseKalvoError("TSignalToComplex: RealInput not assigned!");
  if (!im) RaiseKalvoError("TSignalToComplex: ImagInput not assigned!");
  if (re->Length() != im->Length()) throw Exception("RealInput.Length <> ImagInput.Length");
  if (re->Complex() || im->Complex()) throw Exception("RealInput.Complex or ImagInput.Complex");
  SetChannelCount(1);
  Data()->RealToCplx(*re->Data(), *im->Data());
  return pipeOK;
}

TPipeState TSignalToComplex::InternalPull() {
  const TPipeState state = TSignal::InternalPull();
  SetPipeState(state);
  return state;
}

// ---------------------------------------------------------------------------------------------
// Lists

void TSignalDemuxList::DeclareProperties(TPropertyBuilder<TSignalDemuxList>& P) {
  P.Component("Input", &TSignalDemuxList::Input, &TSignalDemuxList::SetInput)
      .Stored(&TSignalDemuxList::IsOutputsStored);
  P.Component("Inputs", &TSignalDemuxList::Inputs, &TSignalDemuxList::SetInputs)
      .Stored(&TSignalDemuxList::IsOutputsStored);
}

TKalComponent* TSignalDemuxList::CreateItem() { return new TSignalDemux(nullptr); }

// Input takes precedence over Inputs when both are set. The count is set before the inherited
// connecting, so that items just created take part in it, and the channels are assigned last.
void TSignalDemuxList::ConnectInputs() {
  if (TAnalysis* in = Input()) {
    auto* signal = dynamic_cast<TSignal*>(in);
    // An input that is not a TSignal has no channel count to ask for and gets a single item.
    SetCount(signal ? signal->ChannelCount() : 1);
    TSignalList::ConnectInputs();
    for (int i = 0; i < GetCount(); ++i) GetItems(i)->SetChannel(i);
  } else if (Inputs()) {
    SetCount(Inputs()->GetCount());
    TSignalList::ConnectInputs();
    // Set explicitly because items left from an earlier connection to Input may still carry a
    // higher channel number.
    for (int i = 0; i < GetCount(); ++i) GetItems(i)->SetChannel(0);
  } else {
    TSignalList::ConnectInputs();
  }
}

void TSignalMuxList::DeclareProperties(TPropertyBuilder<TSignalMuxList>& P) {
  P.Component("Inputs", &TSignalMuxList::Inputs, &TSignalMuxList::SetInputs)
      .Stored(&TSignalMuxList::IsOutputsStored);
}

TKalComponent* TSignalMuxList::CreateItem() { return new TSignalMux(nullptr); }

// The override keeps the inherited connecting from running; each mux wires itself in
// ConnectInputList when it is pulled.
void TSignalMuxList::ConnectInputs() {}

void TSignalToComplexList::DeclareProperties(TPropertyBuilder<TSignalToComplexList>& P) {
  P.Component("RealInputs", &TSignalToComplexList::RealInputs, &TSignalToComplexList::SetRealInputs);
  P.Component("ImagInputs", &TSignalToComplexList::ImagInputs, &TSignalToComplexList::SetImagInputs);
}

TKalComponent* TSignalToComplexList::CreateItem() { return new TSignalToComplex(nullptr); }

// The counts are compared before anything is changed. With only one of the two lists set, the
// method stops after the inherited connecting and leaves the number of items alone.
void TSignalToComplexList::ConnectInputs() {
  if (FRealInputs && FImagInputs && FRealInputs->GetCount() != FImagInputs->GetCount())
    RaiseKalvoError("RealInputs.Count <> ImagInputs.Count");
  TSignalList::ConnectInputs();
  if (!FRealInputs || !FImagInputs) return;
  SetCount(FRealInputs->GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    GetItems(i)->SetRealInput(FRealInputs->GetItems(i));
    GetItems(i)->SetImagInput(FImagInputs->GetItems(i));
  }
}

namespace {

// The processing component classes, then the list class of each, in the same order. One unit
// registers them all, so that a program that links any of them can read streams naming any.
const std::vector<const TClassInfo*>& ProcessingClassList() {
  // A local static is built on the first call, so the list is ready whenever the registration
  // below asks for it, whatever the order of initialisation between units.
  static const std::vector<const TClassInfo*> classes = {
      &TSignalToComplex::StaticClass(),
      &TSignalIncBuffer::StaticClass(),
      &TSignalDecBuffer::StaticClass(),
      &TSignalDecimator::StaticClass(),
      &TSignalInterpolator::StaticClass(),
      &TSignalMux::StaticClass(),
      &TSignalDemux::StaticClass(),
      &TSignalGenerator::StaticClass(),
      &TSignalFilter::StaticClass(),
      &TSignalDemodulator::StaticClass(),
      &TSignalModulator::StaticClass(),
      &TSignalRateConverter::StaticClass(),
      &TBandlimitedInterpolator::StaticClass(),
      &TSignalBuffer::StaticClass(),
      &TSignalStoreBuffer::StaticClass(),
      &TSignalEnvelopeDetector::StaticClass(),
      &TSignalBandpass::StaticClass(),
      &TSignalVariableRateConverter::StaticClass(),
      &TSignalToComplexList::StaticClass(),
      &TSignalIncBufferList::StaticClass(),
      &TSignalDecBufferList::StaticClass(),
      &TSignalDecimatorList::StaticClass(),
      &TSignalInterpolatorList::StaticClass(),
      &TSignalMuxList::StaticClass(),
      &TSignalDemuxList::StaticClass(),
      &TSignalGeneratorList::StaticClass(),
      &TSignalFilterList::StaticClass(),
      &TSignalDemodulatorList::StaticClass(),
      &TSignalModulatorList::StaticClass(),
      &TSignalRateConverterList::StaticClass(),
      &TBandlimitedInterpolatorList::StaticClass(),
      &TSignalBufferList::StaticClass(),
      &TSignalStoreBufferList::StaticClass(),
      &TSignalEnvelopeDetectorList::StaticClass(),
      &TSignalBandpassList::StaticClass(),
      &TSignalVariableRateConverterList::StaticClass()};
  return classes;
}

// The processing classes can be named by component streams from start-up on.
struct TProcessingClasses {
  TProcessingClasses() {
    for (const TClassInfo* c : ProcessingClassList()) RegisterClass(*c);
  }
  // The class list was completed inside the constructor, hence before this object was, and statics
  // are destroyed in reverse order; the list therefore still exists here.
  ~TProcessingClasses() {
    for (const TClassInfo* c : ProcessingClassList()) UnRegisterClass(*c);
  }
} ProcessingClasses;

}  // namespace

void LinkProcessingClasses() {}

}  // namespace kalvo
