#!/usr/bin/env bash
# Installs what is missing, builds, and sets up the bundled demo: writes the demo set file with
# the authors' tool and reads its entries back the way the channel reads them, makes the demo
# discs and the demo prefix, and checks the demo's pages and links against each disc.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${KOV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

# The demo runs in a prefix of its own, never in the user's ~/.kov.
export KOV_PREFIX="$PWD/$build/demo-prefix"
kovset="$build/tools/kovset/kovset"
setfile="$build/demo/KOVDVD2.SET"
install_path='C:\Program Files\Harbour Lights\'

echo "== Writing the demo set file $setfile"
"$kovset" encode demo/KOVDVD2.txt "$setfile"
"$kovset" check "$setfile" --install-path "$install_path"

echo "== The set"
for key in name label nokov nodvd n; do
    printf '%-6s %s\n' "$key" "$("$kovset" get "$setfile" "$key" --install-path "$install_path")"
done

echo "== Its entries, as the channel reads them"
"$kovset" list "$setfile" --install-path "$install_path"

echo "== Making the demo discs"
scripts/make-demo-discs.sh "$build"
scripts/make-demo-prefix.sh "$build"

installed_set="$build/demo-install/KOVDVD2.SET"
for disc in HARBOUR_1 HARBOUR_2; do
    echo "== Checking the demo's pages and links with $disc in D:"
    demo/drive.sh insert "$disc"
    "$kovset" check "$installed_set" --pages --install-path "$install_path" --cd-path d:
done
demo/drive.sh insert HARBOUR_1

echo "== The demo is ready"
echo "Prefix:   KOV_PREFIX=$KOV_PREFIX (D: holds $(demo/drive.sh show))"
echo "Discs:    $build/demo-discs (HARBOUR_1 also as $build/demo-discs/HARBOUR_1.iso)"
echo "Prints:   $build/demo-prints"
echo "Change the disc: KOV_PREFIX=$KOV_PREFIX demo/drive.sh eject | insert HARBOUR_2 | insert OTHER"
