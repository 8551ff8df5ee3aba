#!/usr/bin/env bash
# Builds the model-file fuzzer with clang (libFuzzer, ASan, UBSan) and runs it
# for a bounded time, starting from the seed corpus.
#   usage: scripts/fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"

bash scripts/install-deps.sh

BUILD="${KORVEX_FUZZ_BUILD_DIR:-build/fuzz}"
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DKORVEX_FUZZ=ON -DKORVEX_BUILD_GUI=OFF \
  -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD" -j"$(nproc)" --target fuzz_modelfile
mkdir -p "$BUILD/corpus"
# A realistic model is several KiB: 128 KiB holds e.g. ten models of 12 KiB
# with their system data and the 3624-byte index (the default of 4096 bytes
# would hold less than one).
"$BUILD/fuzz/fuzz_modelfile" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 -max_len=131072 \
  "$BUILD/corpus" fuzz/corpus/ModelFile
