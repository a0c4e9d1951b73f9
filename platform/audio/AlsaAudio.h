// ALSA backend of the device layer. Streams are opened non-blocking; a QSocketNotifier on each of
// ALSA's poll descriptors wakes the main thread, which moves the samples between ALSA and the
// queued buffers and posts one message per finished buffer. The host must run a Qt event loop
// (tests call QCoreApplication::processEvents).
//
// Device −1 is ALSA's "default" PCM; device n is the n-th card ("plughw:<card>", which converts
// rates and sample formats the card lacks).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace kalvo {

/// Wave and mixer devices through ALSA.
class TAlsaBackend : public TAudioBackend {
public:
  /// Devices from the system's ALSA configuration.
  TAlsaBackend();
  /// Devices from the given configuration text only (snd_pcm_open_lconf); device −1 is its
  /// "default" PCM. Raises Exception when the text does not parse.
  explicit TAlsaBackend(const std::string& ConfigText);
  ~TAlsaBackend() override;

  int WaveInDeviceCount() override;
  std::string WaveInDeviceName(int Device) override;
  int OpenWave(bool Capture, int Device, const TWaveFormatExtensible& Format, TMessageReceiver* Callback, uintptr_t Tag,
               std::unique_ptr<TWaveDevice>& Result) override;
  int MixerCount() override;
  int OpenMixer(int Index, TMessageReceiver* Callback, uintptr_t Tag, std::unique_ptr<TMixerDevice>& Result) override;

protected:
  /// The machine's sound cards, as ALSA numbers them, in its order.
  virtual std::vector<int> Cards() const;

private:
  struct TConfig;
  std::unique_ptr<TConfig> FConfig;
};

/// The process's ALSA backend on the system configuration.
TAlsaBackend& AlsaBackend();

}  // namespace kalvo
