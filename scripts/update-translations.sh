#!/usr/bin/env bash
# Refreshes resources/en.ts from the sources (new texts appear as unfinished
# entries for the translator; translations already made are kept).
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=()
for d in app device update model data net sms ui service platform; do
  [ -d "$d" ] && dirs+=("$d")
done
lupdate -silent -locations none -no-obsolete -source-language zh_CN -target-language en_US \
  "${dirs[@]}" -ts resources/en.ts
