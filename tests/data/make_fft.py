#!/usr/bin/python3
"""Writes fft_reference.txt: inputs and reference transforms for the FFT tests.

Run with Debian's /usr/bin/python3 (NumPy and SciPy from Debian). Inputs are float32 values; the
references are computed in double precision from exactly those values.

File format: records of a header line "<name> <N> <count>" followed by <count> numbers, one per
line. Complex arrays are interleaved (real, imaginary). Per length N:
  x        N real samples
  fft_x    full spectrum of x (N complex)
  ccs_x, pack_x, perm_x   the half spectrum of x in the CCS, pack and perm layouts
  ifft_x   inverse transform of x taken as complex, scaled by 1/N (N complex)
  z        N complex samples
  fft_z    forward transform of z; ifft_z  inverse transform of z scaled by 1/N
  ccs_y, pack_y, perm_y   a half spectrum (float32) in the three layouts
  irfft_y  the real signal of N samples with that half spectrum, scaled by 1/N
  dct_x, idct_x   orthonormal DCT-II and its inverse (DCT-III) of x
"""
import os

import numpy as np
import scipy.fft

LENGTHS = [1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 64, 97, 100]


def interleave(c):
    out = np.empty(2 * len(c))
    out[0::2] = c.real
    out[1::2] = c.imag
    return out


def layouts(half, n):
    """CCS, pack and perm layouts of a half spectrum of n//2 + 1 values."""
    ccs = interleave(half)
    inner = []  # R1, I1, ... up to the last pair with both parts meaningful
    for k in range(1, (n - 1) // 2 + 1):
        inner += [half[k].real, half[k].imag]
    if n % 2 == 0 and n > 1:
        pack = [half[0].real] + inner + [half[n // 2].real]
        perm = [half[0].real, half[n // 2].real] + inner
    else:
        pack = [half[0].real] + inner
        perm = list(pack)
    assert len(pack) == n and len(perm) == n
    return ccs, np.array(pack), np.array(perm)


def main():
    rng = np.random.default_rng(20240605)
    records = []

    def put(name, n, values, fmt):
        records.append((name, n, [fmt % v for v in np.asarray(values, dtype=np.float64)]))

    for n in LENGTHS:
        x = rng.standard_normal(n).astype(np.float32)
        z = (rng.standard_normal(n) + 1j * rng.standard_normal(n)).astype(np.complex64)
        half_y = (rng.standard_normal(n // 2 + 1) + 1j * rng.standard_normal(n // 2 + 1)).astype(np.complex64)
        half_y[0] = half_y[0].real
        if n % 2 == 0:
            half_y[-1] = half_y[-1].real

        x64 = x.astype(np.float64)
        fx = np.fft.fft(x64)
        ccs_x, pack_x, perm_x = layouts(fx[: n // 2 + 1], n)
        ccs_y, pack_y, perm_y = layouts(half_y.astype(np.complex128), n)

        single, double = "%.9g", "%.10g"
        put("x", n, x64, single)
        put("fft_x", n, interleave(fx), double)
        put("ccs_x", n, ccs_x, double)
        put("pack_x", n, pack_x, double)
        put("perm_x", n, perm_x, double)
        put("ifft_x", n, interleave(np.fft.ifft(x64)), double)
        put("z", n, interleave(z.astype(np.complex128)), single)
        put("fft_z", n, interleave(np.fft.fft(z.astype(np.complex128))), double)
        put("ifft_z", n, interleave(np.fft.ifft(z.astype(np.complex128))), double)
        put("ccs_y", n, ccs_y, single)
        put("pack_y", n, pack_y, single)
        put("perm_y", n, perm_y, single)
        put("irfft_y", n, np.fft.irfft(half_y.astype(np.complex128), n=n), double)
        put("dct_x", n, scipy.fft.dct(x64, type=2, norm="ortho"), double)
        put("idct_x", n, scipy.fft.idct(x64, type=2, norm="ortho"), double)

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fft_reference.txt")
    with open(path, "w") as f:
        for name, n, values in records:
            f.write("%s %d %d\n" % (name, n, len(values)))
            f.write("\n".join(values) + "\n")


if __name__ == "__main__":
    main()
