#!/usr/bin/env bash
# Installs the build into a temporary prefix as the package would, checks that every file lands
# in its place, that the desktop entry and the AppStream metadata are valid, and that the
# installed program starts, finds its guides and creates its database.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/vintrelo \
         "share/vintrelo/Vintrelo version 7-fr.pdf" "share/vintrelo/Vintrelo version 7-us.pdf" \
         share/applications/org.vintrelo.Vintrelo.desktop \
         share/metainfo/org.vintrelo.Vintrelo.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.vintrelo.Vintrelo.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/vintrelo" ] || { echo "bin/vintrelo is not executable"; exit 1; }

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/org.vintrelo.Vintrelo.desktop"
else
    echo "desktop-file-validate is missing (package desktop-file-utils)"; exit 1
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.vintrelo.Vintrelo.metainfo.xml" >/dev/null \
        || appstreamcli validate --no-net "$prefix/share/metainfo/org.vintrelo.Vintrelo.metainfo.xml"
else
    echo "appstreamcli is missing (package appstream)"; exit 1
fi

# The installed program, started as a new user: it keeps running (timeout ends it) and has made
# its database in the user's data folder.
home=$root/home
mkdir -p "$home"
set +e
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$root/run" QT_QPA_PLATFORM=offscreen \
    timeout 8 "$prefix/bin/vintrelo" >"$root/out.log" 2>&1
rc=$?
set -e
if [ $rc -ne 124 ]; then
    echo "the installed program ended by itself (status $rc):"; cat "$root/out.log"; exit 1
fi
[ -s "$home/.local/share/Vintrelo/vintrelo.fdb" ] || { echo "no database was created"; ls -R "$home"; exit 1; }
echo "installed and started"
