#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev
  libegl-mesa0 libgl1-mesa-dri mesa-utils
  libplist-dev libvips-dev libvips-tools libjpeg62-turbo-dev libpng-dev libtiff-dev libaubio-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg parallel
  xvfb xauth xdg-utils desktop-file-utils clang-format shared-mime-info libglib2.0-bin xdotool imagemagick
  openbox shellcheck
  dbus-daemon at-spi2-core python3-pyatspi
  clang libclang-rt-14-dev
  lomiri-wallpapers-16.04
  fonts-dejavu-core
  qt6-multimedia-dev pulseaudio pulseaudio-utils
  melt
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
