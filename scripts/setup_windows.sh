#!/usr/bin/env bash
# Installs what the Windows build (make windows) and its tests need, if
# missing: the MinGW-w64 cross compilers (POSIX threads) for x86-64 and
# i686, zlib for them, and 64-bit Wine to run the result. Kept apart from
# scripts/setup.sh so that the Linux setup stays quick.
set -u

required=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev)
# Without Wine the Windows build is made but not run (the test skips).
optional=(wine64)

who=setup_windows
. "$(dirname "$0")/install_packages.sh"
