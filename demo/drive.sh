#!/usr/bin/env bash
# The demo prefix's disc drive D:, a CD-ROM drive whose disc is a folder of the demo discs.
#   demo/drive.sh insert DISC   put the disc DISC (HARBOUR_1, HARBOUR_2, OTHER) in the drive
#   demo/drive.sh eject         empty the drive
#   demo/drive.sh show          print the disc in the drive, or "empty"
# The prefix is $KOV_PREFIX; the discs are in $KOV_DEMO_DISCS, by default the demo-discs folder
# beside the prefix (as scripts/make-demo-discs.sh and scripts/make-demo-prefix.sh make them).
set -euo pipefail
prefix=${KOV_PREFIX:?set KOV_PREFIX to the demo prefix}
discs=${KOV_DEMO_DISCS:-$(dirname "$prefix")/demo-discs}
link="$prefix/dosdevices/d:"

usage() {
    echo "usage: demo/drive.sh insert DISC | eject | show" >&2
    exit 2
}

# Replaces the drive's link in one rename, so that a watcher never sees the drive missing.
point_drive_at() {
    mkdir -p "$prefix/dosdevices"
    ln -sfn "$1" "$link.new"
    mv -T "$link.new" "$link"
}

case "${1:-}" in
insert)
    [ $# -eq 2 ] || usage
    case "$2" in */* | . | .. | empty | "") echo "demo/drive.sh: no disc named '$2'" >&2; exit 1 ;; esac
    [ -d "$discs/$2" ] || { echo "demo/drive.sh: no disc $discs/$2" >&2; exit 1; }
    point_drive_at "$discs/$2"
    ;;
eject)
    [ $# -eq 1 ] || usage
    # An empty folder is a CD-ROM drive with no disc in it.
    mkdir -p "$discs/empty"
    point_drive_at "$discs/empty"
    ;;
show)
    [ $# -eq 1 ] || usage
    target=$(readlink "$link" 2>/dev/null || true)
    if [ -z "$target" ] || [ "$(basename "$target")" = empty ]; then echo empty; else basename "$target"; fi
    ;;
*) usage ;;
esac
