#!/bin/bash
# Kills the program's own saving, import and settings code at random moments, and checks after
# each kill that nothing is lost, nothing is left half done and the next start is not slowed.
#   tools/crashtrial/run.sh [BUILD_DIR] [TRIALS]      (defaults: build/test, 20)
# Prints one line per trial and a summary; exits 1 when any trial found a fault.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build/test}
trials=${2:-20}
cmake --build "$build" --target crashtrial > /dev/null || exit 2
tool=$build/tools/crashtrial/crashtrial
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
lines=20000

# A random pause in seconds between $1 and $2 tenths.
pause() {
    local n=$(($1 + RANDOM % ($2 - $1)))
    printf '%d.%d' $((n / 10)) $((n % 10))
}

# Starts "$tool $@" in the background, kills it with SIGKILL after $delay seconds; its output
# goes to $out.
kill_after() {
    local delay=$1
    shift
    "$tool" "$@" > "$out" 2>/dev/null &
    local pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

for ((t = 1; t <= trials; t++)); do
    root=$work/trial$t
    out=$root.out
    "$tool" prepare "$root" > /dev/null 2>&1 || { echo "trial $t: cannot prepare"; exit 2; }
    case $((t % 3)) in
    1)
        kind=save
        delay=$(pause 5 30)
        kill_after "$delay" save "$root"
        last=$(grep -c '^saved ' "$out")
        result=$("$tool" check "$root" 2>/dev/null)
        wines=$(sed -n 's/^ok wines=//p' <<< "$result")
        [ -n "$wines" ] && [ "$wines" -lt "$last" ] && result+=$'\nFAULT saved '"$last"' but found '"$wines"
        detail="killed after ${delay}s, $last saved, $wines in the cellar"
        ;;
    2)
        kind=import
        file=$root/cave.txt
        for ((i = 1; i <= lines; i++)); do
            echo "Rouge;France;Bordeaux;Pauillac;2005;Dom $t-$i;Own;rem;6;12.5;15/03/2010;import;2015;Bon;Bouteille;"
        done > "$file"
        delay=$(pause 3 25)
        kill_after "$delay" import "$root" "$file"
        result=$("$tool" check "$root" "$file" "$lines" 2>/dev/null)
        imported=$(sed -n 's/^ok imported=//p' <<< "$result")
        state="moved to Import.sav"
        if [ -f "$file" ]; then
            # The file kept its name: importing it again must neither lose nor double its lines.
            state="kept its name"
            again=$("$tool" import "$root" "$file" 2>/dev/null)
            after=$("$tool" check "$root" "$file" "$lines" 2>/dev/null | sed -n 's/^ok imported=//p')
            if [ "$imported" = 0 ] && [ "$after" != "$lines" ]; then
                result+=$'\nFAULT re-import after a kill before the commit gave '"$after"
            fi
            if [ "$imported" = "$lines" ]; then
                grep -q '^question ' <<< "$again" || result+=$'\nFAULT re-import of an imported file asked nothing'
                [ "$after" = "$lines" ] || result+=$'\nFAULT re-import doubled the lines: '"$after"
            fi
            state+=", re-imported: $after"
        fi
        detail="killed after ${delay}s, $imported of $lines lines in, file $state"
        ;;
    0)
        kind=settings
        delay=$(pause 5 25)
        kill_after "$delay" settings "$root"
        writes=$(grep -c '^settings ' "$out")
        lock=no
        [ -e "$root/Vintrelo.ini.lock" ] && lock=yes
        result=$("$tool" check "$root" 2>/dev/null)
        detail="killed after ${delay}s, $writes OKs, lock left: $lock"
        ;;
    esac
    ms=$(sed -n 's/^ok start ms=//p' <<< "$result")
    [ -n "$ms" ] && [ "$ms" -gt 5000 ] && result+=$'\nFAULT slow start: '"$ms"' ms'
    [ -z "$ms" ] && result+=$'\nFAULT the check did not start'
    if grep -q '^FAULT' <<< "$result"; then
        faults=$((faults + 1))
        echo "trial $t ($kind): $detail, start ${ms}ms"
        grep '^FAULT' <<< "$result" | sed 's/^/    /'
    else
        echo "trial $t ($kind): ok, $detail, start ${ms}ms"
    fi
done
echo "$trials trials, $faults with a fault"
[ "$faults" = 0 ]
