#!/bin/sh
# The Windows build under Wine against the Linux build: the DLL's exports
# and imports, lyrena.exe info (the same identity, programs and parameters),
# lyrena.exe render of the default song (the same samples within float
# rounding: a peak difference under -90 dBFS), the settings in the
# registry, and under Xvfb the editor: its screenshot, a lyric typed into
# the score editor, which reaches it through the keyboard hook, and a
# project opened through the common file dialog.
#
#   windows_build_test.sh WINDOWS_BUILD LINUX_BUILD SOURCE_DIR
#
# Skipped (exit 77), saying why, without wine64 or without a Windows build;
# `make windows` installs the one and makes the other.
set -u
win=$1 linux=$2 src=$3

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then echo "wine64 is not installed (make windows installs it): skipped"; exit 77; fi
wineserver=$(command -v wineserver || true)
[ -z "$wineserver" ] && wineserver=$(dirname "$wine")/wineserver
if [ ! -f "$win/LYRENA/lyrena.dll" ] || [ ! -f "$win/LYRENA/lyrena.exe" ]; then
  echo "no Windows build in $win (make windows makes it): skipped"; exit 77
fi

# A Wine prefix of the build's own, kept between runs (the first start
# builds it, about 15 s); the tool finds the instrument beside itself.
unset LYRENA_HOME DISPLAY
export WINEPREFIX="$linux/wine-prefix" WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [ -n "$objdump" ]; then
  "$objdump" -p "$win/LYRENA/lyrena.dll" > "$work/dll.txt"
  exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/dll.txt" | awk '/\]/ && NR > 1 {print $NF}' | sort | tr '\n' ' ')
  if [ "$exports" != "VSTPluginMain main " ]; then echo "FAIL: lyrena.dll exports: $exports"; fail=1; fi
  for f in lyrena.dll lyrena.exe; do
    "$objdump" -p "$win/LYRENA/$f" | awk '/DLL Name:/ {print $3}' > "$work/imports.txt"
    # Only the system's own DLLs: the C++ runtime and zlib are linked in.
    others=$(grep -viE '^(kernel32|user32|gdi32|advapi32|comdlg32|shell32|winmm|msvcrt|ole32)\.dll$' "$work/imports.txt" | tr '\n' ' ')
    if [ -n "$others" ]; then echo "FAIL: $f needs DLLs beside it: $others"; fail=1; fi
  done
  echo "lyrena.dll: $(wc -c < "$win/LYRENA/lyrena.dll") bytes, exports $exports"
fi

# Wine's own messages on creating the prefix go to stderr; the tool's
# lines end in CR LF on Windows.
"$wine" "$win/LYRENA/lyrena.exe" info "$win/LYRENA/lyrena.dll" 2> "$work/info-err.txt" | tr -d '\r' > "$work/info-win.txt"
"$linux/lyrena" info "$linux/LYRENA/lyrena.so" > "$work/info-linux.txt" 2>&1
if ! diff "$work/info-linux.txt" "$work/info-win.txt" > "$work/info.diff"; then
  echo "FAIL: lyrena.exe info differs from the Linux build:"; head -20 "$work/info.diff"; cat "$work/info-err.txt"; fail=1
fi

"$wine" "$win/LYRENA/lyrena.exe" render "$win/LYRENA/Default.qlp" -o "$work/win.wav" > "$work/render.txt" 2>&1
"$linux/lyrena" render "$linux/LYRENA/Default.qlp" -o "$work/linux.wav" > /dev/null 2>&1
if [ ! -s "$work/win.wav" ]; then
  echo "FAIL: lyrena.exe render wrote nothing:"; tr -d '\r' < "$work/render.txt"; fail=1
elif ! python3 "$src/scripts/wav_difference.py" "$work/linux.wav" "$work/win.wav" --limit -90; then
  echo "FAIL: the Windows render differs from the Linux one"; fail=1
fi

# The settings: read from the registry at start and written back at the
# end, a KnobAnimation of 5 as 1, the folders with their defaults.
key='HKCU\Software\Quorix Software Derevizidor\LYRENA 2\Settings'
"$wine" reg delete "$key" /f > /dev/null 2>&1
"$wine" reg add "$key" /v KnobAnimation /t REG_DWORD /d 5 /f > /dev/null 2>&1
"$wine" "$win/LYRENA/lyrena.exe" info "$win/LYRENA/lyrena.dll" > /dev/null 2>&1
"$wine" reg query "$key" 2> /dev/null | tr -d '\r' > "$work/settings.txt"
grep -q 'KnobAnimation *REG_DWORD *0x1$' "$work/settings.txt" || { echo "FAIL: KnobAnimation 5 not written back as 1"; fail=1; }
grep -q 'ProjectPath *REG_SZ *.*Projects$' "$work/settings.txt" || { echo "FAIL: no ProjectPath in the registry"; fail=1; }
if [ $fail -ne 0 ]; then cat "$work/settings.txt"; fi

if ! command -v xvfb-run > /dev/null 2>&1; then
  echo "xvfb-run is not installed: the editor is not checked"; exit $fail
fi
xvfb="-screen 0 1280x1024x24 -nolisten tcp"
# Each run below has a display of its own: Wine's server, which outlives
# its last program by a moment, must not keep the previous one.
editor() {
  "$wineserver" -w
  xvfb-run -a -s "$xvfb" "$wine" "$win/LYRENA/lyrena.exe" editor "$win/LYRENA/lyrena.dll" "$@"
}
editor --screenshot "$work/editor.png" --wait 3 > "$work/editor.txt" 2>&1
if ! python3 - "$work/editor.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
assert (width, height) == (900, 600), f"the window is {width} x {height}"
at, packed = 8, b""
while at < len(data):
    size = struct.unpack(">I", data[at:at + 4])[0]
    if data[at + 4:at + 8] == b"IDAT":
        packed += data[at + 8:at + 8 + size]
    at += 12 + size
raw = zlib.decompress(packed)
colours = {raw[i:i + 3] for i in range(1, len(raw), 3 * 97)}
assert len(colours) > 20, "the editor has not drawn"
PY
then echo "FAIL: no editor in lyrena.exe editor --screenshot:"; tr -d '\r' < "$work/editor.txt"; fail=1; fi

# The first note's lyric ("Row" at 226,179 of the score page) clicked and
# retyped: the plug-in's bank afterwards holds the new syllable, which the
# default song does not.
if grep -aq Sing "$win/LYRENA/Default.qlp"; then echo "FAIL: the default song sings Sing already"; fail=1; fi
editor --seconds 2 --click 226,179 --keys 'Sing{enter}' --save-chunk "$work/bank.bin" > "$work/typed.txt" 2>&1
if ! grep -aq Sing "$work/bank.bin" 2> /dev/null; then
  echo "FAIL: the lyric typed into the score editor did not reach it"; tr -d '\r' < "$work/typed.txt"; fail=1
fi
# FILE (289,21), Down to "Load project...", Enter: the open dialog
# takes the name typed next. The chosen folder becomes the project folder,
# saved in the registry when the plug-in is unloaded.
mkdir -p "$work/songs"
cp "$win/LYRENA/Default.qlp" "$work/songs/Round.qlp"
song=$("$wine" winepath -w "$work/songs/Round.qlp" 2> /dev/null | tr -d '\r')
editor --seconds 4 --click 289,21 --keys "{down}{enter}$song{enter}" > "$work/dialog.txt" 2>&1
folder=$(printf '%s' "$song" | sed 's|\\|/|g; s|/Round.qlp$||')
"$wine" reg query "$key" /v ProjectPath 2> /dev/null | tr -d '\r' > "$work/project.txt"
if ! grep -qiF "$folder" "$work/project.txt"; then
  printf '%s\n' "FAIL: the project chosen in the file dialog ($song) did not become the project folder:"
  cat "$work/project.txt" "$work/dialog.txt"; fail=1
fi
exit $fail
