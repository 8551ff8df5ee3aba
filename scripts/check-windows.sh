#!/usr/bin/env bash
# Keeps the Windows side of the platform layer compile-ready: checks its
# syntax with the MinGW-w64 cross compiler against the Qt headers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
QT=/usr/include/x86_64-linux-gnu/qt5
status=0
for f in platform/*.cpp app/DeployConfig.cpp app/DebugOutput.cpp; do
  if ! x86_64-w64-mingw32-g++-posix -std=c++17 -fsyntax-only -Wno-attributes -I. -I"$QT" -I"$QT/QtCore" "$f"; then
    echo "Windows build of $f fails" >&2
    status=1
  fi
done
exit $status
