#!/usr/bin/env bash
# Configures and builds the program and its tests into build/ (the program is build/main/tabel).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
