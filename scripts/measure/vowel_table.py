#!/usr/bin/env python3
# Sings every English and German vowel of the factory sets with `lyrena
# render` on a sustained note (English hVd words after Hillenbrand, German
# dictionary words), measures F1 and F2 over the steady middle of the output
# as it is (diphthongs: the held start against slot A, the end of the glide
# against slot B) and prints target, measured and error per vowel. The
# targets are read from the compiled sets themselves.
#
# The reading that decides is Praat's Burg tracking (formants.praat: 5
# formants, ceiling 5000 Hz for the men's sets and 5500 Hz for the women's,
# 25 ms window, median over 10 ms frames), as a phonetician would measure.
# For every monophthong: F1 and F2 within 15 % of the target, and the
# measured (F1, F2) nearer to its own target than to any other vowel's
# target of the set (log-frequency distance; vowels whose targets coincide
# count as one). Diphthongs are printed, not judged. The build's
# formant_reader (two-pole fits to the harmonic amplitudes, with the new
# program's source divided out) is printed as a second opinion.
#
#   scripts/measure/vowel_table.py BUILD_DIR [SET ...]      (needs praat, abc2midi)
#   LYRENA_RENDER_ARGS="--param 1:1=0.7" adds options to lyrena render.
#
# Exit status 1 when any monophthong fails. Work files go to
# BUILD_DIR/vowel-measure/.
import math
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Words whose stressed vowel is the one measured; the dictionary decides the
# phonemes, the script reads them back with `lyrena phonemes`.
# "hoed" is not in the dictionary, whose prefix rule would sing "hoedown":
# OW is sung in "bode".
ENGLISH = ["heed", "hid", "hade", "head", "had", "hot", "hawk", "bode", "hood", "who'd", "hud", "heard", "hide",
           "how'd", "hoyt"]
GERMAN = ["Hieb", "hin", "Beet", "Bett", "Bär", "Bahn", "hat", "Hof", "Gott", "Hund", "Hut", "kühn", "dünn",
          "schön", "zwölf", "Haus", "heiß", "Heu"]
# Set: language, ABC pitch (A,, = 110 Hz, A, = 220 Hz), f0, Burg ceiling.
SETS = {
    "Factory": ("en", "A,,", 110, 5000), "FS01": ("en", "A,,", 110, 5000), "FS02": ("en", "A,", 220, 5500),
    "FS03": ("de", "A,,", 110, 5000), "FS04": ("de", "A,", 220, 5500), "FS05": ("en", "A,", 220, 5500),
    "FS06": ("en", "A,", 220, 5500), "FS07": ("en", "A,,", 110, 5000), "FS08": ("en", "A,,", 110, 5000),
}
NOTE = 4  # seconds per word at 60 BPM: a 3 s note and a 1 s rest
LIMIT = 15  # per cent


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def targets(lyrena, phd):
    """token -> (number, (F1, F2) of slot A, (F1, F2) of slot B) for the vowels."""
    out, cur, slot = {}, None, None
    for line in run([lyrena, "phd", "dump", phd]).splitlines():
        w = line.split()
        if line.startswith("phoneme "):
            cur = (int(w[1]), w[2]) if "Vowel" in line else None
            if cur:
                out[cur[1]] = [cur[0], [0, 0], [0, 0]]
        elif cur and line.startswith("slot "):
            slot = 1 if w[2] == "A" else 2
        elif cur and w and w[0] in ("F1", "F2"):
            out[cur[1]][slot][int(w[0][1]) - 1] = float(w[1])
    return out


def distance(a, b):
    return math.hypot(math.log(a[0] / b[0]), math.log(a[1] / b[1]))


def identity_failures(judged):
    """The judged monophthongs whose measurement lies nearer another target."""
    fails = []
    for word, v, t, m in judged:
        own = distance(m, t)
        for _, v2, t2, _ in judged:
            if v2 != v and distance(t2, t) > 0.01 and distance(m, t2) < own:
                fails.append("%s %s (nearer %s)" % (word, v, v2))
                break
    return fails


def measure(build, name):
    lang, pitch, f0, ceiling = SETS[name]
    lyrena = os.path.join(build, "lyrena")
    work = os.path.join(build, "vowel-measure")
    os.makedirs(work, exist_ok=True)
    vowels = targets(lyrena, os.path.join(build, "LYRENA", "Data", name + ".phd"))
    words = ENGLISH if lang == "en" else GERMAN
    # The vowel of each word: its first vowel phoneme.
    sung = []
    for word in words:
        line = run([lyrena, "phonemes", "--lang", lang, word]).split()
        # English tokens carry a stress digit (IY1).
        v = next(t.rstrip("012") for t in line[1:] if t.rstrip("012") in vowels)
        sung.append((word, v, line[-1].rstrip("012") == v))
    abc = os.path.join(work, name + ".abc")
    with open(abc, "w", encoding="utf-8") as f:
        f.write("X:1\nT:vowels\nM:4/4\nL:1/4\nQ:1/4=60\nK:C\n")
        f.write(" | ".join(pitch + "3 z" for _ in sung) + " |]\n")
        f.write("w: " + " ".join(w for w, _, _ in sung) + "\n")
    mid, wav = abc[:-4] + ".mid", abc[:-4] + ".wav"
    run(["abc2midi", abc, "-o", mid])
    # Master level 40 keeps the voice some 20 dB under the output stage's
    # soft saturator: at the start-up levels one voice reaches full scale and
    # the saturation's distortion products fill the spectrum between the
    # formants. LYRENA_RENDER_ARGS adds options, e.g. "--param 1:1=0.7".
    extra = os.environ.get("LYRENA_RENDER_ARGS", "").split()
    # The start-up voices, not the default song's mix (its pans and reverb):
    # the build's test installation has the plug-in and data without it.
    env = dict(os.environ)
    env.setdefault("LYRENA_HOME", os.path.join(os.path.abspath(build), "test-home") + "/")
    run([lyrena, "render", mid, "-o", wav, "--set", name, "--lang", lang, "--master", "level=40"] + extra, env=env)
    stretches = os.path.join(work, name + ".txt")
    rows = []
    with open(stretches, "w") as f:
        f.write("label start end\n")
        for k, (word, v, open_end) in enumerate(sung):
            t0 = k * NOTE
            a, b = vowels[v][1], vowels[v][2]
            if a == b:
                f.write("%d_A %.2f %.2f\n" % (k, t0 + 0.5, t0 + 2.0))
                rows.append((word, v, "", a))
            else:
                # The start is held until the glide (from about 2.1 s), which
                # arrives just before a coda's closure (about 2.93 s) or at the
                # end of an open syllable (its release fades the last 80 ms).
                f.write("%d_A %.2f %.2f\n" % (k, t0 + 0.3, t0 + 1.8))
                end = (2.82, 2.92) if open_end else (2.8, 2.9)
                f.write("%d_B %.2f %.2f\n" % (k, t0 + end[0], t0 + end[1]))
                rows += [(word, v, "A", a), (word, v, "B", b)]
    burg = run(["praat", "--run", os.path.join(HERE, "formants.praat"), os.path.abspath(wav),
                os.path.abspath(stretches), str(ceiling), str(f0)]).split("\n")
    fit = run([os.path.join(build, "tests", "formant_reader"), wav, stretches, str(f0)]).split("\n")
    print("%s (%s, %d Hz)" % (name, lang, f0))
    print("%-8s %-4s %6s %6s | %6s %6s %6s %6s | %6s %6s" %
          ("word", "V", "F1", "F2", "burgF1", "err %", "burgF2", "err %", "fitF1", "fitF2"))
    judged, errors, within, fails = [], [], 0, 0
    for (word, v, slot, t), b, m in zip(rows, burg, fit):
        _, b1, b2 = b.split()
        _, m1, m2 = m.split()
        meas = (float(b1), float(b2))
        d1, d2 = 100 * (meas[0] / t[0] - 1), 100 * (meas[1] / t[1] - 1)
        mark = ""
        if not slot:
            judged.append((word, v, t, meas))
            errors += [abs(d1), abs(d2)]
            ok = abs(d1) <= LIMIT and abs(d2) <= LIMIT
            within += ok
            fails += not ok
            mark = "" if ok else "  MISS"
        print("%-8s %-4s %6.0f %6.0f | %6.0f %+6.1f %6.0f %+6.1f | %6.0f %6.0f%s" %
              (word, (v + " " + slot).strip(), t[0], t[1], meas[0], d1, meas[1], d2, float(m1), float(m2), mark))
    ident = identity_failures(judged)
    print("%s: %d of %d monophthongs within %d %% on F1 and F2; median error %.1f %%; identity: %s" %
          (name, within, len(judged), LIMIT, statistics.median(errors), ", ".join(ident) or "all nearest their own"))
    print()
    return fails + len(ident)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: vowel_table.py BUILD_DIR [SET ...]")
    build = sys.argv[1]
    names = sys.argv[2:] or ["FS01", "FS02", "FS03", "FS04", "FS05", "FS06", "FS07", "FS08"]
    misses = sum(measure(build, n) for n in names)
    sys.exit(1 if misses else 0)


if __name__ == "__main__":
    main()
