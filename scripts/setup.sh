#!/usr/bin/env bash
# Installs every Debian package the project needs, skipping what is already present.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config ccache git
  # tests, benchmarks, fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # libraries the system links against
  zlib1g-dev libssl-dev openssl libjpeg62-turbo-dev libturbojpeg0-dev libxml2-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev libopencv-video-dev
  libopencv-imgcodecs-dev libopencv-videoio-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libva-dev
  # the command-line peer's JSON configuration files
  nlohmann-json3-dev
  # data: the face cascade and a sample photograph for the face tests
  opencv-data opencv-doc
  # network namespaces for the multicast tests
  iproute2
  # a second HTTP server for the HTTP client's tests
  python3
  # the soak's plot (scripts/soak.sh)
  python3-matplotlib
)

# The Media SDK 1.x exists for amd64 only; elsewhere the hardware decoder library is not built.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  packages+=(libmfx-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
