#!/usr/bin/env bash
# Builds the benchmark in Release and prints its figures: ./bench.sh [--wines N]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVINTRELO_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --parallel "$(nproc)" --target vintrelo_bench
QT_QPA_PLATFORM=offscreen build/bench/bench/vintrelo_bench "$@"
