#!/usr/bin/env bash
# Builds everything and runs the whole test suite. The tests start the
# servers they use themselves (MariaDB, the reference services, SMTP) on
# loopback, through CTest fixtures and the test programs.
#
#   KORVEX_BUILD_DIR   build directory (default build/test)
#   KORVEX_CMAKE_ARGS  extra CMake arguments (e.g. -DKORVEX_SANITIZE=ON -DKORVEX_BUILD_GUI=OFF)
#   KORVEX_CTEST_ARGS  extra CTest arguments
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD="${KORVEX_BUILD_DIR:-build/test}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# shellcheck disable=SC2086
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" ${KORVEX_CMAKE_ARGS:-}
cmake --build "$BUILD" -j"$(nproc)"
cd "$BUILD"
# shellcheck disable=SC2086
ctest --output-on-failure -j"$(nproc)" ${KORVEX_CTEST_ARGS:-}
