#!/usr/bin/env bash
# Lays out the bundled demo cabinet in demo/cabinet: the start directory with
# its settings and samples, the stand-in emulator as MAME and as a second
# emulator, ROM archives for most of the games (one is missing on purpose),
# the pictures (screen shots, flyers, backdrops, "chart.pcx") and the files
# of an LCD panel. A directory given as the argument is laid out instead
# (tests); TLV_BUILD_DIR names another build tree than build.
set -euo pipefail
cd "$(dirname "$0")/.."
cab=${1:-demo/cabinet}
build=${TLV_BUILD_DIR:-build}
emu=$build/bin/tlvdemoemu
pictures=$build/bin/mkpictures
[ -x "$emu" ] || { echo "build first: $emu is missing" >&2; exit 1; }
[ -x "$pictures" ] || { echo "build first: $pictures is missing" >&2; exit 1; }
mkdir -p "$cab/mame/roms" "$cab/console/roms"
[ -f "$cab/talvoren.cfg" ] || cp demo/template/talvoren.cfg "$cab/"
cp demo/template/console.app demo/template/console.nms demo/template/mame.dat \
   demo/template/talvoren.hlp "$cab/"
cp "$build/talvoren.fnt" "$cab/"
# screen shots, flyers, the backdrops and the test chart, drawn by our tool
"$pictures" "$cab"
# the six samples, made by our own tool
"$build/bin/mksamples" "$cab"
# the panel: logo and shutdown text in the start directory, two games' own
# texts in the built-in definition's lcddir
mkdir -p "$cab/mame/lcddir"
cp demo/lcd/tlv.lcd demo/lcd/shutdown.lcd "$cab/"
cp demo/lcd/brickout.lcd demo/lcd/astrobl.lcd "$cab/mame/lcddir/"
install -m 0755 "$emu" "$cab/mame/mame"
install -m 0755 "$emu" "$cab/console/console"
cp demo/template/console.txt "$cab/console/"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for g in astrobl towerup vecwars vecrace neobash neokick pinchase rallyx9 duckhunt2 spindle \
         kongclimb kongclmb2 starfox9 brickout gridrun wizquest footy88 tankbat moonbase froggo \
         digdown shinobi9 outrun9 sfight broken1; do
    [ -f "$cab/mame/roms/$g.zip" ] && continue
    printf 'demo ROM of %s\n' "$g" > "$tmp/$g.1"
    (cd "$tmp" && zip -q "$g.zip" "$g.1")
    mv "$tmp/$g.zip" "$cab/mame/roms/"
done
# the second emulator has four of the games
for g in brickout froggo digdown moonbase; do
    cp "$cab/mame/roms/$g.zip" "$cab/console/roms/$g.zip"
done
# a game whose ROM file is missing: the run reports "NOT FOUND"
rm -f "$cab/mame/roms/broken1.zip"
printf "not the game\n" > "$tmp/readme.txt"
(cd "$tmp" && zip -q broken1.zip readme.txt)
mv "$tmp/broken1.zip" "$cab/mame/roms/"
echo "Demo cabinet ready in $cab"
