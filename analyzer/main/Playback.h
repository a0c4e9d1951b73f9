// The main form's playback graph: the selected slot's file is read, one channel taken out,
// converted to the output rate, cut into output-sized blocks and sent to both channels of the
// sound output; a display timer moves the playback cursor meanwhile.
#pragma once

#include <memory>

#include "signal/processing/Buffers.h"
#include "signal/processing/Demux.h"
#include "signal/processing/RateConverter.h"
#include "signalio/SignalRead.h"
#include "signalio/sound/AudioSignal.h"

namespace kalvo {

/// Cuts the converted signal into output-sized blocks; at the end of a file that does not loop,
/// the samples short of a whole block still play.
class TPlaybackBuffer : public TSignalBuffer {
public:
  using TSignalBuffer::TSignalBuffer;
  TPipeState InternalPull() override {
    const TPipeState s = TSignalBuffer::InternalPull();
    return s == pipeEnd && DeliverRest() ? pipeOK : s;
  }
};

struct TPlaybackGraph {
  TPlaybackGraph();
  /// Stops the timer and the output before the chain goes.
  ~TPlaybackGraph();

  std::unique_ptr<TSignalRead> SignalRead;
  std::unique_ptr<TSignalDemux> SignalDemux;
  std::unique_ptr<TSignalRateConverter> SignalRateConverter;
  std::unique_ptr<TPlaybackBuffer> SignalBuffer;
  /// Frames of one output buffer of the current run.
  int BlockFrames = 0;
  /// Frames given to the output in the current run.
  int64_t FramesFed = 0;
  /// The output has taken the end of the file; its last buffers still play.
  bool Ending = false;
  /// A click moved the playback to SeekTime: until the device has played SeekFrames (what was
  /// queued before), the cursor stays there. −1: no move pending.
  int64_t SeekFrames = -1;
  double SeekTime = 0;
  std::unique_ptr<TSignalMux> SignalMux;
  std::unique_ptr<TSignalOut> SignalOut;
  std::unique_ptr<TSignalTimer> RawSignalTimer;
};

}  // namespace kalvo
