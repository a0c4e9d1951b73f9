#include "platform/acm/AcmAdapter.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace kalvo {

namespace {

/// Samples a codec without a stated sample width is taken to make of one byte, at most.
constexpr uint32_t kMostSamplesPerByte = 8;

/// A WAV file in memory: RIFF header, the source's "fmt " chunk and a "data" chunk around the
/// caller's bytes, read through libsndfile's virtual I/O without copying the data.
class TMemoryWav {
public:
  TMemoryWav(const TWaveFormat& Format, const uint8_t* Data, uint32_t Length) : FData(Data), FDataLength(Length) {
    const uint32_t fmtBytes = std::min<uint32_t>(18u + Format.ExtraSize(), TWaveFormat::kBytes);
    const uint32_t fmtPadded = fmtBytes + (fmtBytes & 1);
    Put("RIFF");
    Put32(4 + 8 + fmtPadded + 8 + Length);
    Put("WAVE");
    Put("fmt ");
    Put32(fmtBytes);
    FHeader.insert(FHeader.end(), Format.Bytes, Format.Bytes + fmtBytes);
    if (fmtBytes & 1) FHeader.push_back(0);
    Put("data");
    Put32(Length);
  }

  /// Opens the memory file for reading; nullptr when libsndfile cannot decode it.
  SNDFILE* Open(SF_INFO& Info) {
    static SF_VIRTUAL_IO io = {&GetLength, &Seek, &Read, &Write, &Tell};
    Info = SF_INFO{};
    return sf_open_virtual(&io, SFM_READ, &Info, this);
  }

private:
  void Put(const char* S) {
    for (int i = 0; i < 4; ++i) FHeader.push_back(uint8_t(S[i]));
  }
  void Put32(uint32_t V) {
    for (int i = 0; i < 4; ++i) FHeader.push_back(uint8_t(V >> (8 * i)));
  }
  int64_t Total() const { return int64_t(FHeader.size()) + FDataLength; }

  static sf_count_t GetLength(void* User) { return static_cast<TMemoryWav*>(User)->Total(); }
  static sf_count_t Tell(void* User) { return static_cast<TMemoryWav*>(User)->FPos; }
  static sf_count_t Seek(sf_count_t Offset, int Whence, void* User) {
    auto* m = static_cast<TMemoryWav*>(User);
    sf_count_t p = Whence == SEEK_SET ? Offset : Whence == SEEK_CUR ? m->FPos + Offset : m->Total() + Offset;
    m->FPos = std::clamp<sf_count_t>(p, 0, m->Total());
    return m->FPos;
  }
  static sf_count_t Read(void* Ptr, sf_count_t Count, void* User) {
    auto* m = static_cast<TMemoryWav*>(User);
    auto* out = static_cast<uint8_t*>(Ptr);
    sf_count_t done = 0;
    const auto header = static_cast<sf_count_t>(m->FHeader.size());
    while (done < Count && m->FPos < m->Total()) {
      sf_count_t n;
      if (m->FPos < header) {
        n = std::min(Count - done, header - m->FPos);
        std::copy_n(m->FHeader.data() + m->FPos, n, out + done);
      } else {
        n = std::min(Count - done, m->Total() - m->FPos);
        std::copy_n(m->FData + (m->FPos - header), n, out + done);
      }
      done += n;
      m->FPos += n;
    }
    return done;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

  std::vector<uint8_t> FHeader;
  const uint8_t* FData;
  uint32_t FDataLength;
  sf_count_t FPos = 0;
};

struct TTagName {
  uint16_t Tag;
  const char* Name;
};

// Names of the tags that WAV files commonly carry.
constexpr TTagName kTagNames[] = {
    {0x0001, "PCM"},          {0x0002, "Microsoft ADPCM"}, {0x0003, "IEEE Float"},
    {0x0006, "CCITT A-Law"},  {0x0007, "CCITT u-Law"},     {0x0011, "IMA ADPCM"},
    {0x0031, "GSM 6.10"},     {0x0055, "MPEG Layer-3"},    {0x0050, "MPEG"},
    {0xFFFE, "Extended format"},
};

}  // namespace

int AcmFormatSuggest(const TWaveFormat& Src, TWaveFormat& Dst) {
  if (Src.Channels() == 0 || Src.SamplesPerSec() == 0 || Src.BlockAlign() == 0) return ACMERR_INVALPARAM;
  // The decoder says whether it knows the format: an empty data chunk opens only when it does.
  TMemoryWav probe(Src, nullptr, 0);
  SF_INFO info;
  SNDFILE* f = probe.Open(info);
  if (!f) return ACMERR_INVALPARAM;
  sf_close(f);
  const TWaveFormat keep = Dst;
  Dst = TWaveFormat{};
  Dst.SetFormatTag(WAVE_FORMAT_PCM);
  Dst.SetChannels(keep.Channels());
  Dst.SetSamplesPerSec(keep.SamplesPerSec());
  Dst.SetBitsPerSample(16);
  Dst.SetBlockAlign(uint16_t(2 * keep.Channels()));
  Dst.SetAvgBytesPerSec(keep.SamplesPerSec() * 2u * keep.Channels());
  Dst.SetExtraSize(0);
  return ACMERR_OK;
}

int TAcmStream::Open(const TWaveFormat& Src, const TWaveFormat& Dst) {
  if (Dst.FormatTag() != WAVE_FORMAT_PCM || Dst.BitsPerSample() != 16 || Dst.Channels() != Src.Channels() ||
      Dst.SamplesPerSec() != Src.SamplesPerSec() || Src.BlockAlign() == 0 || Src.Channels() == 0)
    return ACMERR_NOTPOSSIBLE;
  FSrc = Src;
  if (SamplesPerBlock() == 0) return ACMERR_NOTPOSSIBLE;
  FOpen = true;
  return ACMERR_OK;
}

uint32_t TAcmStream::SamplesPerBlock(const TWaveFormat& Src) {
  // What the codec can make of one block; a count in the format's extension is taken only as far
  // as the block can hold it, so a damaged extension never sizes buffers beyond the data.
  const uint32_t ch = Src.Channels(), align = Src.BlockAlign(), bits = Src.BitsPerSample();
  if (ch == 0) return 0;
  const uint32_t stated = Src.ExtraSize() >= 2 ? Src.SamplesPerBlock() : 0;
  auto limited = [&](uint32_t Most) { return Src.ExtraSize() >= 2 ? std::min(stated, Most) : Most; };
  switch (Src.FormatTag()) {
    case 0x0011:  // IMA ADPCM: a 4-byte header per channel holds the first sample
      return align >= 4 * ch ? limited((align - 4 * ch) * 2 / ch + 1) : 0;
    case 0x0002:  // MS ADPCM: a 7-byte header per channel holds two samples
      return align >= 7 * ch ? limited((align - 7 * ch) * 2 / ch + 2) : 0;
    case 0x0031:  // GSM 6.10 in WAV: two frames of 160 samples in 65 bytes
      return 320;
    default:
      // Codecs of a fixed sample width (the G.711 laws) make one sample of every Bits bits.
      if (bits > 0) return align * 8 / (bits * ch);
      return std::min(stated, align * kMostSamplesPerByte / ch);
  }
}

int TAcmStream::Size(uint32_t SrcBytes, uint32_t& DstBytes) const {
  if (!FOpen) return ACMERR_INVALHANDLE;
  const uint64_t bytes = uint64_t(SrcBytes / FSrc.BlockAlign()) * SamplesPerBlock() * FSrc.Channels() * 2;
  if (bytes > UINT32_MAX) return ACMERR_NOTPOSSIBLE;
  DstBytes = uint32_t(bytes);
  return ACMERR_OK;
}

int TAcmStream::Convert(const uint8_t* Src, uint32_t SrcLength, uint8_t* Dst, uint32_t DstLength, uint32_t& DstUsed) {
  DstUsed = 0;
  if (!FOpen) return ACMERR_INVALHANDLE;
  const uint32_t whole = SrcLength / FSrc.BlockAlign() * FSrc.BlockAlign();
  if (whole == 0) return ACMERR_OK;
  TMemoryWav wav(FSrc, Src, whole);
  SF_INFO info;
  SNDFILE* f = wav.Open(info);
  if (!f) return ACMERR_NOTPOSSIBLE;
  const uint32_t frameBytes = 2u * FSrc.Channels();
  // The decoder may round the block count up (GSM decodes its 65-byte blocks in pairs): never
  // more frames than the blocks hold.
  const uint64_t held = uint64_t(whole / FSrc.BlockAlign()) * SamplesPerBlock();
  const sf_count_t frames =
      sf_readf_short(f, reinterpret_cast<short*>(Dst), sf_count_t(std::min<uint64_t>(DstLength / frameBytes, held)));
  sf_close(f);
  DstUsed = uint32_t(std::max<sf_count_t>(frames, 0)) * frameBytes;
  return ACMERR_OK;
}

std::string AcmFormatTagName(uint16_t Tag) {
  for (const auto& t : kTagNames)
    if (t.Tag == Tag) return t.Name;
  return "Unknown format";
}

std::string AcmFormatDescription(const TWaveFormat& Format) {
  const uint16_t ch = Format.Channels();
  std::string text = std::to_string(Format.SamplesPerSec()) + " Hz, ";
  if (Format.BitsPerSample() > 0) text += std::to_string(Format.BitsPerSample()) + " Bit, ";
  text += ch == 1 ? "Mono" : ch == 2 ? "Stereo" : std::to_string(ch) + " channels";
  return text;
}

}  // namespace kalvo
