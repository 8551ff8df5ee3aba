#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Does nothing when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ccache
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools qtmultimedia5-dev
  libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  libqt5sql5-mysql libqt5svg5-dev
  libhidapi-dev libudev-dev libcurl4-openssl-dev libjsoncpp-dev
  libbenchmark-dev libgtest-dev
  clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix
  xvfb xauth fonts-noto-cjk
  mariadb-server mariadb-client
  python3 python3-aiosmtpd
  nginx-light openssl curl imagemagick
  appstream dpkg-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
