#!/usr/bin/env python3
"""Peak difference of two 16-bit PCM WAV files of the same layout, in dBFS.

    wav_difference.py A.wav B.wav [--limit DBFS]

Prints the peak difference and how many samples differ; exits 1 when the
files differ in format or length, or when the peak difference is not below
the limit (default -90 dBFS: one step of 16 bits is -90.3 dBFS).
"""
import math
import struct
import sys


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    fmt = samples = None
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    if fmt[0] != 1 or fmt[5] != 16:
        raise ValueError(f"{path}: not 16-bit PCM")
    return fmt, struct.unpack(f"<{len(samples) // 2}h", samples[:len(samples) // 2 * 2])


def main(argv):
    limit = -90.0
    args = list(argv[1:])
    if "--limit" in args:
        i = args.index("--limit")
        limit = float(args[i + 1])
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    (fa, a), (fb, b) = read_wav(args[0]), read_wav(args[1])
    if fa != fb or len(a) != len(b):
        print(f"different formats or lengths: {fa} {len(a)} samples, {fb} {len(b)} samples")
        return 1
    peak = max((abs(x - y) for x, y in zip(a, b)), default=0)
    differing = sum(1 for x, y in zip(a, b) if x != y)
    if peak == 0:
        print(f"bit-identical: {len(a)} samples")
        return 0
    db = 20 * math.log10(peak / 32768)
    print(f"peak difference {peak} steps ({db:.1f} dBFS), {differing} of {len(a)} samples differ")
    return 0 if db < limit else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
