// Sound-card end points of the processing graph and the periodic timer.
//
// TSignalIn records from a capture device and delivers every filled device buffer as one block of
// its Data; TSignalOut plays the blocks of its Input. Both keep a ring of device buffers; every
// buffer the device gives back arrives as one message on the main thread, where the whole buffer
// cycle (decode, pull of the chain, re-queue; or pull, encode, write) runs. Samples are not
// scaled: Data holds integer units of the device format.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/MediaTimer.h"
#include "platform/rtl/StringList.h"
#include "signal/tools/Signal.h"

namespace kalvo {

KALVO_ENUM(TTrigger, trNone, trSingle, trAuto)
KALVO_ENUM(TTriggerMode, trCrossing, trAboveBelow, trPeak)
KALVO_ENUM(TTriggerPosition, tpAfter, tpBefore, tpCenter, tpUser)
/// The channel a trigger watches.
KALVO_ENUM(TChannel, chLeft, chRight)

/// Called for every filled recording buffer; returns True to keep recording.
using TBufferInEvent = std::function<bool(TObject* Sender)>;
/// Called for every playback buffer to fill: Length holds the frames available on entry and the
/// frames supplied on return; returns True to keep playing.
using TBufferOutEvent = std::function<bool(TObject* Sender, int& Length)>;

/// Slots of the buffer ring; the first NumBuffers of them are used.
constexpr int MaxAudioBuffers = 24;

/// Common base of the sound-card components: device format, buffer ring, counters and the
/// receiver of the device's buffer messages.
class TAudioSignal : public TSignal {
  KALVO_CLASS(TAudioSignal, TSignal)

  explicit TAudioSignal(TComponent* AOwner);
  /// Stops a running device first.
  ~TAudioSignal() override;
  static void DeclareProperties(TPropertyBuilder<TAudioSignal>& P);

  /// Writing Active has no effect: the component sets it while its device runs.
  void SetActive(bool Value) override {}
  /// The inherited update; any error stops the device before it goes on.
  TPipeState Update() override;
  void SetChannelCount(int Value) override;
  void SetSamplingFrequency(TSample Value) override;

  /// Reads the device position into Position and DevicePosition.
  virtual void UpdatePosition();
  /// Fills Dst from the buffers around the device position (nothing while fewer than 2 buffers
  /// are in the device).
  virtual void GetMonitorData(TVec& Dst) = 0;
  /// Decodes Len frames from frame SrcIndex of a device buffer into Dst at frame Index.
  virtual void DecodeBuffer(const uint8_t* Src, TVec& Dst, int SrcIndex, int Index, int Len);
  /// Handles one buffer message of the device.
  virtual void HandleWaveMessage(TMessage& Message) = 0;
  virtual void PausedChanged() {}
  /// Begins recording or playback unless already Active.
  virtual bool Start() = 0;
  /// Stops at once: the device is reset and closed.
  virtual void Stop() {}
  /// No further buffers are queued; the device closes when the outstanding ones are back.
  virtual void StopQueuing() {}
  /// Device position in samples shifted by MonitorAggressiveness; 0 when not Active, never
  /// negative. It counts modulo 2^31 (wraps to 0 after 2^31 − 1 and counts on); the whole count
  /// is DevicePosition.
  virtual int GetPosition();
  /// Copies the newest device samples of channel 0 and 1 into the two signals (either nil).
  virtual void Monitor(TSignal* Signal1, TSignal* Signal2);

  /// Half a second of interleaved samples rounded up to a power of two.
  int DefaultBufferSize() const;
  bool IsStereo() const { return FFormat.Channels == 2; }
  const TWaveFormatExtensible& WaveFormat() const { return FFormat; }

  bool AutoPull() const { return FAutoPull; }
  void SetAutoPull(bool Value) { FAutoPull = Value; }
  int NumBuffers() const { return FNumBuffers; }
  /// Ignored while Active; clamped to 2..24.
  void SetNumBuffers(int Value);
  int Quantization() const { return FQuantization; }
  /// Bits per sample; ignored while Active; rounded down to a multiple of 8.
  void SetQuantization(int Value);
  int WaveDevice() const { return FWaveDevice; }
  /// −1 is the default device.
  void SetWaveDevice(int Value) { FWaveDevice = Value; }
  TSample Overlapping() const { return FOverlapping; }
  TSample MonitorFreq() const { return FMonitorFreq; }
  bool Paused() const { return FPaused; }
  void SetPaused(bool Value);
  int MonitorAggressiveness() const { return FMonitorAggressiveness; }
  /// Milliseconds added to the device position; clamped to −500..500.
  void SetMonitorAggressiveness(int Value);
  /// The requested size rounded down to whole frames (0 when a frame has no bytes).
  int BufferSize() const { return FBufferSize; }
  /// Ignored while Active or when equal to the requested size; at least 512 bytes.
  void SetBufferSize(int Value);
  /// GetPosition at the last UpdatePosition.
  int Position() const { return WrapPosition(FDevicePosition); }
  /// The same position as a 64-bit count: frames since the start (those lost to overruns
  /// included), shifted by MonitorAggressiveness.
  int64_t DevicePosition() const { return FDevicePosition; }
  /// Buffers accepted, given back by the device, and still in the device.
  uint32_t FilledCount() const { return FFilled; }
  uint32_t ReturnedCount() const { return FReturned; }
  int OutstandingCount() const { return FOutstanding; }
  /// The used start of the data block of Slot.
  uint8_t* SlotData(int Slot) const { return FHeaders[static_cast<size_t>(Slot)].Data; }

  TNotifyEvent OnStart;
  /// Fires when a run has ended and its buffers are back; a run that a new Start follows before
  /// they are back gets its OnStop when they are, during the new run.
  TNotifyEvent OnStop;

protected:
  void UpdateWaveFormat();
  void AllocateBuffers();
  void FreeBuffers();
  void InitHeaders();
  /// Sets Active (the published setter ignores writes).
  void SetRunning(bool Value) { TAnalysis::SetActive(Value); }
  /// Marks Buffer as the one being decoded or encoded.
  void MarkReady(uint8_t* Buffer, int ByteCount);
  void ClearReady();
  /// Raises EKalvoException with the device's text for a failed call.
  [[noreturn]] void RaiseWaveError(int Code, const std::string& Prefix = "") const;
  /// Opens the device; messages of earlier devices are told apart by a new tag.
  int OpenWave(bool Capture);
  /// Queues H on the device; the device then holds it until its message is handled.
  int QueueOnDevice(TWaveHeader& H);
  /// Position 0 for a new run.
  void ResetPositions();
  /// The device reported an overrun that lost Frames frames.
  virtual void HandleOverrun(int64_t Frames) {}
  /// The message is from the current device (or the last one closed).
  bool IsOwnMessage(const TMessage& Message) const { return Message.WParam == FTag; }
  /// Ends the buffer cycle: streaming off, device closed, OnStop.
  void EndCycle();
  /// Closes the device (the steps differ for recording and playback).
  virtual void CloseDevice() = 0;

  TWaveFormatExtensible FFormat;
  int FRequestedBufferSize = 8192;
  int FBufferSize = 0;
  int FNumBuffers = 4;
  int FQuantization = 16;
  int FWaveDevice = -1;
  bool FAutoPull = true;
  bool FPaused = false;
  TSample FOverlapping = 0;
  TSample FMonitorFreq = 0;
  int FMonitorAggressiveness = -100;
  std::array<TWaveHeader, MaxAudioBuffers> FHeaders{};
  std::array<std::unique_ptr<uint8_t[]>, MaxAudioBuffers> FBlocks;
  int FRingIndex = 0;
  uint32_t FFilled = 0;
  uint32_t FReturned = 0;
  int32_t FOutstanding = 0;
  int64_t FDevicePosition = 0;
  int64_t FRingPosition = 0;  // frames that went through the buffer ring, shifted: the monitor's position
  int64_t FLastMonitoredPosition = 0;
  bool FStreaming = false;
  bool FDeviceOpen = false;
  bool FBufferReady = false;
  uint8_t* FReadyBuffer = nullptr;
  int FReadyBytes = 0;
  std::unique_ptr<TWaveDevice> FDevice;
  uintptr_t FTag = 0;
  int FInDevice = 0;  // buffers the current device holds whose message is still to come

private:
  /// A run that was followed by another before its device gave back every buffer.
  struct TEndedRun {
    uintptr_t Tag;
    int Pending;  // buffer messages still to come
  };
  static int WrapPosition(int64_t P) { return static_cast<int>(P & INT32_MAX); }
  /// Device position and frames lost so far, both 0 when not Active.
  void ReadDevice(int64_t& Frames, int64_t& Lost);
  /// Frames shifted by MonitorAggressiveness unless 0, never negative.
  int64_t Shifted(int64_t Frames) const;
  void WndProc(TMessage& Message);

  std::vector<TEndedRun> FEndedRuns;
  TMessageReceiver FWindow;
};

/// Records from a capture device.
class TSignalIn : public TAudioSignal {
  KALVO_CLASS(TSignalIn, TAudioSignal)

  explicit TSignalIn(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalIn>& P);
  std::string GetEditorFormClassName() const override { return "TSignalInDialogForm"; }

  /// Decodes the marked device buffer into Data; "Buffer not ready!" outside the buffer cycle.
  TPipeState InternalUpdate() override;
  TPipeState InternalPull() override { return Update(); }
  void SetChannelCount(int Value) override;
  bool Start() override;
  void Stop() override;
  void StopQueuing() override;
  void HandleWaveMessage(TMessage& Message) override;
  void GetMonitorData(TVec& Dst) override;

  /// One buffer of the cycle; True to queue it again.
  virtual bool BufferDone(uint8_t* Buffer, int ByteCount);
  void CloseDevice() override;
  virtual bool OpenDevice();

  void ResetTrigger(int Channel);
  void ResetTriggers();
  void ResetCatchUps();
  void ResetTriggerCounts();
  /// Per channel: times the monitor caught up with the device, triggers seen.
  const std::vector<int>& CatchUpCounts() const { return FCatchUps; }
  const std::vector<int>& TriggerCounts() const { return FTriggerCounts; }
  int CalibrationTarget() const { return FCalibrationTarget; }
  /// Clamped to 0..100.
  void SetCalibrationTarget(int Value) { FCalibrationTarget = std::clamp(Value, 0, 100); }
  /// Overruns of the current (or last) recording, counted from Start on: each a gap in the
  /// delivered audio, where the device lost frames because they were not taken in time.
  int Overruns() const { return FOverruns; }
  /// Frames those overruns lost.
  int64_t LostFrames() const { return FLostFrames; }

  bool GetUsesInputs() const { return UsesInputs(); }
  TTrigger Triggering() const { return FTriggering; }
  void SetTriggering(TTrigger Value) { FTriggering = Value; }
  TTriggerMode TriggerMode() const { return FTriggerMode; }
  void SetTriggerMode(TTriggerMode Value) { FTriggerMode = Value; }
  TTriggerPosition TriggerPosition() const { return FTriggerPosition; }
  void SetTriggerPosition(TTriggerPosition Value) { FTriggerPosition = Value; }
  TChannel TriggerChannel() const { return FTriggerChannel; }
  void SetTriggerChannel(TChannel Value) { FTriggerChannel = Value; }
  TSample TriggerAbove() const { return FTriggerAbove; }
  void SetTriggerAbove(TSample Value) { FTriggerAbove = Value; }
  TSample TriggerBelow() const { return FTriggerBelow; }
  void SetTriggerBelow(TSample Value) { FTriggerBelow = Value; }
  int TriggerDelay() const { return FTriggerDelay; }
  void SetTriggerDelay(int Value) { FTriggerDelay = Value; }

  TBufferInEvent OnBufferFilled;
  /// Fires for every overrun, before the buffer holding the first frame after the gap is
  /// delivered.
  TNotifyEvent OnOverrun;

protected:
  void HandleOverrun(int64_t Frames) override;

private:
  void AddBuffer();
  /// Queues the slot at the ring index; returns the device's result.
  int QueueBuffer();
  void SizeChannelState();

  int FDeviceError = 0;  // the device failed: nothing more is queued
  bool FDeviceErrorRaised = false;
  TTrigger FTriggering = trNone;
  TTriggerMode FTriggerMode = trCrossing;
  TTriggerPosition FTriggerPosition = tpAfter;
  TChannel FTriggerChannel = chLeft;
  TSample FTriggerAbove = 0;
  TSample FTriggerBelow = 0;
  int FTriggerDelay = 0;
  std::vector<int> FTriggerPositions;
  std::vector<bool> FTriggered;
  std::vector<int> FTriggerCounts;
  std::vector<int> FCatchUps;
  int FCalibrationTarget = 0;
  int FOverruns = 0;
  int64_t FLostFrames = 0;
};

/// Plays the blocks of its Input through a playback device.
class TSignalOut : public TAudioSignal {
  KALVO_CLASS(TSignalOut, TAudioSignal)

  explicit TSignalOut(TComponent* AOwner);
  static void DeclareProperties(TPropertyBuilder<TSignalOut>& P);
  std::string GetEditorFormClassName() const override { return "TSignalOutDialogForm"; }

  /// Encodes Input's block into the marked device buffer.
  TPipeState InternalUpdate() override;
  void PausedChanged() override;
  bool Start() override;
  void Stop() override;
  void StopQueuing() override;
  void HandleWaveMessage(TMessage& Message) override;
  void GetMonitorData(TVec& Dst) override;

  /// Fills Slot; True when it holds data to play.
  virtual bool BufferDone(int Slot, int ByteCount);
  void CloseDevice() override;
  virtual bool OpenDevice();
  /// Pulls Input until it is not pipeStream; returns its final state.
  TPipeState PrefetchInput();
  bool BeginPlayback();
  bool WriteBuffer();

  TSample ScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(TSample Value) { FScaleFactor = Value; }
  TRounding Rounding() const { return FRounding; }
  void SetRounding(TRounding Value) { FRounding = Value; }

  TBufferOutEvent OnBufferFill;

private:
  TSample FScaleFactor = 1;
  TRounding FRounding = rnTrunc;
  TPipeState FPrefetchState = pipeOK;
  bool FFirstBuffer = false;
};

/// List of recording components (the list owns its items).
class TSignalInList : public TSignalList {
  KALVO_CLASS(TSignalInList, TSignalList)
  explicit TSignalInList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override { return new TSignalIn(this); }
  TSignalIn* GetItems(int Index) const { return static_cast<TSignalIn*>(Items(Index)); }
};

/// List of playback components.
class TSignalOutList : public TSignalList {
  KALVO_CLASS(TSignalOutList, TSignalList)
  explicit TSignalOutList(TComponent* AOwner) : TSignalList(AOwner) {}
  TKalComponent* CreateItem() override { return new TSignalOut(this); }
  TSignalOut* GetItems(int Index) const { return static_cast<TSignalOut*>(Items(Index)); }
};

/// The platform refused a resource (a timer).
class EOutOfResources : public Exception {
  using Exception::Exception;
};

/// Periodic timer: OnTimer fires every Interval milliseconds, on the main thread (each tick
/// posted as one message, so ticks that arrive while the main thread is busy queue up) or, with
/// InThread, on the timer's own thread.
class TSignalTimer : public TKalComponent {
  KALVO_CLASS(TSignalTimer, TKalComponent)

  explicit TSignalTimer(TComponent* AOwner);
  /// Disables and re-arms: no tick runs after this.
  ~TSignalTimer() override;
  static void DeclareProperties(TPropertyBuilder<TSignalTimer>& P);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  uint32_t Interval() const { return FInterval; }
  /// Also Frequency := Round(1000 / Interval).
  void SetInterval(uint32_t Value);
  uint32_t Resolution() const { return FResolution; }
  void SetResolution(uint32_t Value);
  TSample Frequency() const { return FFrequency; }
  /// Also Interval := Round(1000 / Frequency).
  void SetFrequency(TSample Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  /// Always re-arms.
  void SetOnTimer(TNotifyEvent Value);
  bool InThread() const { return FInThread; }
  void SetInThread(bool Value) { FInThread = Value; }
  /// Ticks since the last re-arm.
  uint32_t TickCount() const { return FTickCount.load(); }
  /// The timer event exists.
  bool Armed() const { return FTimer != nullptr; }

  /// The re-arm step: kills the event and creates a new one when Enabled, Interval and OnTimer
  /// are all set.
  void UpdateTimer();
  /// One timer event (on the timer's thread).
  virtual void Tick(uint64_t Generation);

private:
  void HandleMessage(TMessage& Message);

  bool FEnabled = false;
  uint32_t FInterval = 1000;
  uint32_t FResolution = 10;
  TSample FFrequency = 1;
  std::atomic<bool> FInThread{false};
  TNotifyEvent FOnTimer;
  std::atomic<uint32_t> FTickCount{0};
  std::unique_ptr<TMediaTimer> FTimer;
  uint64_t FGeneration = 0;
  std::mutex FErrorLock;
  std::string FThreadError;  // message of a handler that raised on the timer's thread
  TMessageReceiver FWindow;
};

/// Names of the capture devices, in device order.
void GetWaveInDevices(TStringList& Strings);
/// The device's text for a result code of a capture or playback call.
std::string WaveInErrorText(int Code);
std::string WaveOutErrorText(int Code);

}  // namespace kalvo
