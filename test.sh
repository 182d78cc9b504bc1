#!/usr/bin/env bash
# Installs what is missing, builds Vintrelo with its tests and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTRELO_BUILD_TESTS=ON >/dev/null
cmake --build build/test --parallel "$(nproc)"
cd build/test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 "$@"
