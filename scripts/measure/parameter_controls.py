#!/usr/bin/env python3
"""How many parameters the editor's screen reaches: for every parameter
family, its entries (total) and how many of them have a control in the
layout (bound), as a table.

    scripts/measure/parameter_controls.py [-v] [LAYOUT]

LAYOUT defaults to data/layout/layout.txt. The entries are read from the
enums of the parameter headers (engine/voice_entries.h, params/mixer_entries.h,
params/master_entries.h, params/system_entries.h), so the table follows them.
Voice entries are grouped by what they shape; an entry counts as bound when a
layout line names it (voice and mixer lines may add part x 1024 to the
index; a mixer entry counts when any part's strip has it). A spectrum editor
line ("PEDT") reaches the 48 band levels from its index on. -v lists the
entries without a control.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PART_STRIDE = 1024
BANDS_PER_EDITOR = 48


def read_enum(path, prefix):
    """Enum names and values of the header, and the range lengths it names."""
    text = open(os.path.join(ROOT, path)).read()
    values = {}
    for name, value in re.findall(r"\b(" + prefix + r"\w+)\s*=\s*(\d+)", text):
        values[name] = int(value)
    lengths = {name: int(v) for name, v in re.findall(r"constexpr int (\w+) = (\d+);", text)}
    return values, lengths


def voice_families():
    e, lengths = read_enum("engine/voice_entries.h", "kVoice")
    one = lambda *names: [e[n] for n in names]
    span = lambda first, count: list(range(e[first], e[first] + count))
    rel = lengths["kVoiceRelEntries"]
    return [
        ("Voice: sound", one("kVoiceBright", "kVoiceEnsemble", "kVoiceHumanize", "kVoiceGender", "kVoiceBreath",
                             "kVoiceVibratoRate", "kVoiceVibratoDepth", "kVoiceMetallic", "kVoiceBalance",
                             "kVoiceNoiseMod", "kVoiceOpen", "kVoiceVolume", "kVoicePan", "kVoiceVelocity",
                             "kVoiceDepth", "kVoiceBrightness")),
        ("Voice: play and pitch", one("kVoiceModWheel", "kVoicePitchbend", "kVoiceLevelSource",
                                      "kVoiceBrightnessSource", "kVoiceGlide", "kVoiceBend", "kVoiceSemitone",
                                      "kVoiceFine", "kVoiceLfoWave", "kVoiceLegato", "kVoiceLanguage",
                                      "kVoiceGlideMode", "kVoicePriority", "kVoiceLfoAmount")),
        ("Voice: model", one("kVoicePartials", "kVoiceDetune", "kVoiceReson", "kVoiceVoices", "kVoiceLevel",
                             "kVoicePhonemeSet", "kVoiceHiCorr", "kVoiceMWheel", "kVoiceAgc", "kVoiceVoiceModel",
                             "kVoiceGlottal", "kVoiceGlottalF", "kVoiceGlottalB", "kVoiceSecondLevel",
                             "kVoiceSecondSemitone", "kVoiceChoir")),
        ("Voice: time model", one("kVoiceTimeCutoff", "kVoiceTimeHipass", "kVoiceTimeSoftness",
                                  "kVoiceTimeGlottalF", "kVoiceTimeGlottalQ")),
        ("Voice: chorus", one("kVoiceChorusType", "kVoiceChorusRate", "kVoiceChorusSpread", "kVoiceChorusDelay",
                              "kVoiceChorusDepth", "kVoiceChorusFeedback", "kVoiceChorusLevel", "kVoiceChorusSync",
                              "kVoiceChorusOn")),
        ("Voice: delay", one("kVoiceDelayType", "kVoiceDelay1", "kVoiceDelay2", "kVoiceDelayFeedback",
                             "kVoiceDelayLevel", "kVoiceDelayCutoff", "kVoiceDelaySync", "kVoiceDelayOn")),
        ("Voice: distortion", one("kVoiceDistortionType", "kVoiceDistortionCutoff", "kVoiceDistortionTone",
                                  "kVoiceDistortionLevel", "kVoiceDistortionDrive", "kVoiceDistortionOn")),
        ("Voice: equalizer and send", one("kVoiceEqLow", "kVoiceEqLowFrequency", "kVoiceEqMid",
                                          "kVoiceEqMidFrequency", "kVoiceEqMidQ", "kVoiceEqHigh",
                                          "kVoiceEqHighFrequency", "kVoiceReverbSend")),
        ("Voice: formant offsets", span("kVoiceFormantRel", rel) + span("kVoiceLevelRel", rel)),
        ("Voice: phoneme levels", span("kVoicePhonemeLevels", lengths["kVoicePhonemeLevelEntries"])),
        ("Voice: band levels", span("kVoiceBandLevels", lengths["kVoiceBandLevelEntries"])),
    ], {v: n for n, v in e.items()}


def simple_family(path, prefix, skip=()):
    values, lengths = read_enum(path, prefix)
    entries, names = [], {}
    for name, v in sorted(values.items(), key=lambda kv: kv[1]):
        if name in skip:
            continue
        # "kSystemVoicePreset = 40" with "kSystemVoicePresets = 8" is a range.
        count = values.get(name + "s") if name + "s" in values else 1
        for k in range(count):
            entries.append(v + k)
            names[v + k] = name if count == 1 else "%s+%d" % (name, k)
    return entries, names


def layout_bindings(path):
    bound = set()
    pattern = re.compile(r"^(\S{4}) TLBR .* PAR\s+(-?\d+)\s+(-?\d+)\s+(-?\d+) ")
    for line in open(path):
        m = pattern.match(line)
        if not m:
            continue
        code, space, index = m.group(1), int(m.group(2)), int(m.group(3))
        if space in (0, 1):
            index %= PART_STRIDE
        span = BANDS_PER_EDITOR if code == "PEDT" else 1
        for k in range(span):
            bound.add((space, index + k))
    return bound


def main():
    args = sys.argv[1:]
    verbose = "-v" in args
    args = [a for a in args if a != "-v"]
    layout = args[0] if args else os.path.join(ROOT, "data/layout/layout.txt")
    bound = layout_bindings(layout)

    voice, voice_names = voice_families()
    mixer, mixer_names = simple_family("params/mixer_entries.h", "kMixer")
    master, master_names = simple_family("params/master_entries.h", "kMaster")
    system, system_names = simple_family("params/system_entries.h", "kSystem",
                                         skip=("kSystemVoicePresets", "kSystemEdits"))
    families = [(name, 0, entries, voice_names) for name, entries in voice]
    families += [("Mixer (per part)", 1, mixer, mixer_names), ("Master", 2, master, master_names),
                 ("System", 9, system, system_names)]

    print("%-28s %6s %6s" % ("family", "total", "bound"))
    all_total = all_bound = 0
    for name, space, entries, names in families:
        missing = [e for e in entries if (space, e) not in bound]
        total, have = len(entries), len(entries) - len(missing)
        all_total += total
        all_bound += have
        print("%-28s %6d %6d" % (name, total, have))
        if verbose and missing:
            print("    without a control: " + ", ".join(names.get(e, str(e)) for e in missing))
    print("%-28s %6d %6d" % ("all", all_total, all_bound))


if __name__ == "__main__":
    main()
