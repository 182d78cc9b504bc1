#!/bin/bash
# The reading of other programs' files under the address and undefined-behaviour sanitizers:
# builds csvreaderfuzz from the reader's own sources (no database, no windows, so it builds in
# a minute) and runs it.      tools/crashtrial/csvfuzz.sh [SEED] [FILES]   (defaults: 1, 2000)
# Exits 1 on a fault, and the sanitizers stop it at the first error they see.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
seed=${1:-1}
files=${2:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined \
    -fno-sanitize-recover=undefined -fPIC -I"$here/src" \
    "$here/tools/crashtrial/csvreaderfuzz.cpp" "$here/src/platform/delimitedtext.cpp" \
    "$here/src/platform/codepage.cpp" "$here/src/platform/sheetreader.cpp" \
    $(pkg-config --cflags --libs Qt6Core libzip) -o "$work/csvreaderfuzz"
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen "$work/csvreaderfuzz" "$seed" "$files"
