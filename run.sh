#!/usr/bin/env bash
# Installs what is missing, builds Vintrelo in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVINTRELO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --parallel "$(nproc)" --target Vintrelo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Vintrelo is built (build/release/src/app/Vintrelo) but there is no display to show it on." >&2
    echo "Start it from a desktop session, or under a virtual display: xvfb-run ./run.sh" >&2
    exit 2
fi

exec build/release/src/app/Vintrelo
