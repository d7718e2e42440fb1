#!/usr/bin/env bash
# The one list of Debian packages Tavren needs to build, run, test and benchmark.
# Installs only what is missing; runs `apt-get update` once, and only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ccache
  # Qt: widgets, painting, SVG
  qt6-base-dev qt6-svg-dev libgl-dev
  # media
  ffmpeg libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  # X11 screen, windows, pointer, keys
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev libxcb-xfixes0-dev
  libxcb-composite0-dev libxcb-randr0-dev libxcb-render0-dev libxcb-xtest0-dev libxcb-image0-dev
  libxcb-ewmh-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  # audio
  libpulse-dev
  # face detection
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data
  # formats
  nlohmann-json3-dev libgif-dev libimagequant-dev
  # fonts with the modifier-key symbols
  fonts-dejavu-core
  # wallpaper generator (scripts/make-wallpapers.py)
  python3-numpy python3-pil
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils pulseaudio pulseaudio-utils trayer python-matplotlib-data
  # the memory checker run of the media roads (tests/memcheck)
  valgrind
  # window manager and compositor for the window tests
  openbox xcompmgr
  # benchmark comparison scripts
  python3 bc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
