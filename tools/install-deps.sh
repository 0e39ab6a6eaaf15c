#!/usr/bin/env bash
# Installs what Mordavel needs on Debian 12:
#   install-deps.sh           to build, play and test (the full set)
#   install-deps.sh --play    to build and play only
#   install-deps.sh NAME...   just those packages (the asset scripts use that)
# Safe to run again: packages already present are left as they are.
set -euo pipefail
source "$(dirname "$0")/usage.sh"

# Building and playing: compiler, CMake, FLTK, libjpeg, fontconfig, groff
# (the instructions as plain text), the story's Tahoma (fonts-wine) and its
# fallback, and the desktop's opener.
play=(
  build-essential cmake pkg-config
  libfltk1.3-dev libjpeg-dev libfontconfig-dev groff
  fonts-wine fonts-dejavu-core fontconfig
  xdg-utils
)
# Testing: GoogleTest, the X tools the window tests drive the game with,
# a window manager (openbox, driven by wmctrl) for what only one does,
# appstreamcli for the software centres' metainfo, for the web page
# emscripten, Chromium and its driver, and npm for the checkers the web
# tests run (tests/web/package.json), Google Benchmark and GNU time (the
# benchmarks are built with the tests, and a short round of the lifetime
# bench runs there) and clang with its fuzzer runtime (the picture fuzzer
# runs a short while in the tests), and ccache, which keeps what the test
# command compiled for its next run.
tests=(
  googletest libgtest-dev
  xvfb xdotool xclip x11-utils imagemagick procps appstream openbox wmctrl
  emscripten chromium chromium-driver python3-selenium nodejs npm
  libbenchmark-dev time clang-14 libclang-rt-14-dev ccache
)
packages=("${play[@]}" "${tests[@]}")
if [ "${1:-}" = --play ]; then
  packages=("${play[@]}")
elif [ $# -gt 0 ]; then
  packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  # A node of another packaging (one that brings its own npm) will do.
  [ "$p" = npm ] && command -v npm > /dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=600 update
  # Said before it is done: what is installed, with what it brings along,
  # and how to take exactly that away again (not --autoremove, which would
  # take along whatever else the machine no longer marks as needed).
  brought=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>/dev/null | awk '/^Inst / && $3 !~ /^\[/ {print $2}' | paste -sd' ')
  count=$(wc -w <<< "$brought")
  echo "Installing with apt-get: ${missing[*]} ($count packages with what they need)."
  echo "To remove them again later: sudo apt-get remove ${brought:-${missing[*]}}"
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
