#!/bin/sh
# Makes the WAV fixtures of the signal-file tests once, with sox, libsndfile and a few
# hand-written headers, and the 16-bit dumps that sox decodes them to.
# Run from anywhere: sh tests/data/make_signalio.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/signalio"
mkdir -p "$out"
cd "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1 kHz at -6 dBFS: the originals the codecs are measured against (GSM takes 8 kHz only).
sox -n -r 8000 -c 1 -b 16 -e signed mono16.wav synth 0.5 sine 1000 gain -6
sox -n -r 44100 -c 1 -b 16 -e signed tone44.wav synth 0.1 sine 1000 gain -6
# Stereo: 1 kHz left, 500 Hz right.
sox -n -r 8000 -c 2 -b 16 -e signed stereo16.wav synth 0.25 sine 1000 sine 500 gain -6
# 24 bits: sox writes the extensible format.
sox mono16.wav -b 24 s24_sox.wav
sox mono16.wav -e floating-point -b 32 f32.wav
sox mono16.wav -e floating-point -b 64 f64.wav

# Codecs.
sox tone44.wav -e ima-adpcm ima.wav
sox tone44.wav -e ms-adpcm ms.wav
sox mono16.wav -e gsm-full-rate gsm.wav
sox tone44.wav -e u-law ulaw.wav
sox tone44.wav -e a-law alaw.wav
for f in stereo16 mono16 tone44 ima ms gsm ulaw alaw; do
  sox "$f.wav" -t raw -e signed -b 16 "$f.s16"
done

# 24 bits through libsndfile: plain PCM (tag 1).
cat > "$tmp/to24.c" <<'C'
#include <sndfile.h>
int main(int argc, char** argv) {
  SF_INFO in = {0};
  SNDFILE* a = sf_open(argv[1], SFM_READ, &in);
  if (!a) return 1;
  SF_INFO o = in;
  o.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* b = sf_open(argv[2], SFM_WRITE, &o);
  if (!b) return 1;
  int buf[1024];
  sf_count_t n;
  while ((n = sf_read_int(a, buf, 1024)) > 0) sf_write_int(b, buf, n);
  sf_close(a);
  return sf_close(b);
}
C
cc -o "$tmp/to24" "$tmp/to24.c" -lsndfile
"$tmp/to24" mono16.wav s24_sndfile.wav

# Hand-written: 8-bit unsigned PCM holding 0, 128, 255, 1; and a "LIST" chunk of odd size
# (padded) before "data", with a trailing chunk after it.
/usr/bin/python3 - <<'PY'
import struct
def fmt(tag, ch, rate, bits):
    align = ch * bits // 8
    return b"fmt " + struct.pack("<IHHIIHH", 16, tag, ch, rate, rate * align, align, bits)
def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body
data = bytes([0, 128, 255, 1])
open("u8.wav", "wb").write(riff(fmt(1, 1, 8000, 8), b"data" + struct.pack("<I", len(data)) + data))
pcm = open("mono16.s16", "rb").read()[:200]
info = b"ISFT" + struct.pack("<I", 3) + b"abc\0"
lst = b"LIST" + struct.pack("<I", 4 + len(info)) + b"INFO" + info
odd = b"junk" + struct.pack("<I", 3) + b"xyz" + b"\0"
tail = b"note" + struct.pack("<I", 4) + b"TAIL"
open("list_first.wav", "wb").write(
    riff(lst, fmt(1, 1, 8000, 16), odd, b"data" + struct.pack("<I", len(pcm)) + pcm, tail))
PY
