#!/usr/bin/python3
"""Runs every benchmark row beside its peer and prints one table.

Each row pairs one benchmark of a program in the Release tree with a peer: a case of a script in
bench/peers/ or a benchmark of the same kind. Every round starts each side in a fresh process,
one after the other, the order flipped from round to round; each side makes one untimed warm-up
call, then times repetitions and reports their median. In the first round both sides also write
the warm-up call's result and the runner checks that the two agree to the row's tolerance. The
table gives, per row, the medians over the rounds of both sides' times, the ratio project/peer
(its minimum and median over the rounds: below 1 the project is faster) and the machine's
one-minute load average when the row finished.

    bench/runner.py --build build/release [--quick] [--rounds N] [--only TEXT]

Benchmarks use a temporary cache folder (XDG_CACHE_HOME) unless --user-cache is given, so that
FFT plans measured by one program never speed up another.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


@dataclass
class Gb:
    """A benchmark of a Google Benchmark program: program name and the full benchmark name."""
    program: str
    name: str
    env: dict = field(default_factory=dict)


@dataclass
class Py:
    """A case of a peer script in bench/peers/."""
    script: str
    case: str


@dataclass
class Row:
    name: str
    size: str
    project: Gb
    peer: object
    peer_label: str
    tol: float = 1e-5  # largest difference allowed, relative to the peer's largest magnitude
    quick: bool = False
    memory: bool = False  # also a row of both sides' resident growth over their first call
    skip_edges: int = 0  # values left out of the check at both ends (start-up transients)
    reps: int = 0  # timed repetitions per process when not the runner's (slow peers)
    spectrum: bool = False  # compare magnitude spectra of the middles (different filters and delays)
    random: bool = False  # compare means and spreads (noise from different generators)
    length_only: bool = False  # compare lengths only (a peer whose values differ by design)
    first: int = 0  # compare only the first values (where the signals carry something)
    env: dict = field(default_factory=dict)  # set for both sides' processes
    timing_only: bool = False  # nothing to compare (a start-up, a repaint): times only


M = "1M float32"
# glibc keeps freed memory (no trimming; blocks up to 32 MiB from the heap, not mappings of their own), so that a side
# that makes its result each call reuses pages as a side that keeps its result does.
KEEP_FREED = {"GLIBC_TUNABLES": "glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=33554432"}
TEN_MIN = "10 min at 48 kHz"

ROWS = [
    Row("Add", M, Gb("bench_prims", "BM_Add_Prims"), Py("elementwise.py", "Add"), "numpy.add", 1e-7),
    Row("Scale in place, TVec", M, Gb("bench_arith", "BM_Scale_TVec/1000000"), Py("elementwise.py", "Scale"),
        "numpy.multiply", 1e-7, quick=True),
    Row("Scale in place, primitive", M, Gb("bench_prims", "BM_Scale_Prims"), Py("elementwise.py", "Scale"),
        "numpy.multiply", 1e-7),
    Row("Sin", M, Gb("bench_prims", "BM_Sin_Prims"), Py("elementwise.py", "Sin"), "numpy.sin", 1e-6),
    Row("Exp", M, Gb("bench_prims", "BM_Exp_Prims"), Py("elementwise.py", "Exp"), "numpy.exp", 1e-6),
    Row("Ln", M, Gb("bench_prims", "BM_Ln_Prims"), Py("elementwise.py", "Ln"), "numpy.log", 1e-6),
    Row("Expression sin(x)*2+y", M, Gb("bench_expr", "BM_Expr/SinTimes2PlusY"), Py("expr.py", "sin_x_2_y"),
        "numpy: np.sin(x)*2 + y", 1e-6),
    Row("Expression compile, x+x+...+x", "10,000 terms", Gb("bench_expr_compile", "BM_Compile/Flat/10000"),
        Py("expr_compile.py", "flat/10000"), "Python ast.parse", 0),  # result: the number of operations
    # A transform takes FFTW's measured plan where the wisdom file holds one, else its estimate
    # plan until the pending plans are measured: the rows say which.
    Row("FFT complex, estimate plans", "1M complex64", Gb("bench_fft", "BM_FFT_Cache/n:1048576/measured:0"),
        Py("fft.py", "scipy_fft/1048576"), "scipy.fft.fft", 1e-5, quick=True),
    Row("FFT complex, estimate plans", "1M complex64", Gb("bench_fft", "BM_FFT_Cache/n:1048576/measured:0"),
        Py("fft.py", "numpy_fft/1048576"), "numpy.fft.fft (float64, information)", 1e-5),
    Row("FFT complex, measured plans", "1M complex64", Gb("bench_fft", "BM_FFT_Cache/n:1048576/measured:1"),
        Py("fft.py", "scipy_fft/1048576"), "scipy.fft.fft", 1e-5, quick=True),
    Row("FFT real, estimate plans", "64K float32", Gb("bench_fft", "BM_FFTFromReal_Cache/n:65536/measured:0"),
        Py("fft.py", "scipy_rfft/65536"), "scipy.fft.rfft", 1e-5),
    Row("FFT real, measured plans", "64K float32", Gb("bench_fft", "BM_FFTFromReal_Cache/n:65536/measured:1"),
        Py("fft.py", "scipy_rfft/65536"), "scipy.fft.rfft", 1e-5),
    Row("FFT real, estimate plans", "1M float32", Gb("bench_fft", "BM_FFTFromReal_Cache/n:1048576/measured:0"),
        Py("fft.py", "scipy_rfft/1048576"), "scipy.fft.rfft", 1e-5),
    Row("FFT real, measured plans", "1M float32", Gb("bench_fft", "BM_FFTFromReal_Cache/n:1048576/measured:1"),
        Py("fft.py", "scipy_rfft/1048576"), "scipy.fft.rfft", 1e-5),
    Row("Averaged spectrum, 1024", TEN_MIN, Gb("bench_fft_analyzer", "BM_AveragedSpectrum/1024"),
        Py("fft_analyzer.py", "welch/1024"), "scipy.signal.welch", 1e-3, quick=True),
    Row("Averaged spectrum, 65536", TEN_MIN, Gb("bench_fft_analyzer", "BM_AveragedSpectrum/65536"),
        Py("fft_analyzer.py", "welch/65536"), "scipy.signal.welch", 1e-3),
    # The matrix straight from the frames (what the peer makes), and through the spectrogram's
    # stored spectra.
    Row("Spectrogram, all threads", TEN_MIN, Gb("bench_time_frequency", "BM_SpectrogramMatrix/threads:0/real_time"),
        Py("time_frequency.py", "spectrogram"), "scipy.signal.spectrogram", 1e-4, quick=True, memory=True),
    Row("Spectrogram, one thread", TEN_MIN, Gb("bench_time_frequency", "BM_SpectrogramMatrix/threads:1/real_time"),
        Py("time_frequency.py", "spectrogram"), "scipy.signal.spectrogram", 1e-4),
    Row("Spectrogram stored, all threads", TEN_MIN, Gb("bench_time_frequency", "BM_Spectrogram/threads:0/real_time"),
        Py("time_frequency.py", "spectrogram"), "scipy.signal.spectrogram", 1e-4, memory=True),
    Row("Spectrogram stored, one thread", TEN_MIN, Gb("bench_time_frequency", "BM_Spectrogram/threads:1/real_time"),
        Py("time_frequency.py", "spectrogram"), "scipy.signal.spectrogram", 1e-4),
    Row("Spectrogram command, all threads", "1 hour at 48 kHz",
        Gb("bench_time_frequency_command", "BM_SpectrogramCommand/threads:0/iterations:3/real_time"),
        Py("time_frequency.py", "spectrogram_hour"), "scipy.signal.spectrogram", 1e-4, memory=True, reps=1),
    Row("Spectrogram command, one thread", "1 hour at 48 kHz",
        Gb("bench_time_frequency_command", "BM_SpectrogramCommand/threads:1/iterations:3/real_time"),
        Py("time_frequency.py", "spectrogram_hour"), "scipy.signal.spectrogram", 1e-4, reps=1),
    Row("Coherence, 1024", TEN_MIN + " x2", Gb("bench_cross_frequency", "BM_Coherence/0"),
        Py("cross_frequency.py", "coherence/1024"), "scipy.signal.coherence", 5e-3,
        first=200),  # up to 9.4 kHz, where the tones are; above, both give the coherence of rounding noise
    Row("Rate 48 kHz to 44.1 kHz, 60 dB", TEN_MIN, Gb("bench_multirate", "BM_RateConverter48To44/60/real_time"),
        Py("multirate.py", "resample"), "scipy.signal.resample_poly (55 dB)", 1e-2, spectrum=True),
    Row("Rate 48 kHz to 44.1 kHz, 100 dB", TEN_MIN, Gb("bench_multirate", "BM_RateConverter48To44/100/real_time"),
        Py("multirate.py", "sox_low"), "sox rate -l (100 dB)", 1e-2, spectrum=True),
    Row("Rate 48 kHz to 44.1 kHz, 100 dB", TEN_MIN, Gb("bench_multirate", "BM_RateConverter48To44/100/real_time"),
        Py("multirate.py", "sox_medium"), "sox rate -m (100 dB)", 1e-2, spectrum=True),
    *(Row(f"Batch rate 48 kHz to 44.1 kHz, {n} thread{'s' if n > 1 else ''}", "32 files of " + TEN_MIN,
          Gb("bench_batch_resample", f"BM_BatchResample/{n}/iterations:1/real_time"),
          Py("batch_resample.py", f"sox_{n}"), f"sox rate -m, xargs -P {n}", 1e-2, spectrum=True, reps=1)
      for n in (1, 2, 4, 8)),
    Row("Batch rate by 0.5", "1 hour, 44.1 kHz stereo", Gb("bench_batch_resample", "BM_BatchHalfRateHour/iterations:1/real_time"),
        Py("batch_resample.py", "sox_half_hour"), "sox rate -h", 1e-2, spectrum=True, reps=1),
    Row("Decimate by 8, 54 dB", TEN_MIN, Gb("bench_multirate", "BM_Decimator8/54/real_time"),
        Py("multirate.py", "decimate"), "scipy.signal.decimate (53 dB)", 1e-2, spectrum=True),
    Row("Generator sine + noise", TEN_MIN, Gb("bench_time_domain", "BM_GeneratorSineNoise/real_time"),
        Py("time_domain.py", "generator/numpy"), "NumPy, blocks of 1 s", random=True),
    Row("Generator sine + noise", TEN_MIN, Gb("bench_time_domain", "BM_GeneratorSineNoise/real_time"),
        Py("time_domain.py", "generator/sox"), "sox synth (uniform noise)", length_only=True),
    Row("Cross-correlation", "2 x 64K float32", Gb("bench_time_domain", "BM_CrossCorr/real_time"),
        Py("time_domain.py", "crosscorr"), "scipy.signal.correlate (fft)", 1e-4),
    Row("Matrix product", "512 x 512 float32", Gb("bench_matrix", "BM_MulKal/512/real_time"),
        Py("matrix.py", "matmul/512"), "numpy.matmul", 1e-4),
    Row("Matrix product", "2048 x 2048 float32", Gb("bench_matrix", "BM_MulKal/2048/real_time"),
        Py("matrix.py", "matmul/2048"), "numpy.matmul", 1e-4),
    Row("Linear solve", "1000 x 1000 float32", Gb("bench_matrix", "BM_Solve/1000/real_time"),
        Py("matrix.py", "solve/1000"), "numpy.linalg.solve", 1e-4),
    *[Row(f"Equiripple lowpass, {taps} taps", "design", Gb("bench_toeplitz_remez", f"BM_REMEZ_Lowpass/{taps}"),
          Py("toeplitz_remez.py", f"remez/{taps}"), "scipy.signal.remez", 1e-4) for taps in (31, 127, 511)],
    Row("Toeplitz solve (float32)", "order 1000", Gb("bench_toeplitz_remez", "BM_TSLS1/1000"),
        Py("toeplitz_remez.py", "toeplitz32/1000"), "solve_toeplitz, float32 given", 1e-4),
    Row("Toeplitz solve (float32)", "order 1000", Gb("bench_toeplitz_remez", "BM_TSLS1/1000"),
        Py("toeplitz_remez.py", "toeplitz64/1000"), "solve_toeplitz, float64", 1e-4),
    Row("Equiripple bandpass, 255 taps", "design", Gb("bench_filter_design", "BM_RemezFir_Bandpass255"),
        Py("filter_design.py", "remez_bandpass"), "scipy.signal.remez", 1e-3),
    Row("Elliptic bandpass, order 8", "design, zeros and poles", Gb("bench_filter_design", "BM_EllipticZp_Bandpass8"),
        Py("filter_design.py", "ellip_bandpass"), "scipy.signal.ellip (zpk)", 5e-3),  # float32 zeros and poles
    Row("Vector to file", "10M float32", Gb("bench_kalvo_streams", "BM_SaveToFile/iterations:3/real_time"),
        Py("streams.py", "Save"), "numpy.save", 0),
    Row("Vector from file", "10M float32", Gb("bench_kalvo_streams", "BM_LoadFromFile/iterations:3/real_time"),
        Py("streams.py", "Load"), "numpy.load", 0),
    Row("WAV read, 16-bit stereo", "1 hour at 48 kHz", Gb("bench_signal_read", "BM_ReadHourWav_Reader/real_time"),
        Gb("bench_signal_read", "BM_ReadHourWav_Sndfile/real_time"), "libsndfile sf_readf_float", 1e-9),
    Row("WAV write, 16-bit stereo", "1 hour at 48 kHz", Gb("bench_signal_write", "BM_WriteHourWav_Writer/iterations:3/real_time"),
        Gb("bench_signal_write", "BM_WriteHourWav_Sndfile/iterations:3/real_time"), "libsndfile sf_writef_float", 1e-4,
        reps=1),  # libsndfile turns floats of +-1 into samples by 32767: one step apart at the ends
    Row("Analyzer first view, cached", "1 hour at 48 kHz", Gb("bench_oscilan", "BM_FirstView_HourWav/real_time"),
        Py("oscilan.py", "sox_info"), "sox --i", 0),  # result: channels, rate, frames
    Row("Analyzer cold start", "first run", Gb("bench_cold_start", "BM_OscilanFirstRun/iterations:15/manual_time"),
        Gb("bench_cold_start", "BM_PeerBlankQtWindow/iterations:15/manual_time"), "bare Qt main window", reps=1,
        timing_only=True, quick=True),
    Row("Analyzer cold start", "later run", Gb("bench_cold_start", "BM_OscilanLaterRun/iterations:15/manual_time"),
        Gb("bench_cold_start", "BM_PeerBlankQtWindow/iterations:15/manual_time"), "bare Qt main window", reps=1,
        timing_only=True),
    # The repaint the chart asks for (its plot), and the whole widget repainted on both sides.
    Row("Spectrum redraw, data changed", "4096 bins, 1920 x 1080", Gb("bench_chart", "BM_SpectrumDataChanged/asked:1"),
        Gb("bench_chart", "BM_PeerPolylineRedraw/asked:1"), "bare Qt widget, one polyline", timing_only=True, quick=True),
    Row("Spectrum redraw, whole widget", "4096 bins, 1920 x 1080", Gb("bench_chart", "BM_SpectrumDataChanged/asked:0"),
        Gb("bench_chart", "BM_PeerPolylineRedraw/asked:0"), "bare Qt widget, one polyline", timing_only=True),
    Row("Analyzer averaged spectrum 4096", "1 hour at 48 kHz", Gb("bench_oscilan", "BM_AveragedSpectrum_HourWav/real_time"),
        Py("oscilan.py", "welch_hour"), "scipy.signal.welch, file read", 1e-3, reps=1),  # power
    Row("IMA ADPCM decode", "60 s at 48 kHz", Gb("bench_signal_read", "BM_DecodeIma_Reader/real_time"),
        Py("signal_read.py", "ima_sox"), "sox", 1e-6),
    Row("Chirp-z zoom to 4096 points", "64K float32", Gb("bench_routines", "BM_ChirpZTransform/65536"),
        Py("routines.py", "czt/65536"), "scipy.signal.czt", 1e-4),
    Row("Burg AR, order 32", "64K float32", Gb("bench_routines", "BM_BurgAR/65536"),
        Py("routines.py", "burg/65536"), "NumPy, vectorised per stage", 1e-5),
    # The project's filter writes into the output vector of the call before; SciPy makes its
    # result each call, and glibc gives those megabytes back to the kernel after each call and
    # faults them in again on the next. Both sides keep freed memory (KEEP_FREED).
    Row("FIR, 31 taps", "10 s at 48 kHz", Gb("bench_filter_states", "BM_FirFilter/31/real_time"),
        Py("filter_states.py", "lfilter/31"), "scipy.signal.lfilter", 1e-5, env=KEEP_FREED),
    Row("FIR, 255 taps", "10 s at 48 kHz", Gb("bench_filter_states", "BM_FirFilter/255/real_time"),
        Py("filter_states.py", "oaconvolve/255"), "scipy.signal.oaconvolve", 1e-5, quick=True, env=KEEP_FREED),
    Row("FIR, 4095 taps", "10 s at 48 kHz", Gb("bench_filter_states", "BM_FirFilter/4095/real_time"),
        Py("filter_states.py", "oaconvolve/4095"), "scipy.signal.oaconvolve", 1e-5, env=KEEP_FREED),
    Row("IIR order 8, 4 sections", TEN_MIN, Gb("bench_filter_states", "BM_IirSections/real_time"),
        Py("filter_states.py", "sosfilt32"), "scipy.signal.sosfilt float32", 1e-4, quick=True),
    Row("IIR order 8, 4 sections", TEN_MIN, Gb("bench_filter_states", "BM_IirSections/real_time"),
        Py("filter_states.py", "sosfilt64"), "scipy.signal.sosfilt float64", 1e-4),
    Row("Median, width 5", "1M float32", Gb("bench_filter_states", "BM_MedianFilter/5/real_time"),
        Py("filter_states.py", "medfilt/5"), "scipy.signal.medfilt", 0, quick=True),
    Row("Median, width 5", "1M float32", Gb("bench_filter_states", "BM_MedianFilter/5/real_time"),
        Py("filter_states.py", "median_filter/5"), "scipy.ndimage.median_filter", 0),
    Row("Median, width 101", "1M float32", Gb("bench_filter_states", "BM_MedianFilter/101/real_time"),
        Py("filter_states.py", "medfilt/101"), "scipy.signal.medfilt", 0),
    Row("Median, width 101", "1M float32", Gb("bench_filter_states", "BM_MedianFilter/101/real_time"),
        Py("filter_states.py", "median_filter/101"), "scipy.ndimage.median_filter", 0),
    Row("Median, width 10001", "12,000 float32", Gb("bench_filter_states", "BM_MedianFilterShort/10001/real_time"),
        Py("filter_states.py", "medfilt_short/10001"), "scipy.signal.medfilt", 0, reps=1),
    Row("Median, width 10001", "12,000 float32", Gb("bench_filter_states", "BM_MedianFilterShort/10001/real_time"),
        Py("filter_states.py", "median_filter_short/10001"), "scipy.ndimage.median_filter", 0),
]


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class SideError(Exception):
    pass


def run_gb(build, side, reps, min_time, env, result):
    exe = os.path.join(build, "bench", side.program)
    cmd = [exe, f"--benchmark_filter=^{side.name}$", f"--benchmark_repetitions={reps}",
           f"--benchmark_min_time={min_time}", "--benchmark_format=json"]
    e = dict(env, **side.env)
    if result:
        e["KALVO_BENCH_RESULT"] = result
    p = subprocess.run(cmd, capture_output=True, text=True, env=e)
    if p.returncode != 0:
        raise SideError(f"{side.program} failed: {p.stderr.strip()[-300:]}")
    data = json.loads(p.stdout)
    runs = [b for b in data["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs:
        raise SideError(f"{side.program} has no benchmark {side.name}")
    for b in runs:
        if b.get("error_occurred"):
            raise SideError(f"{side.name}: {b.get('error_message')}")
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    seconds = [b["real_time"] * scale[b["time_unit"]] for b in runs]
    growth = runs[0].get("rss_growth", float("nan"))
    return seconds, growth


def run_py(side, reps, min_time, env, result):
    cmd = [PYTHON, os.path.join(HERE, "peers", side.script), side.case, f"--reps={reps}", f"--min-time={min_time}"]
    if result:
        cmd.append(f"--result={result}")
    p = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if p.returncode != 0:
        raise SideError(f"{side.script} {side.case} failed: {p.stderr.strip()[-300:]}")
    out = json.loads(p.stdout.strip().splitlines()[-1])
    return out["seconds"], out["rss_growth"]


def run_side(args, row, side, env, result):
    reps = row.reps or args.reps
    if isinstance(side, Gb):
        return run_gb(args.build, side, reps, args.min_time, env, result)
    return run_py(side, reps, args.min_time, env, result)


def check(row, mine_path, peer_path):
    """'ok', or what differs between the two results."""
    a = np.fromfile(mine_path, dtype="<f8")
    b = np.fromfile(peer_path, dtype="<f8")
    if a.size != b.size:
        return f"sizes {a.size} / {b.size}"
    if a.size == 0:
        return "no result"
    if row.first:
        a, b = a[:row.first], b[:row.first]
    if row.length_only:
        return "ok (length)"
    if row.random:
        dm, ds = abs(a.mean() - b.mean()), abs(a.std() / b.std() - 1)
        return "ok" if dm <= 0.01 and ds <= 0.01 else f"mean {a.mean():.3g} / {b.mean():.3g}, spread {a.std():.3g} / {b.std():.3g}"
    if row.spectrum:
        # Lengths within 0.1 %, and the magnitude spectra of 65,536 values from the middle of
        # each, windowed: what both filters let through, whatever their delays.
        if abs(a.size - b.size) > 1e-3 * b.size or b.size < 65536:
            return f"sizes {a.size} / {b.size}"
        w = np.hanning(65536)
        a, b = (np.abs(np.fft.rfft(v[v.size // 2 - 32768:v.size // 2 + 32768] * w)) for v in (a, b))
    elif row.skip_edges:
        a, b = a[row.skip_edges:-row.skip_edges], b[row.skip_edges:-row.skip_edges]
    scale = max(float(np.max(np.abs(b))), 1e-300)
    diff = float(np.max(np.abs(a - b))) / scale
    return "ok" if diff <= row.tol else f"differ {diff:.1e}"


def run_row(args, row, env, tmp):
    mine_times, peer_times, ratios, mine_mem, peer_mem = [], [], [], [], []
    verdict = "ok (times only)" if row.timing_only else "ok"
    env = dict(env, **row.env)
    for r in range(args.rounds):
        first_round = r == 0 and not row.timing_only
        mine_path = os.path.join(tmp, "mine.f64") if first_round else None
        peer_path = os.path.join(tmp, "peer.f64") if first_round else None
        order = [("mine", row.project, mine_path), ("peer", row.peer, peer_path)]
        if r % 2:
            order.reverse()
        got = {}
        for who, side, path in order:
            got[who] = run_side(args, row, side, env, path)
        if first_round:
            verdict = check(row, mine_path, peer_path)
        m, p = statistics.median(got["mine"][0]), statistics.median(got["peer"][0])
        mine_times.append(m)
        peer_times.append(p)
        mine_mem.append(got["mine"][1])
        peer_mem.append(got["peer"][1])
        ratios.append(m / p)
    memory = None
    if row.memory:
        memory = (statistics.median(mine_mem), statistics.median(peer_mem),
                  [a / b for a, b in zip(mine_mem, peer_mem)])
    return statistics.median(mine_times), statistics.median(peer_times), ratios, verdict, memory


def show_time(s):
    if s != s:
        return "-"
    for unit, f in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if s >= f:
            return f"{s / f:.3g} {unit}"
    return f"{s / 1e-9:.3g} ns"


def show_bytes(b):
    return f"{b / 2**20:.1f} MiB"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(HERE, "..", "build", "release"))
    p.add_argument("--quick", action="store_true", help="the chief rows only, shorter repetitions")
    p.add_argument("--rounds", type=int, help="interleaved rounds per row (at least 5)")
    p.add_argument("--only", help="rows whose name or peer contains this text")
    p.add_argument("--user-cache", action="store_true", help="keep the user's cache folder (measured FFT plans)")
    args = p.parse_args()
    args.rounds = max(5, args.rounds or 5)
    args.reps = 3
    args.min_time = 0.05 if args.quick else 0.1

    rows = [r for r in ROWS if (r.quick or not args.quick) and (not args.only or args.only.lower() in (r.name + " " + r.peer_label).lower())]
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="kalvo-bench-") as tmp:
        env = dict(os.environ)
        if not args.user_cache:
            os.makedirs(os.path.join(tmp, "cache"))
            env["XDG_CACHE_HOME"] = os.path.join(tmp, "cache")
        print(f"{len(rows)} rows, {args.rounds} interleaved rounds each, {os.cpu_count()} processors, "
              f"load {load():.1f} at the start", flush=True)
        head = f"{'row':32} {'size':16} {'peer':38} {'project':>9} {'peer':>9} {'ratio min':>9} {'median':>7} {'load':>5}  result"
        print(head)
        print("-" * len(head))
        failed = False
        for row in rows:
            try:
                mine, peer, ratios, verdict, memory = run_row(args, row, env, tmp)
                line = (f"{row.name:32} {row.size:16} {row.peer_label:38} {show_time(mine):>9} {show_time(peer):>9} "
                        f"{min(ratios):9.2f} {statistics.median(ratios):7.2f} {load():5.1f}  {verdict}")
                if memory:
                    mine, peer, ratios = memory
                    line += (f"\n{row.name.split(',')[0] + ' peak memory':32} {row.size:16} {row.peer_label:38} "
                             f"{show_bytes(mine):>9} {show_bytes(peer):>9} {min(ratios):9.2f} "
                             f"{statistics.median(ratios):7.2f} {load():5.1f}  resident growth over one call")
                failed |= not verdict.startswith("ok")
            except (SideError, OSError, ValueError) as e:
                line = f"{row.name:32} {row.size:16} {row.peer_label:38} failed: {e}"
                failed = True
            print(line, flush=True)
    print(f"ratio: project time / peer time (below 1: the project is faster); {time.time() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
