#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# clang builds the fuzz targets; libclang-rt-14-dev holds libFuzzer, which a
# --no-install-recommends install of clang leaves out.
# systemd gives systemd-analyze, which checks the units the boot set-up and the
# package write.
# Further packages may be named as arguments (CI: mame, for the tests with Debian's MAME).
set -euo pipefail
packages=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libzip-dev zlib1g-dev libexpat1-dev zip libsdl2-dev
          libpng-dev libx11-dev libxrandr-dev xvfb x11-apps x11-xserver-utils dpkg-dev console-setup-linux xfonts-base pcf2bdf
          libadplug-dev clang libclang-rt-14-dev systemd "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null ||
        { echo "setup-deps: installing them needs root: run this as root, or install sudo" >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
