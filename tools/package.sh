#!/usr/bin/env bash
# Builds the game's Debian package with CPack, hardened as Debian builds its
# own (dpkg-buildflags) and with the programs in /usr/games; checks it with
# lintian, which must find no error and no warning; installs it on this
# machine with apt, starts the installed game under Xvfb from an unrelated
# folder and checks that its window comes up with its picture; then removes
# the package again, unless --keep is given.
#
# The maintainer is the packager named by DEBFULLNAME and DEBEMAIL when both
# are set (as for Debian's own tools), else the project's address.
#
#   bash tools/package.sh [--keep]
#
# Installs when missing: the build's packages and dpkg-dev, file, lintian,
# xvfb, xdotool, x11-utils and imagemagick (lintian brings some hundred
# Perl packages); the game's own package only for the check, unless --keep.
#
# Slow (a build of its own and apt), so not part of tools/test.sh. Leaves the
# package and a screenshot of the installed game in build-package/ (or in
# $PACKAGE_BUILD).
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

keep=no
[ "${1:-}" = --keep ] && keep=yes
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# dpkg-shlibdeps and file work out the package's dependencies, lintian
# checks it; the X tools look at the installed game. install-deps.sh names
# what is missing, and how to remove it again, before installing it; it
# stays for the next run.
tools=(dpkg-dev file lintian xvfb xdotool x11-utils imagemagick)
echo "== what this installs when missing: the build's packages, ${tools[*]}"
echo "   (lintian alone brings some hundred Perl packages), and for a while the game's package"
bash tools/install-deps.sh --play
bash tools/install-deps.sh "${tools[@]}"

# Debian's hardening: fortified functions, stack protector, PIE, full RELRO
# and immediate binding.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
maintainer=()
if [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer=(-DMORDAVEL_MAINTAINER="$DEBFULLNAME <$DEBEMAIL>")
fi

build=${PACKAGE_BUILD:-build-package}
rm -f "$build"/mordavel_*.deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORDAVEL_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${maintainer[@]}"
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
deb=$(realpath "$build"/mordavel_*.deb)
echo "== $deb"
dpkg -I "$deb"

# Every tag lintian knows, the pedantic and the informational ones too;
# an error or a warning fails. The info tags left, and the one override
# (packaging/lintian-overrides), are explained in docs/packaging.md.
echo "== lintian"
lintian --pedantic --info --display-experimental --fail-on error,warning "$deb"
echo "ok: lintian found no error and no warning"
echo "== lintian's overridden tags"
lintian --pedantic --show-overrides --tag-display-limit 0 "$deb" | grep '^O: ' || true

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y "$deb"
echo "== installed files"
dpkg -L mordavel
game=/usr/games/mordavel
[ -x "$game" ] || { echo "error: the package installed no mordavel program" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  local status=$?
  for p in $pid $xvfb; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$tmp"
  if [ "$keep" = no ]; then
    $sudo apt-get remove -y mordavel >/dev/null && echo "removed the package again (--keep leaves it installed)"
  else
    # Debian's games are in /usr/games, which is not on root's PATH.
    echo "The package stays installed: start the game as /usr/games/mordavel, or"
    echo "/usr/games/mordavel-text in a terminal; sudo apt-get remove mordavel removes it."
  fi
  exit "$status"
}
trap cleanup EXIT

# A display of our own; Xvfb picks a free number and tells it on fd 3.
exec 3> "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n 1 "$tmp/display")"

# From an empty folder: the picture can only come from the install. A home
# of its own, so that nothing of a player's is read or written.
mkdir "$tmp/elsewhere" "$tmp/home"
(cd "$tmp/elsewhere" && HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
   XDG_STATE_HOME="$tmp/home/.local/state" XDG_DATA_HOME="$tmp/home/.local/share" \
   XDG_CACHE_HOME="$tmp/home/.cache" exec "$game" >"$tmp/game.log" 2>&1) &
pid=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Mordavel, v1\.0$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "error: no game window came up" >&2; cat "$tmp/game.log" >&2; exit 1; }
sleep 1  # the first game is drawn after the window maps
shot="$build/installed_game.png"
import -window "$window" "$shot"

# The picture panel (404,4 384x264) is covered edge to edge; the plain window
# background shows beside the bottom button row. The places are written out,
# as in the window tests: the installed game is checked against the settled
# layout, not against the code that makes it.
pixel() { convert "$shot" -format "%[hex:p{$1,$2}]" info:; }
background=$(pixel 796 590)
for at in "404 4" "787 4" "404 267" "787 267" "596 136"; do
  # shellcheck disable=SC2086
  if [ "$(pixel $at)" = "$background" ]; then
    echo "error: no picture at $at in $shot" >&2
    exit 1
  fi
done
echo "ok: the installed $game, started from $tmp/elsewhere, shows its picture: $shot"
