#!/usr/bin/python3
"""Peer of bench_time_frequency: the spectrogram in SciPy.

spectrogram   scipy.signal.spectrogram of 10 minutes of 48 kHz float32 samples, 1024-point
              periodic Hann segments at hop 512, mean removed per segment, magnitudes scaled as
              a spectrum; compared as the peak amplitudes of the bins below the Nyquist
              frequency, bins × spectra, as the project's spectrogram copies them.

spectrogram_hour  the same on one hour of the signal, beside the analyzer's spectrogram command
              (bench_time_frequency_command); every 97th spectrum is compared.

The runner also reports the resident growth of the process over the first call beside the
project's. Run by the benchmark runner: /usr/bin/python3 bench/peers/time_frequency.py CASE
"""
import scipy.signal

import harness
from fft_analyzer import FS, SAMPLES, test_signal


def spectrogram():
    x = test_signal(SAMPLES)
    call = lambda: scipy.signal.spectrogram(x, fs=FS, window="hann", nperseg=1024, noverlap=512,
                                            detrend="constant", scaling="spectrum", mode="magnitude")
    return call, lambda result: 2 * result[2][:512]


def spectrogram_hour():
    x = test_signal(3600 * 48000)
    call = lambda: scipy.signal.spectrogram(x, fs=FS, window="hann", nperseg=1024, noverlap=512,
                                            detrend="constant", scaling="spectrum", mode="magnitude")
    return call, lambda result: 2 * result[2][:512, ::97]


CASES = {"spectrogram": spectrogram, "spectrogram_hour": spectrogram_hour}

if __name__ == "__main__":
    harness.main(CASES)
