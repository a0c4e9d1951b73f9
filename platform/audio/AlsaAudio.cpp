/*
 * Plays and records PCM through non-blocking ALSA streams, and reads and sets mixer controls, all
 * from the Qt event loop. OpenWave picks a PCM name, has ConfigureStream set the format and hands
 * the handle to a TAlsaWaveDevice, which closes it in the end. A newly queued buffer, a ready
 * descriptor and the drain timer all lead to Service, which moves frames until the card or the
 * queue has no more to give, then leaves on only the wake-up source it still needs. Stream errors
 * go through Recover, which restarts the stream or marks it failed for the rest of its life. The
 * mixer device lists the card's elements once and later turns ALSA's element events into posted
 * messages.
 */
#include "platform/audio/AlsaAudio.h"

#include <alsa/asoundlib.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

// Owns the parsed configuration tree. Root stays null until snd_config_top succeeds, and the tree
// is also freed when the backend's constructor throws, because FConfig is by then a finished
// member.
struct TAlsaBackend::TConfig {
  snd_config_t* Root = nullptr;
  ~TConfig() {
    if (Root) snd_config_delete(Root);
  }
};

namespace {

// ALSA's error codes mapped onto the device layer's results.
int ResultOf(int AlsaError) {
  // ALSA returns negated errno values, hence the sign change: -EBUSY arrives here as EBUSY and
  // gives MMSYSERR_ALLOCATED. EINVAL counts as a bad format, so callers for whom no format is
  // involved yet must remap it, as OpenWave does.
  switch (-AlsaError) {
    case 0: return MMSYSERR_NOERROR;
    case ENOENT:
    case ENXIO: return MMSYSERR_BADDEVICEID;
    case EBUSY: return MMSYSERR_ALLOCATED;
    case ENODEV:
    case ESTRPIPE: return MMSYSERR_NODEVICE;
    case EINVAL: return WAVERR_BADFORMAT;
    default: return MMSYSERR_ERROR;
  }
}


// Format is left unset when the result is false. 24-bit samples are packed in three bytes, which
// agrees with the Bits / 8 that ConfigureStream expects in the block size; the plain S24 formats
// of ALSA take four.
bool SampleFormat(int Bits, snd_pcm_format_t& Format) {
  switch (Bits) {
    case 8: Format = SND_PCM_FORMAT_U8; return true;  // 8-bit PCM is unsigned
    case 16: Format = SND_PCM_FORMAT_S16_LE; return true;
    case 24: Format = SND_PCM_FORMAT_S24_3LE; return true;
    case 32: Format = SND_PCM_FORMAT_S32_LE; return true;
    default: return false;
  }
}

// Watches ALSA's poll descriptors on the main thread's Qt event loop.
class TPollWatch {
public:
  // The events ALSA asks for decide between a write and a read notifier. Each notifier holds its
  // own copy of OnReady and is itself the context of the connection, so the two end together.
  template <class F> void Watch(const std::vector<pollfd>& Fds, F OnReady) {
    for (const pollfd& p : Fds) {
      const auto type = (p.events & POLLOUT) ? QSocketNotifier::Write : QSocketNotifier::Read;
      auto n = std::make_unique<QSocketNotifier>(p.fd, type);
      QObject::connect(n.get(), &QSocketNotifier::activated, n.get(), [OnReady] { OnReady(); });
      FNotifiers.push_back(std::move(n));
    }
  }
  // A descriptor that stays ready fires again on every pass of the event loop, so the notifiers
  // must be off whenever there is nothing to move.
  void SetEnabled(bool Value) {
    for (auto& n : FNotifiers) n->setEnabled(Value);
  }

private:
  std::vector<std::unique_ptr<QSocketNotifier>> FNotifiers;
};

// ---------------------------------------------------------------------------------------------
// Wave streams

class TAlsaWaveDevice : public TWaveDevice {
public:
  // Takes over Pcm, which must already be configured and prepared.
  TAlsaWaveDevice(snd_pcm_t* Pcm, bool Capture, const TWaveFormatExtensible& Format, TMessageReceiver* Callback,
                  uintptr_t Tag)
      : TWaveDevice(Callback, Capture ? MM_WIM_DATA : MM_WOM_DONE, Tag),
        FPcm(Pcm), FCapture(Capture), FBlockAlign(Format.BlockAlign), FRate(Format.SamplesPerSec) {
    // A negative count is an error code and is treated as no descriptors.
    std::vector<pollfd> fds(static_cast<size_t>(std::max(0, snd_pcm_poll_descriptors_count(Pcm))));
    snd_pcm_poll_descriptors(Pcm, fds.data(), static_cast<unsigned>(fds.size()));
    FWatch.Watch(fds, [this] { Service(); });
    // Qt creates notifiers enabled; with no buffer queued they would fire for nothing, so they
    // wait for Wake.
    FWatch.SetEnabled(false);
    // A drained playback waits for the card by polling its delay: its descriptors stay ready.
    FDrainTimer.setInterval(5);
    QObject::connect(&FDrainTimer, &QTimer::timeout, [this] { Service(); });
  }
  // The wake-up sources go off before the handle is closed, since Service uses FPcm. Dropping
  // discards frames not yet played instead of waiting for them.
  ~TAlsaWaveDevice() override {
    FDrainTimer.stop();
    FWatch.SetEnabled(false);
    snd_pcm_drop(FPcm);
    snd_pcm_close(FPcm);
  }

  // Playback starts with the first queued buffer, while capture buffers only collect until Start.
  // Wake services the stream at once, so samples may move before this returns.
  int AddBuffer(TWaveHeader* H) override {
    if (FFailed) return MMSYSERR_NODEVICE;
    const int r = TWaveDevice::AddBuffer(H);
    if (r == MMSYSERR_NOERROR && (!FCapture || FRunning)) Wake();
    return r;
  }
  int Start() override {
    if (FFailed) return MMSYSERR_NODEVICE;
    if (!FCapture) return MMSYSERR_NOERROR;
    // Capture has to be started explicitly. The overrun clock then begins with nothing unread, and
    // FRunning must be set before Wake because ServiceCapture returns at once without it.
    const int e = snd_pcm_start(FPcm);
    if (e < 0) return ResultOf(e);
    Checked(0);
    FRunning = true;
    Wake();
    return MMSYSERR_NOERROR;
  }
  int Pause() override {
    if (FFailed) return MMSYSERR_NODEVICE;
    // The flag makes Wake and Service return early, so buffers added during a pause are only
    // queued. It also holds back a stream that has not started yet, for which the card has nothing
    // to pause.
    FPaused = true;
    if (snd_pcm_state(FPcm) == SND_PCM_STATE_RUNNING) snd_pcm_pause(FPcm, 1);
    FWatch.SetEnabled(false);
    FDrainTimer.stop();
    return MMSYSERR_NOERROR;
  }
  int Restart() override {
    if (FFailed) return MMSYSERR_NODEVICE;
    // Cleared before Wake, which would otherwise do nothing. Buffers queued during the pause are
    // then written at once.
    FPaused = false;
    if (snd_pcm_state(FPcm) == SND_PCM_STATE_PAUSED) snd_pcm_pause(FPcm, 0);
    Wake();
    return MMSYSERR_NOERROR;
  }
  // Drops what the card holds and prepares it again, so playback can take new buffers and capture
  // needs another Start. A failed stream stays failed.
  int Reset() override {
    FWatch.SetEnabled(false);
    FDrainTimer.stop();
    snd_pcm_drop(FPcm);
    snd_pcm_prepare(FPcm);
    FRunning = false;
    FPosition = 0;
    FWritten = 0;
    // The queue is about to be emptied, so the index into it and the list of buffer ends must go
    // back to nothing together.
    FWriteIndex = 0;
    FEnds.clear();
    ClearOverruns();
    ReturnAll();
    return MMSYSERR_NOERROR;
  }
  int GetPosition(int64_t& Samples) override {
    if (FFailed) return MMSYSERR_NODEVICE;
    Samples = FCapture ? FPosition : Played();
    return MMSYSERR_NOERROR;
  }

private:
  // The notifiers go on before Service runs, because Service may find nothing left to do and
  // switch them off; the other order would undo that.
  void Wake() {
    if (FPaused || FFailed) return;
    FWatch.SetEnabled(true);
    Service();
  }

  // Frames the card has played of those written.
  int64_t Played() {
    // Frames played are those written less the card's delay: with 3528 written and a delay of 882,
    // 2646 have been played.
    switch (snd_pcm_state(FPcm)) {
      case SND_PCM_STATE_RUNNING:
      case SND_PCM_STATE_PAUSED:
      case SND_PCM_STATE_DRAINING: {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(FPcm, &delay) < 0) delay = 0;
        // The lower bound keeps the position from running backwards and the upper one covers a
        // negative delay. The clamp needs FPosition <= FWritten, which holds in playback since
        // FPosition is only set from this result or from FWritten.
        return std::clamp<int64_t>(FWritten - delay, FPosition, FWritten);
      }
      case SND_PCM_STATE_XRUN: return FWritten;  // ran dry: everything written was played
      default: return FPosition;
    }
  }

  // The steady clock is not moved by changes of the system time, so differences are real elapsed
  // time.
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  // The card had Avail frames ready for reading at this moment.
  void Checked(int64_t Avail) {
    FCheckTime = Now();
    FCheckAvail = Avail;
  }

  // Frames a capture overrun lost: those left unread when the card stopped and those it would
  // have captured since. A card that stamps its stop gives them from that time; otherwise they
  // are what was unread at the last check plus what the card would have captured since.
  int64_t OverrunFrames() {
    // Must run before snd_pcm_prepare, which ends the overrun state this reads.
    const double sinceCheck = Now() - FCheckTime;
    snd_pcm_status_t* st;
    snd_pcm_status_alloca(&st);
    if (snd_pcm_status(FPcm, st) == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_XRUN) {
      snd_htimestamp_t stopped, now;
      snd_pcm_status_get_trigger_htstamp(st, &stopped);
      snd_pcm_status_get_htstamp(st, &now);
      const double sinceStop = double(now.tv_sec - stopped.tv_sec) + double(now.tv_nsec - stopped.tv_nsec) * 1e-9;
      // The stop time is believed only if it lies between the last check and now; an unset stamp
      // gives a huge span and falls through. At 44100 Hz, 3528 unread frames and a stop 0.1 s ago
      // make 3528 + 4410 = 7938 lost.
      if (sinceStop >= 0 && sinceStop < sinceCheck)
        return static_cast<int64_t>(snd_pcm_status_get_avail(st)) + std::llround(sinceStop * FRate);
    }
    // With 441 frames unread at a check 0.05 s ago, 44100 Hz gives 441 + 2205 = 2646. Frames read
    // since that check are already taken off FCheckAvail, so they are not counted as lost.
    return FCheckAvail + std::llround(std::max(0.0, sinceCheck) * FRate);
  }

  // Recovers from an overrun or underrun; a lost device fails the stream. A capture overrun is
  // counted and reported with the frames it lost, which the position keeps counting.
  bool Recover(int Error) {
    // True tells the caller to go on with the stream, false that it has failed and its buffers
    // have been returned.
    if (Error == -EAGAIN) return true;
    if (Error == -EPIPE) {
      int64_t lost = 0;
      // The loss is measured before the stream is prepared again. After an underrun everything
      // written has been played, so the position catches up with FWritten.
      if (FCapture) lost = OverrunFrames();
      else FPosition = FWritten;
      if (snd_pcm_prepare(FPcm) < 0) return Fail(MMSYSERR_ERROR);
      if (FCapture) {
        // Capture does not resume by itself after a prepare. Playback does: the start threshold or
        // the end of the write loop in ServicePlayback starts it.
        snd_pcm_start(FPcm);
        Checked(0);
        FPosition += lost;
        FLostFrames += lost;
        ReportOverrun(lost);
      }
      return true;
    }
    return Fail(Error == -ENODEV || Error == -ESTRPIPE ? MMSYSERR_NODEVICE : MMSYSERR_ERROR);
  }
  // Returns false so that Recover can pass the result straight on. The flag is set before the
  // buffers go back, so a buffer added from then on is refused.
  bool Fail(int Code) {
    FFailed = true;
    FWatch.SetEnabled(false);
    FDrainTimer.stop();
    ReturnAll(Code);
    return false;
  }

  void Service() {
    if (FFailed || FPaused) return;
    if (FCapture) ServiceCapture();
    else ServicePlayback();
  }

  void ServiceCapture() {
    if (!FRunning) return;
    // When the card runs empty the function returns from inside with the notifiers still on; the
    // loop ends normally only when the queue has no buffer left.
    while (!FQueue.empty()) {
      snd_pcm_sframes_t avail = snd_pcm_avail_update(FPcm);
      if (avail < 0) {
        if (!Recover(static_cast<int>(avail))) return;
        continue;
      }
      Checked(avail);
      if (avail == 0) return;
      TWaveHeader* h = FQueue.front();
      // Only whole frames are read. With 4 bytes per frame, a buffer of 4410 bytes takes 1102
      // frames, or 4408 bytes; the 2 bytes left over are less than a frame, so it counts as full.
      const int64_t left = (h->BufferLength - h->BytesRecorded) / FBlockAlign;
      const snd_pcm_sframes_t r =
          snd_pcm_readi(FPcm, h->Data + h->BytesRecorded, static_cast<snd_pcm_uframes_t>(std::min<int64_t>(avail, left)));
      if (r < 0) {
        if (r == -EAGAIN) return;
        if (!Recover(static_cast<int>(r))) return;
        continue;
      }
      h->BytesRecorded += static_cast<uint32_t>(r * FBlockAlign);
      FPosition += r;
      // Keeps the number of unread frames right in case an overrun follows before the next check.
      FCheckAvail -= r;
      if (h->BufferLength - h->BytesRecorded < static_cast<uint32_t>(FBlockAlign)) ReturnFront(h->BytesRecorded);
    }
    // No buffer to fill: sleep until the next one is queued (a card overruns meanwhile).
    FWatch.SetEnabled(false);
  }

  // Works in three steps: write what fits, return the buffers the card has played past, then
  // choose what wakes it next.
  void ServicePlayback() {
    while (FWriteIndex < FQueue.size()) {
      snd_pcm_sframes_t avail = snd_pcm_avail_update(FPcm);
      if (avail < 0) {
        if (!Recover(static_cast<int>(avail))) return;
        continue;
      }
      // A full card ends only the writing; finished buffers must still be returned below.
      if (avail == 0) break;
      TWaveHeader* h = FQueue[FWriteIndex];
      // In playback BytesRecorded counts the bytes already written, so a buffer can be spread over
      // several calls.
      const int64_t left = (h->BufferLength - h->BytesRecorded) / FBlockAlign;
      // Stays 0 for a buffer shorter than one frame, which then counts as written whole without a
      // call to ALSA.
      snd_pcm_sframes_t r = 0;
      if (left > 0) {
        r = snd_pcm_writei(FPcm, h->Data + h->BytesRecorded, static_cast<snd_pcm_uframes_t>(std::min<int64_t>(avail, left)));
        if (r < 0) {
          if (r == -EAGAIN) break;
          if (!Recover(static_cast<int>(r))) return;
          continue;
        }
      }
      h->BytesRecorded += static_cast<uint32_t>(r * FBlockAlign);
      FWritten += r;
      if (h->BufferLength - h->BytesRecorded < static_cast<uint32_t>(FBlockAlign)) {
        // Ends are running totals: two buffers of 1000 frames end at 1000 and 2000, and with 1500
        // frames played only the first is returned.
        FEnds.push_back(FWritten);
        ++FWriteIndex;
      }
    }
    // The card starts by itself once its buffer is full; less than that starts when all is written.
    if (FWriteIndex == FQueue.size() && snd_pcm_state(FPcm) == SND_PCM_STATE_PREPARED && FWritten > FPosition)
      snd_pcm_start(FPcm);
    // A buffer is done when the card's pointer has passed its end.
    const int64_t played = Played();
    // Stored as the lower bound for the next call of Played.
    FPosition = played;
    while (!FEnds.empty() && FEnds.front() <= played) {
      FEnds.pop_front();
      // The front buffer leaves the queue, so every later index moves down by one.
      --FWriteIndex;
      ReturnFront(FQueue.front()->BytesRecorded);
    }
    // With nothing queued, both sources sleep until the next AddBuffer.
    if (FQueue.empty()) {
      FWatch.SetEnabled(false);
      FDrainTimer.stop();
    } else if (FWriteIndex == FQueue.size()) {
      // All is written but not all is played: the timer polls for the end of the last buffers.
      FWatch.SetEnabled(false);
      if (!FDrainTimer.isActive()) FDrainTimer.start();
    } else {
      // Some data still waits for room in the card, which its descriptors will report.
      FDrainTimer.stop();
      FWatch.SetEnabled(true);
    }
  }

  snd_pcm_t* FPcm;
  bool FCapture;
  // Bytes per frame. ConfigureStream has refused formats that would make it zero, so it can be
  // divided by.
  int FBlockAlign;
  uint32_t FRate;
  // Used by capture only: set by Start and cleared by Reset.
  bool FRunning = false;
  bool FPaused = false;
  bool FFailed = false;
  int64_t FPosition = 0;  // frames captured (read or lost), or frames known to be played
  double FCheckTime = 0;   // capture: when the card last told its frames ready (steady clock, s)
  int64_t FCheckAvail = 0;  // and how many of them are still unread
  int64_t FWritten = 0;   // frames written to the card
  // Equals FEnds.size() as long as the stream has not failed; both change together.
  size_t FWriteIndex = 0;  // first queued buffer not yet written whole
  std::deque<int64_t> FEnds;  // end frame of every buffer written whole, in queue order
  TPollWatch FWatch;
  QTimer FDrainTimer;
};

// Sets the hardware parameters first, then the software ones that depend on the sizes obtained,
// and leaves the stream prepared. The caller closes Pcm on failure.
int ConfigureStream(snd_pcm_t* Pcm, const TWaveFormatExtensible& Format) {
  snd_pcm_format_t fmt;
  // The block size must be exactly the packed frame: 16-bit stereo needs 2 * 2 = 4 bytes.
  if (!SampleFormat(Format.BitsPerSample, fmt) || Format.Channels == 0 || Format.SamplesPerSec == 0 ||
      Format.BlockAlign != Format.Channels * (Format.BitsPerSample / 8))
    return WAVERR_BADFORMAT;
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(Pcm, hw) < 0) return MMSYSERR_ERROR;
  if (snd_pcm_hw_params_set_access(Pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(Pcm, hw, fmt) < 0 || snd_pcm_hw_params_set_channels(Pcm, hw, Format.Channels) < 0 ||
      snd_pcm_hw_params_set_rate(Pcm, hw, Format.SamplesPerSec, 0) < 0)
    return WAVERR_BADFORMAT;
  // Periods of about 20 ms, four of them in the card's buffer.
  snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(64, Format.SamplesPerSec / 50);
  int dir = 0;
  snd_pcm_hw_params_set_period_size_near(Pcm, hw, &period, &dir);
  snd_pcm_uframes_t buffer = period * 4;
  snd_pcm_hw_params_set_buffer_size_near(Pcm, hw, &buffer);
  int e = snd_pcm_hw_params(Pcm, hw);
  // A combination refused here counts as an unsupported format unless the error says something
  // more specific.
  if (e < 0) return ResultOf(e) == MMSYSERR_ERROR ? WAVERR_BADFORMAT : ResultOf(e);
  snd_pcm_sw_params_t* sw;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_sw_params_current(Pcm, sw);
  // The sizes were only requests, so the values the card settled on are read back for the two
  // thresholds.
  snd_pcm_hw_params_get_period_size(hw, &period, &dir);
  snd_pcm_hw_params_get_buffer_size(hw, &buffer);
  // The descriptors wake the program once a whole period can be moved, not for every frame.
  snd_pcm_sw_params_set_avail_min(Pcm, sw, period);
  // Playback starts by itself only with a full buffer, which gives it the largest reserve against
  // running dry; ServicePlayback starts shorter sounds.
  snd_pcm_sw_params_set_start_threshold(Pcm, sw, buffer);
  e = snd_pcm_sw_params(Pcm, sw);
  if (e < 0) return ResultOf(e);
  e = snd_pcm_prepare(Pcm);
  return e < 0 ? ResultOf(e) : MMSYSERR_NOERROR;
}

// ---------------------------------------------------------------------------------------------
// Mixers

class TAlsaMixerDevice : public TMixerDevice {
public:
  // Takes over Mixer, whose elements must be loaded. Callback may be null, in which case no
  // changes are posted.
  TAlsaMixerDevice(snd_mixer_t* Mixer, int Card, TMessageReceiver* Callback, uintptr_t Tag)
      : FMixer(Mixer), FCallback(Callback), FTag(Tag) {
    std::vector<TMixerElement> elements;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(Mixer); e; e = snd_mixer_elem_next(e)) {
      if (!snd_mixer_selem_is_active(e)) continue;
      TMixerElement el;
      el.Name = snd_mixer_selem_get_name(e);
      el.Channels = snd_mixer_selem_is_playback_mono(e) ? 1 : 2;
      el.PlaybackVolume = snd_mixer_selem_has_playback_volume(e);
      el.PlaybackSwitch = snd_mixer_selem_has_playback_switch(e);
      el.CaptureVolume = snd_mixer_selem_has_capture_volume(e);
      el.CaptureSwitch = snd_mixer_selem_has_capture_switch(e);
      snd_mixer_elem_set_callback(e, &TAlsaMixerDevice::ElemChanged);
      snd_mixer_elem_set_callback_private(e, this);
      // Both lists grow together, so an element index in the model is also an index into FElems.
      FElems.push_back(e);
      elements.push_back(el);
    }
    BuildModel(elements);
    char* name = nullptr;
    if (snd_card_get_name(Card, &name) == 0 && name) {
      FCaps.ProductName = name;
      // ALSA allocates the name and the caller has to free it.
      free(name);
    }
    FCaps.ProductId = static_cast<uint16_t>(Card);
    FCaps.DriverVersion = SND_LIB_VERSION;
    std::vector<pollfd> fds(static_cast<size_t>(std::max(0, snd_mixer_poll_descriptors_count(Mixer))));
    snd_mixer_poll_descriptors(Mixer, fds.data(), static_cast<unsigned>(fds.size()));
    // Handling the events is what makes ALSA call ElemChanged, so changes made by other programs
    // arrive through here.
    FWatch.Watch(fds, [this] { snd_mixer_handle_events(FMixer); });
  }
  ~TAlsaMixerDevice() override {
    for (snd_mixer_elem_t* e : FElems) snd_mixer_elem_set_callback(e, nullptr);
    // Closing also removes the elements and reports that to their callbacks, which must be
    // detached by now.
    snd_mixer_close(FMixer);
  }

  // The left channel stands for the whole element, as SetControlValue gives all channels the same
  // value.
  int GetControlValue(uint32_t ControlID, int32_t& Value) override {
    const TControlRef* c = FindControl(ControlID);
    if (!c) return MMSYSERR_INVALPARAM;
    snd_mixer_elem_t* e = FElems[static_cast<size_t>(c->Element)];
    // An element that has been removed leaves a null entry.
    if (!e) return MMSYSERR_NODEVICE;
    const auto ch = SND_MIXER_SCHN_FRONT_LEFT;
    int sw = 0;
    long v = 0, lo = 0, hi = 0;
    switch (c->Control.Kind) {
      case mckVolume: {
        const bool capture = IsCaptureControl(ControlID);
        if (capture) {
          snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
          snd_mixer_selem_get_capture_volume(e, ch, &v);
        } else {
          snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
          snd_mixer_selem_get_playback_volume(e, ch, &v);
        }
        // Maps the card's own range onto 0 to 65535: step 15 of 0 to 31 gives 31710. An empty
        // range gives 0 instead of a division by zero.
        Value = hi > lo ? static_cast<int32_t>(std::lround(double(v - lo) * 65535.0 / double(hi - lo))) : 0;
        return MMSYSERR_NOERROR;
      }
      case mckMute:
        snd_mixer_selem_get_playback_switch(e, ch, &sw);
        // ALSA's switch is on when sound passes, so mute is its inverse.
        Value = sw ? 0 : 1;
        return MMSYSERR_NOERROR;
      case mckCaptureSource:
        snd_mixer_selem_get_capture_switch(e, ch, &sw);
        Value = sw ? 1 : 0;
        return MMSYSERR_NOERROR;
    }
    return MMSYSERR_INVALPARAM;
  }
  int SetControlValue(uint32_t ControlID, int32_t Value) override {
    const TControlRef* c = FindControl(ControlID);
    if (!c) return MMSYSERR_INVALPARAM;
    snd_mixer_elem_t* e = FElems[static_cast<size_t>(c->Element)];
    if (!e) return MMSYSERR_NODEVICE;
    long lo = 0, hi = 0;
    int r = 0;
    switch (c->Control.Kind) {
      case mckVolume: {
        const bool capture = IsCaptureControl(ControlID);
        if (capture) snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
        else snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
        // The inverse of the scaling in GetControlValue: 31710 on a range of 0 to 31 rounds back
        // to 15. Values outside 0 to 65535 are clamped first.
        const long v = lo + std::lround(double(std::clamp(Value, 0, 65535)) * double(hi - lo) / 65535.0);
        r = capture ? snd_mixer_selem_set_capture_volume_all(e, v) : snd_mixer_selem_set_playback_volume_all(e, v);
        break;
      }
      case mckMute: r = snd_mixer_selem_set_playback_switch_all(e, Value ? 0 : 1); break;
      case mckCaptureSource: r = snd_mixer_selem_set_capture_switch_all(e, Value ? 1 : 0); break;
    }
    return ResultOf(r);
  }

private:
  // A control reference does not tell its side, so it is taken from the line that lists the
  // control: destination 1 is the capture side. An ID that no line lists counts as playback.
  bool IsCaptureControl(uint32_t ControlID) const {
    for (const TLineRef& l : FLines)
      for (int c : l.Controls)
        if (FControls[static_cast<size_t>(c)].Control.ControlID == ControlID) return l.Line.Destination == 1;
    return false;
  }

  static int ElemChanged(snd_mixer_elem_t* Elem, unsigned int Mask) {
    auto* self = static_cast<TAlsaMixerDevice*>(snd_mixer_elem_get_callback_private(Elem));
    if (!self || !self->FCallback) return 0;
    const auto it = std::find(self->FElems.begin(), self->FElems.end(), Elem);
    if (it == self->FElems.end()) return 0;
    const int index = static_cast<int>(it - self->FElems.begin());
    // The remove mask has all bits set, so it must be compared whole, and before the test for the
    // value bit. The entry is nulled, not erased, because the model refers to elements by
    // position.
    if (Mask == SND_CTL_EVENT_MASK_REMOVE) {
      for (const TLineRef& l : self->FLines)
        if (l.Element == index) self->FCallback->Post(MM_MIXM_LINE_CHANGE, self->FTag, static_cast<intptr_t>(l.Line.LineID));
      *it = nullptr;
      return 0;
    }
    if (Mask & SND_CTL_EVENT_MASK_VALUE)
      for (const TControlRef& c : self->FControls)
        if (c.Element == index) self->FCallback->Post(MM_MIXM_CONTROL_CHANGE, self->FTag, static_cast<intptr_t>(c.Control.ControlID));
    return 0;
  }

  snd_mixer_t* FMixer;
  TMessageReceiver* FCallback;
  uintptr_t FTag;
  std::vector<snd_mixer_elem_t*> FElems;
  TPollWatch FWatch;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The backend

TAlsaBackend::TAlsaBackend() = default;

// Each step runs only if the one before succeeded. The input is closed whether or not the text
// parsed.
TAlsaBackend::TAlsaBackend(const std::string& ConfigText) : FConfig(std::make_unique<TConfig>()) {
  snd_input_t* in = nullptr;
  int e = snd_config_top(&FConfig->Root);
  if (e == 0) e = snd_input_buffer_open(&in, ConfigText.data(), static_cast<ssize_t>(ConfigText.size()));
  if (e == 0) {
    e = snd_config_load(FConfig->Root, in);
    snd_input_close(in);
  }
  if (e < 0) throw Exception("ALSA configuration: " + std::string(snd_strerror(e)));
}

TAlsaBackend::~TAlsaBackend() = default;

// Card numbers can have gaps: with cards 0 and 2 the result is {0, 2}, so device 1 is card 2. ALSA
// starts the walk at -1 and sets -1 again after the last card.
std::vector<int> TAlsaBackend::Cards() const {
  std::vector<int> cards;
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) cards.push_back(card);
  return cards;
}

int TAlsaBackend::WaveInDeviceCount() { return static_cast<int>(Cards().size()); }

// The cards are listed anew on each call, so an index refers to the cards present now. A bad index
// or a failed query gives an empty name.
std::string TAlsaBackend::WaveInDeviceName(int Device) {
  const std::vector<int> cards = Cards();
  if (Device < 0 || Device >= static_cast<int>(cards.size())) return "";
  char* name = nullptr;
  if (snd_card_get_name(cards[static_cast<size_t>(Device)], &name) < 0 || !name) return "";
  std::string s(name);
  free(name);
  return s;
}

int TAlsaBackend::OpenWave(bool Capture, int Device, const TWaveFormatExtensible& Format, TMessageReceiver* Callback,
                           uintptr_t Tag, std::unique_ptr<TWaveDevice>& Result) {
  std::string name = "default";
  if (Device >= 0) {
    const std::vector<int> cards = Cards();
    // With no cards at all the answer is a missing driver; otherwise the index is just out of
    // range.
    if (Device >= static_cast<int>(cards.size())) return cards.empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    name = "plughw:" + std::to_string(cards[static_cast<size_t>(Device)]);
  } else if (Device != -1) {
    return MMSYSERR_BADDEVICEID;
  }
  snd_pcm_t* pcm = nullptr;
  const auto stream = Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
  // Non-blocking mode is essential: the service loops run on the main thread and rely on -EAGAIN
  // instead of waiting.
  const int e = FConfig ? snd_pcm_open_lconf(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK, FConfig->Root)
                        : snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK);
  if (e < 0) {
    // The default device names a card; where there is none at all, that is what to say.
    if (Device == -1 && ResultOf(e) == MMSYSERR_BADDEVICEID && Cards().empty()) return MMSYSERR_NODRIVER;
    // The format has not been applied yet, so an EINVAL from opening must not be reported as a bad
    // format.
    return ResultOf(e) == WAVERR_BADFORMAT ? MMSYSERR_ERROR : ResultOf(e);
  }
  const int r = ConfigureStream(pcm, Format);
  if (r != MMSYSERR_NOERROR) {
    // No device object owns the handle yet, so it is closed here.
    snd_pcm_close(pcm);
    return r;
  }
  Result = std::make_unique<TAlsaWaveDevice>(pcm, Capture, Format, Callback, Tag);
  return MMSYSERR_NOERROR;
}

int TAlsaBackend::MixerCount() { return static_cast<int>(Cards().size()); }

int TAlsaBackend::OpenMixer(int Index, TMessageReceiver* Callback, uintptr_t Tag, std::unique_ptr<TMixerDevice>& Result) {
  const std::vector<int> cards = Cards();
  if (Index < 0 || Index >= static_cast<int>(cards.size())) return MMSYSERR_BADDEVICEID;
  const int card = cards[static_cast<size_t>(Index)];
  snd_mixer_t* mixer = nullptr;
  int e = snd_mixer_open(&mixer, 0);
  if (e < 0) return ResultOf(e);
  const std::string name = "hw:" + std::to_string(card);
  // The order matters: the simple element class must be registered before loading, which creates
  // the elements the device then walks. A failure at any step closes the mixer here.
  if ((e = snd_mixer_attach(mixer, name.c_str())) < 0 || (e = snd_mixer_selem_register(mixer, nullptr, nullptr)) < 0 ||
      (e = snd_mixer_load(mixer)) < 0) {
    snd_mixer_close(mixer);
    return ResultOf(e);
  }
  Result = std::make_unique<TAlsaMixerDevice>(mixer, card, Callback, Tag);
  return MMSYSERR_NOERROR;
}

TAlsaBackend& AlsaBackend() {
  // Created on the first call and kept until the process ends.
  static TAlsaBackend backend;
  return backend;
}

}  // namespace kalvo
