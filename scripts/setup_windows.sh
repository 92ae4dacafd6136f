#!/usr/bin/env bash
# Installs what the Windows build (make windows) and its tests need, if
# missing: the MinGW-w64 cross compilers (POSIX threads) for x86-64 and
# i686, zlib for them, and 64-bit Wine to run the result. Kept apart from
# scripts/setup.sh so that the Linux setup stays quick.
set -u

required=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev)
# Without Wine the Windows build is made but not run (the test skips).
optional=(wine64)

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
[ -z "$need$want" ] && exit 0

sudo=""
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null; then sudo="sudo"; else
    [ -n "$need" ] && { echo "setup_windows: please install: $need" >&2; exit 1; }
    echo "setup_windows: optional packages not installed: $want" >&2; exit 0
  fi
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null || true
if [ -n "$need" ]; then
  echo "setup_windows: installing $need"
  $sudo apt-get install -y -qq $need >/dev/null || { echo "setup_windows: could not install: $need" >&2; exit 1; }
fi
if [ -n "$want" ]; then
  echo "setup_windows: installing $want"
  $sudo apt-get install -y -qq $want >/dev/null || echo "setup_windows: optional packages not installed: $want" >&2
fi
exit 0
