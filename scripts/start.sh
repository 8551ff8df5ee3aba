#!/usr/bin/env bash
# Builds and starts the assistant against the bundled reference services on
# loopback and a virtual transmitter, so that it works end to end without the
# maker's servers or hardware.
#
#   KORVEX_BUILD_DIR  build directory (default build/app)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"

bash scripts/install-deps.sh

BUILD="${KORVEX_BUILD_DIR:-build/app}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_BUILD_TESTS=OFF \
  -DKORVEX_BUILD_BENCHMARKS=OFF "${launcher[@]}"
cmake --build "$BUILD" -j"$(nproc)" --target korvex-assistant korvex-cli korvex-refserver

DEMO="$ROOT/$BUILD/demo"
mkdir -p "$DEMO/documents"

# Reference services on a free loopback port.
rm -f "$DEMO/port"
"$BUILD/refserver/korvex-refserver" --port 0 --port-file "$DEMO/port" --data refserver/data \
  --upload-dir "$DEMO/uploads" --quiet &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$DEMO/port" ] && break; sleep 0.1; done
PORT="$(cat "$DEMO/port")"
sed -e "s#@BASE@#http://127.0.0.1:$PORT/#g" -e "s#@HOST@#http://127.0.0.1:$PORT#g" \
  config/korvex.local.ini > "$DEMO/korvex.ini"
cp config/demo-transmitter.json "$DEMO/transmitter.json"
echo "reference services on http://127.0.0.1:$PORT/ (configuration: $DEMO/korvex.ini)"

# The start-up form logs in and fetches the catalogues and pictures from the
# reference file server itself. Demo account: 13800000000 (or
# pilot@korvex.example); the reference server always issues the code 246810.
echo "demo login: account 13800000000, verification code 246810 (after \"获取验证码\" / \"get verification code\")"

export KORVEX_CONFIG="$DEMO/korvex.ini"
export KORVEX_DATA_ROOT="$DEMO/documents"
export KORVEX_SIMULATE="$DEMO/transmitter.json"
# The local services stand for the Internet here.
export KORVEX_FORCE_ONLINE=1

echo "virtual transmitter ($DEMO/transmitter.json):"
"$BUILD/korvex-cli" --simulate "$KORVEX_SIMULATE" devices || true
if "$BUILD/korvex-cli" --help | grep -q '^  info'; then
  "$BUILD/korvex-cli" --simulate "$KORVEX_SIMULATE" info || true
fi

run=("$BUILD/korvex-assistant" debug output)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  run=(xvfb-run -a "${run[@]}")
fi
"${run[@]}"
