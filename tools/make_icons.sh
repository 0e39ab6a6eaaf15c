#!/usr/bin/env bash
# Makes the game's icon, in the hicolor theme's sizes, from our own castle
# picture: the keep and its door, cut square, corners rounded.
#   data/icons/hicolor/<N>x<N>/apps/mordavel.png (192 and 512: the web page's, to install it)
# and the sizes the window itself carries as raw RGBA, which the game
# compiles in as they are (no PNG decoding when it starts):
#   data/icons/window/mordavel-<N>.rgba
#
# Run from anywhere:  bash tools/make_icons.sh
# Installs imagemagick when missing; writes only the icons above.
# The same picture gives byte-for-byte the same icons: no dates or times
# are written into the PNGs.
set -euo pipefail
source "$(dirname "$0")/usage.sh"

cd "$(dirname "$0")/.."
out=data/icons/hicolor
sizes=(16 24 32 48 64 128 192 256 512)

bash tools/install-deps.sh imagemagick

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The keep with its lit window and the door, out of the castle picture at
# its full size (the game's own copy is half as large).
picture="$tmp/castle_entrance.jpg"
bash tools/make_picture.sh --full "$picture"
side=372
convert "$picture" -crop ${side}x${side}+198+52 +repage \
        \( -size ${side}x${side} xc:black -fill white \
           -draw "roundrectangle 0,0 $((side - 1)),$((side - 1)) 40,40" \) \
        -alpha off -compose copy_opacity -composite "$tmp/square.png"

for n in "${sizes[@]}"; do
  dir="$out/${n}x${n}/apps"
  mkdir -p "$dir"
  # Small sizes lose the stone's edges in the averaging; sharpen them back.
  sharpen=()
  [ "$n" -le 48 ] && sharpen=(-unsharp 0x0.75+0.75+0.008)
  convert "$tmp/square.png" -filter Lanczos -resize ${n}x${n} "${sharpen[@]}" \
          -strip -define png:exclude-chunks=date,time "PNG32:$dir/mordavel.png"
done

mkdir -p data/icons/window
for n in 16 32 48 64; do
  convert "$out/${n}x${n}/apps/mordavel.png" -depth 8 "RGBA:data/icons/window/mordavel-$n.rgba"
done

echo "wrote ${#sizes[@]} icons under $out and the window's under data/icons/window"
