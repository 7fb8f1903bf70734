#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled demo: writes the demo
# set file with the authors' tool and reads its entries back the way the channel reads them.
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
