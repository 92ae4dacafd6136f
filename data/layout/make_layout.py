#!/usr/bin/env python3
"""Writes layout.txt, the editor's control layout, one control per line.

Controls sit in panels on a grid of cells; a row lists its cells left to
right and a control may span several. Run it after changing the grid and
check the result in (the build embeds layout.txt as it is checked in):

    python3 data/layout/make_layout.py > data/layout/layout.txt
"""

LINE = "%4s TLBR %4d %4d %4d %4d POS %4d %4d PAR %4d %4d %4d PG %4d DLG %4d LAY %4d L$%s$\n"

lines = []


def ctl(code, l, t, r, b, space=0, index=0, page=-1, dialog=0, layer=2, label="", pos=(0, 0)):
    lines.append(LINE % (code, t, l, b, r, pos[0], pos[1], space, index, 0, page, dialog, layer, label))


# Cell size of the grid and the panel header's height.
CW, HEADER, PAD = 52, 20, 4
# Size of each control in its cell (width, height); None = the cells' width.
# A small knob's rectangle is wider than its image (centred in it) so that
# its name below has the cell's width: "Humanize", "Ensemble".
SIZE = {"KNOB": (42, 42), "SKNB": (44, 32), "MKNB": (21, 21), "MWHL": (12, 46), "SLDR": (42, 144),
        "SLC3": (24, 24), "LMTR": (11, 49)}
TEXT_HEIGHT = 16
SPIN_WIDTH = 56


def item(code, space, index, span=1, label="", height=None, width=None):
    return (code, space, index, span, label, height, width)


def panel(page, title, x, y, cols, rows, dialog=0, layer=1, width=None):
    """A titled panel with its rows of controls; answers its rectangle.
    rows: (row height, [items]); None in a row leaves a cell empty.
    width: narrower than its cells, to leave room beside it."""
    width = width if width is not None else cols * CW + 2 * PAD
    height = HEADER + sum(h for h, _ in rows) + PAD
    if title is not None:
        ctl("RECT", x, y, x + width, y + height, page=page, dialog=dialog, layer=layer, label=title)
    top = y + HEADER
    for row_height, cells in rows:
        col = 0
        for it in cells:
            if it is None:
                col += 1
                continue
            code, space, index, span, label, h, given = it
            w, dh = SIZE.get(code, (None, TEXT_HEIGHT))
            w = given if given is not None else w
            cell_left = x + PAD + col * CW
            w = w if w is not None else span * CW - 4
            # A spin field's ground is 56 pixels wide: no wider than that.
            if code == "SPIN":
                w = min(w, SPIN_WIDTH)
            h = h if h is not None else dh
            left = cell_left + (span * CW - w) // 2
            ctl(code, left, top + 2, left + w, top + 2 + h, space, index, page, dialog, layer + 1, label)
            col += span
        top += row_height
    return (x, y, x + width, y + height)


K = lambda i, label="": item("SKNB", 0, i, label=label)
TEXT = lambda label, span=1, height=None: item("TEXT", 0, 0, span, label, height)
# A row of names over a row of selections, which show only their value.
NAMES = lambda *names: (16, [None if n is None else TEXT(n[0], n[1], 14) for n in names])


def caption(page, left, right, text):
    """A line of text in the strip above a page's panels: where the page is
    and where its tab leads."""
    ctl("TEXT", left, 42, right, 58, page=page, label=text)


# Tabs with sub-pages: each press on the tab of the page shown steps on.
caption(1, 560, 866, "VOICE tab again: spectrum pages")
caption(2, 560, 866, "FILTER tab again: filter page")
KM = lambda s, i: item("SKNB", s, i)
SEL = lambda s, i, span=1, label="": item("SLC2", s, i, span, label)
SPIN = lambda s, i, span=1: item("SPIN", s, i, span)
KROW, TROW = 46, 22
# A level meter stands 49 pixels tall.
METER_ROW = 52

# Window: background and the controls every page shows.
ctl("BKGD", 0, 0, 900, 600, layer=0)
# The file menu button's image says "FILE" itself.
ctl("SGBT", 250, 10, 330, 34, 9, 0)
ctl("BIFL", 400, 9, 630, 35, 9, 134)
ctl("EDTS", 640, 10, 760, 34, 9, 5)
ctl("EDTS", 764, 10, 866, 34, 9, 6)
# The transport bar (seven 32-pixel buttons, bound to no value) and the
# sequencer's settings beside it.
ctl("TBTN", 40, 575, 265, 595, 99, 0)
ctl("SPIN", 269, 577, 329, 593, 13, 0)
ctl("SPIN", 333, 577, 383, 593, 38, 0)
ctl("SLCT", 387, 577, 427, 593, 45, 0)
ctl("SLCT", 431, 577, 463, 593, 46, 0)
ctl("SLCT", 467, 577, 573, 593, 47, 0)
ctl("SLCT", 577, 577, 733, 593, 44, 0)

# Page 0: the score with the most used voice values beside it.
panel(0, "Voice", 40, 62, 2, [
    (KROW, [K(12), K(13)]), (KROW, [K(4), K(5)]), (KROW, [K(6), K(7)]),
    (KROW, [K(1), K(3)]), (KROW, [K(2), K(14)]), (KROW, [K(27), K(28)]),
    (TROW, [SPIN(0, 30), SPIN(0, 31)]), (TROW, [SEL(9, 116, 2)]), (TROW, [item("IFLD", 9, 36, 2)]),
    (TROW, [SEL(0, 36, 2)]), (METER_ROW, [item("LMTR", 9, 32, 2)])], width=108)
# The score takes the width up to the part tabs.
ctl("SCOR", 148, 62, 868, 569, 0, 0, page=0)

# Page 1: the voice.
panel(1, "Voice model", 40, 62, 4, [
    (TROW, [SEL(0, 78, 2), SEL(0, 36, 2)]),
    (KROW, [K(32), K(33), K(70), K(85)]),
    (KROW, [K(80), K(81), K(82), K(62)]),
    (KROW, [K(8), K(9), K(10), K(11)]),
    (KROW, [K(15), K(16), K(83), K(84)]),
    (TROW, [SEL(0, 71, 2), SEL(0, 38, 2)]),
    (TROW, [SPIN(0, 63)])])
panel(1, "Modulation", 40, 348, 4, [
    NAMES(("Level by", 2), ("Brightness by", 2)),
    (TROW, [SEL(0, 25, 2), SEL(0, 26, 2)]),
    NAMES(("LFO wave", 2), ("LFO amount by", 2)),
    (TROW, [SEL(0, 34, 2), SEL(0, 79, 2)]),
    NAMES(("Glide", 2), ("Legato", 1), ("Bend", 1)),
    (TROW, [SEL(0, 37, 2), SEL(0, 35), SPIN(0, 28)]),
    (TROW, [item("BTN1", 0, 72, label="HiCorr"), item("BTN1", 0, 73, label="MWheel"),
            item("BTN1", 0, 74, label="AGC"), None]),
    ])
ctl("PEDT", 270, 62, 866, 262, 0, 128, page=1)
panel(1, "Program", 270, 270, 7, [
    (TROW, [item("MOBN", 9, 122), item("MOBN", 9, 121), item("MOBN", 9, 128), None,
            item("BTN2", 9, 125, label="Copy"), item("BTN2", 9, 126, label="Paste"),
            item("BTN2", 9, 127, label="Init")]),
    (TROW, [item("OPBT", 9, 104, label="Load"), item("SPBT", 9, 102, label="Save"), None, None, None, None,
            None])])
panel(1, "Time model", 646, 270, 4, [
    (KROW, [K(86), K(87), K(88), None]),
    (KROW, [K(89), K(90), None, None])])
ctl("WEDT", 270, 400, 866, 504, 0, 0, page=1)
ctl("MWHL", 40, 512, 52, 566, 0, 23, page=1)
ctl("MWHL", 58, 512, 70, 566, 0, 24, page=1)
ctl("KEYB", 78, 512, 866, 566, 50, 0, page=1)

# Page 2: the phoneme editor's values and the filter sub-pages' entries.
# The selected phoneme's envelope: three segments of five values each
# (values 1..15), named by row and column. For a liquid the first two
# attack fields hold its trill's rate and amount.
# The column names stand over the spin fields, as wide as they are.
rows = [(TROW, [None] + [item("TEXT", 0, 0, 2, name, width=SPIN_WIDTH)
                         for name in ("Level", "Time", "Attack", "Sustain", "Decay")])]
for seg, name in enumerate(("Initial", "Mid", "Final")):
    rows.append((TROW, [TEXT(name)] + [SPIN(55, 1 + 5 * seg + k, 2) for k in range(5)]))
# The phoneme to edit, and the set's commands (Reset: the vowels' formants
# back to the reference table).
rows.append((TROW, [SEL(9, 117, 2), item("BTN2", 55, 16, 2, "Save set"), item("BTN2", 55, 17, 2, "Reset"),
                    item("BTN2", 55, 18, 2, "Copy set"), item("BTN2", 55, 19, 2, "Paste set")]))
panel(2, "Phoneme", 40, 62, 11, rows)
panel(2, "Formants", 40, 280, 8, [
    (KROW, [K(100 + i) for i in range(8)]), (KROW, [K(108 + i) for i in range(8)])])

# Page 10: the formant filters of the phoneme chosen here or on page 2,
# its first half above, its second half below.
caption(10, 40, 300, "Phoneme filters")
caption(10, 560, 866, "FILTER tab again: back")
ctl("SLCT", 310, 42, 406, 58, 9, 117, page=10)
for k, title in enumerate(("Initial", "Final")):
    y = 62 + k * 256
    ctl("RECT", 40, y, 866, y + 250, page=10, layer=1, label=title)
    ctl("FEDI", 44, y + 22, 862, y + 246, 55, k, page=10)

# Pages 20 and 21: the source's partials, then the breath noise and the
# glottal filter, each at full size.
caption(20, 40, 300, "Spectrum, page 1 of 2")
caption(20, 560, 866, "VOICE tab again: next page")
ctl("RECT", 40, 62, 866, 568, page=20, layer=1, label="Partials")
ctl("PEDT", 44, 84, 862, 564, 0, 128, page=20)
caption(21, 40, 300, "Spectrum, page 2 of 2")
caption(21, 560, 866, "VOICE tab again: back")
for k, (title, entry) in enumerate((("Breath noise", 208), ("Glottal filter", 256))):
    y = 62 + k * 256
    ctl("RECT", 40, y, 866, y + 250, page=21, layer=1, label=title)
    ctl("WEDT", 44, y + 22, 862, y + 246, 0, entry, page=21)

# Page 3: the effects of the part and the master reverb.
panel(3, "DISTORTION", 40, 62, 4, [
    (TROW, [SEL(0, 53, 2), item("BTN1", 0, 59, 2, "On")]),
    (KROW, [K(54), K(55), K(56), K(57)])])
panel(3, "ECHO/DELAY", 262, 62, 5, [
    (TROW, [SEL(0, 46, 2), SEL(0, 52), item("BTN1", 0, 60, 2, "On")]),
    (KROW, [K(47), K(48), K(49), K(50), K(51)])])
panel(3, "CHORUS", 536, 62, 6, [
    (TROW, [SEL(0, 39, 2), SEL(9, 101, 2), item("BTN1", 0, 61, 1, "On"), item("BTN1", 0, 58, 1, "Sync")]),
    (KROW, [K(40), K(41), K(42), K(43), K(44), K(45)])])
panel(3, "REVERB", 40, 176, 8, [
    (TROW, [SEL(2, 5, 2), SEL(9, 100, 2), item("BTN1", 2, 12, 2, "On"), None, None]),
    (KROW, [K(64), KM(2, 4), KM(2, 6), KM(2, 7), KM(2, 8), KM(2, 9), KM(2, 10), KM(2, 11)])])
panel(3, "EQUALIZER", 472, 176, 4, [
    (KROW, [K(65), K(75), K(67), K(77)]),
    (TROW, [SPIN(0, 66), SPIN(0, 76), SPIN(0, 68), None])])

# Page 4: the choir, the parts' mixer and the master.
# The first column names the rows whose controls show no name of their own.
PART = 1024
mix = [(TROW, [TEXT("Preset")] + [item("IFLD", 9, 40 + p) for p in range(8)])]
for entry in (2, 3, 0, 1):
    mix.append((KROW, [None] + [KM(1, entry + p * PART) for p in range(8)]))
for entry, name in ((4, "Channel"), (5, "Split lo"), (6, "Split hi"), (10, "Voices"), (14, "Output")):
    mix.append((28, [TEXT(name)] + [item("SLC3", 1, entry + p * PART) for p in range(8)]))
mix.append((TROW, [None] + [item("BTN1", 1, 9 + p * PART, label="Mute") for p in range(8)]))
mix.append((TROW, [None] + [item("BTN1", 1, 11 + p * PART, label="Solo") for p in range(8)]))
mix.append((TROW, [None] + [item("OPBT", 9, 40 + p, label="Load") for p in range(8)]))
mix.append((TROW, [TEXT("Program")] + [item("IFLD", 1, 15 + p * PART) for p in range(8)]))
mix.append((METER_ROW, [TEXT("Meter")] + [item("LMTR", 9, 80 + p) for p in range(8)]))
panel(4, "Mixer", 40, 62, 9, mix)
RIGHT = 40 + 9 * CW + 2 * PAD + 8
panel(4, "Choir settings", RIGHT, 62, 5, [
    (KROW, [K(63), KM(9, 139), KM(9, 140), KM(9, 141), KM(9, 142)]),
    (TROW, [TEXT("Singers"), SPIN(9, 138), None, item("SLC3", 54, 10), TEXT("Render")])])
panel(4, "MIDI import", RIGHT, 162, 5, [
    NAMES(("File channel", 2)),
    (TROW, [SEL(9, 137, 2), None, item("BTN2", 9, 136, 2, "Import")]),
    NAMES(("Sustain pedal", 2)),
    (TROW, [SEL(43, 0, 2), None, item("BTN1", 42, 0, 2, "ext.Sync")])])
panel(4, "Master", RIGHT, 272, 5, [
    NAMES(("Level", 1), None, ("Sample rate", 2)),
    (150, [item("SLDR", 2, 2), KM(2, 3), SEL(9, 99, 2), item("BTN2", 9, 123, label="Prefs")]),
    NAMES(("Wave recorder", 3)),
    (28, [item("BTN8", 54, 1), item("BTN7", 54, 3), item("BTN6", 54, 2), item("SLC3", 54, 0),
            item("BTN0", 50, 3)]),
    (TROW, [item("OPBT", 9, 131, label="Open"), item("SPBT", 9, 133, label="Save"),
            item("BTN2", 9, 132, label="Save as"), item("BTN2", 9, 130, label="New"), None])])

# Dialogs: the frames carry their dialog number; members are placed by
# their offset from the frame's top-left corner when it opens.
def dialog(n, l, t, r, b, title, members, code="DLOG"):
    ctl(code, l, t, r, b, dialog=n, layer=1, label=title)
    for m in members:
        mcode, dx, dy, w, h, space, index, label = m
        ctl(mcode, l + dx, t + dy, l + dx + w, t + dy + h, space, index, dialog=n, layer=2, label=label,
            pos=(dx, dy))


dialog(1, 200, 150, 460, 330, "PROPERTIES",
       [("EDIT", 110, 26 + 24 * k, 130, 16, 53, k, name)
        for k, name in enumerate(("Typ", "Index", "Dialog ID", "Width", "Height"))] +
       [("SBTN", 60, 150, 60, 18, 53, 10, "OK"), ("CBTN", 140, 150, 60, 18, 53, 11, "Cancel")])
PREFS = [(1, "MIDI input"), (2, "MIDI output"), (3, "Audio input"), (4, "Audio output"), (96, "Latency"),
         (97, "ASIO"), (98, "MIDI Out"), (108, "Colours")]
# Each value with its name in front (the selections show only the value).
prefs = [("SLC2", 130, 50 + 24 * k, 100, 16, 9, index, label) for k, (index, label) in enumerate(PREFS)]
prefs += [("EDIT", 130, 50 + 24 * (len(PREFS) + k), 150, 16, 9, 111 + k, "Edit") for k in range(3)]
prefs += [("BTN1", 130, 50 + 24 * (len(PREFS) + 3), 60, 16, 9, 115, "Anim")]
names = [label for _, label in PREFS] + ["Edit %d" % (k + 1) for k in range(3)] + ["Knob animation"]
prefs += [("TEXT", 20, 50 + 24 * k, 106, 16, 0, 0, name) for k, name in enumerate(names)]
prefs += [("SBTN", 100, 370, 60, 18, 53, 3, "OK"), ("CBTN", 180, 370, 60, 18, 53, 4, "Cancel")]
ctl("DLOG", 200, 80, 520, 480, dialog=3, layer=1, label="PREFERENCES")
ctl("RECT", 208, 104, 512, 440, dialog=3, layer=2, label="System", pos=(8, 24))
for mcode, dx, dy, w, h, space, index, label in prefs:
    ctl(mcode, 200 + dx, 80 + dy, 200 + dx + w, 80 + dy + h, space, index, dialog=3, layer=3, label=label,
        pos=(dx, dy))
ctl("DLOG", 10, 10, 890, 590, dialog=99, layer=1)
ctl("ABOX", 250, 150, 650, 450, dialog=500, layer=1)
ctl("WBOX", 300, 260, 600, 340, dialog=501, layer=1)

import sys
sys.stdout.write("".join(lines))
