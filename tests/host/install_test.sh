#!/bin/sh
# install_test.sh BUILD SOURCE VERSION
# Installs the build with DESTDIR into an empty folder (the /usr layout), runs
# the installed tool on the installed plug-in and default song, uninstalls,
# and requires the folder to be empty again. The build's own record of a
# real installation is set aside meanwhile and put back, so that a later
# `make uninstall` still removes what the user installed.
set -u
build=$1 source=$2 version=$3

scratch=$(mktemp -d /tmp/lyrena-install-XXXXXX) || exit 1
root=$scratch/root saved=$scratch/saved
mkdir "$root" "$saved" "$scratch/home"
records="install_manifest.txt install_record.txt"
restore() {
  for f in $records; do
    rm -f "$build/$f"
    if [ -e "$saved/$f" ]; then mv "$saved/$f" "$build/$f"; fi
  done
  rm -rf "$scratch"
}
trap restore EXIT
trap 'exit 1' INT TERM HUP
for f in $records; do
  if [ -e "$build/$f" ]; then mv "$build/$f" "$saved/$f"; fi
done

fail() {
  echo "install.roundTrip: $*" >&2
  exit 1
}
# Runs a command with its output kept for the failure message.
run() {
  "$@" >"$scratch/out" 2>&1 || fail "failed ($?): $*
$(cat "$scratch/out")"
}

DESTDIR=$root run cmake --install "$build" --prefix /usr
tool=$root/usr/bin/lyrena
folder=$root/usr/lib/lxvst/LYRENA
[ -x "$folder/lyrena-portal-chooser" ] || fail "not installed: ${folder#"$root"}/lyrena-portal-chooser"
for f in "$tool" "$folder/lyrena.so" "$folder/Default.qlp" "$folder/Data/Factory.phd" "$folder/dict_en.txt" \
         "$folder/dict_en.LICENSE.txt" "$root/usr/share/man/man1/lyrena.1.gz"; do
  [ -f "$f" ] || fail "not installed: ${f#"$root"}"
done
(cd "$root" && find . | sort) >"$scratch/installed"

# The installed tool on its own: nothing of the build's environment, a
# home and settings of its own, so that it must find ../lib/lxvst/LYRENA.
installed() {
  run env -u LYRENA_HOME -u LYRENA_PLUGIN -u LYRENA_CLI HOME="$scratch/home" \
      XDG_CONFIG_HOME="$scratch/home/.config" XDG_STATE_HOME="$scratch/home/.local/state" "$tool" "$@"
}
installed --version
[ "$(cat "$scratch/out")" = "lyrena $version" ] || fail "--version printed: $(cat "$scratch/out")"
installed info "$folder/lyrena.so"
grep -q '^name: *LYRENA$' "$scratch/out" || fail "info: $(cat "$scratch/out")"
installed render "$folder/Default.qlp" -o "$scratch/song.wav"
size=$(wc -c <"$scratch/song.wav")
# At least 30 s of 16-bit stereo at 44.1 kHz.
[ "$size" -gt 5292000 ] || fail "render wrote $size bytes"

# Using it wrote nothing into the installation.
(cd "$root" && find . | sort) >"$scratch/used"
cmp -s "$scratch/installed" "$scratch/used" || fail "the installation changed while it was used:
$(diff "$scratch/installed" "$scratch/used")"

run cmake -DLYRENA_BUILD_DIR="$build" -P "$source/scripts/uninstall.cmake"
left=$(cd "$root" && find . -mindepth 1)
[ -z "$left" ] || fail "left after uninstall:
$left"
[ ! -e "$build/install_manifest.txt" ] || fail "the uninstall kept the install record"
exit 0
