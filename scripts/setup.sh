#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if missing.
set -u

required=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev abcmidi
          libx11-dev libxext-dev libpng-dev pkg-config libcairo2-dev libfreetype-dev fonts-dejavu-core zlib1g-dev
          libdbus-1-dev)
# abcmidi writes the default song's MIDI files for the installation folder.
# The editor's window is drawn with Xlib and XShm; lyrena editor writes its
# screenshots with libpng. cairo, FreeType and the DejaVu fonts draw the
# editor's skin at build time, zlib packs it into the plug-in. libdbus asks the
# desktop's file chooser portal (lyrena-portal-chooser).
# Third-party plug-ins for the host compatibility test (their editors too),
# a virtual X display with real input for the window tests (xvfb, xdotool;
# x11-apps for looking at a display by hand), LilyPond for an import
# test, the formant tracker of the measurement scripts (praat), a private
# session bus for the portal chooser test (dbus-daemon); the tests skip
# without them. make deb uses dpkg-shlibdeps (dpkg-dev) for the package's
# dependencies and lintian to check it, with fakeroot as Debian packaging
# tools expect it.
optional=(dpf-plugins-vst lilypond praat dpkg-dev lintian fakeroot xvfb xdotool x11-apps dbus-daemon)

who=setup
. "$(dirname "$0")/install_packages.sh"
