#!/usr/bin/env bash
# The demo in one command. Installs what is missing, builds, sets up the bundled demo (writes the
# demo set file with the authors' tool and reads its entries back the way the channel reads them,
# makes the demo discs and the demo prefix with the component registered in it, checks the
# demo's pages and links against each disc), then opens kovhost, the reference host, on it:
#   with a display     a window, its log on the terminal, until the window is closed
#   without a display  headless until the entry page shows, its log printed, and a screenshot of
#                      the window taken under Xvfb (BUILD/demo-screenshot.png)
#   scripts/demo.sh --tour   (or KOV_DEMO_TOUR=1) a tour instead of the window: it follows a
#                      chapter link and the internet link, ejects the disc and inserts the other
#                      one, prints the log and fails when a step does; on the display when there
#                      is one, else headless. It never waits for a user.
set -euo pipefail
cd "$(dirname "$0")/.."

tour=${KOV_DEMO_TOUR:-0}
case "${1:-}" in
"") ;;
--tour) tour=1 ;;
*) echo "usage: scripts/demo.sh [--tour]" >&2; exit 2 ;;
esac

scripts/install-deps.sh

# The same build folder and options as scripts/test.sh, so that the two share one build.
build=${KOV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

# The demo runs in a prefix of its own, never in the user's ~/.kov.
export KOV_PREFIX="$PWD/$build/demo-prefix"
kovset="$build/tools/kovset/kovset"
kovhost="$build/hostapp/kovhost"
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
screenshot="$PWD/$build/demo-screenshot.png"
# What every run must have shown, as "LOG LINE PATTERN|what it is", and what the tour adds.
seen_always=(
    '^host: banner picture .*/banners/crossing\.bmp 468x60$|the banner of the entry'
    '^page .*/html/crossing\.htm$|the entry page'
)
seen_on_tour=(
    '^mpv playing dvd title=1 chapter=2$|mpv playing title 1, chapter 2'
    '^host: internet channel DISCID=HL0001 USERID=demo-user-42 OEM=HARBOUR-MFG-1$|the internet channel with its three identifiers'
    '^page .*/html/nodvd\.htm$|the missing-disc page after the eject'
    '^page .*/html/nightshift\.htm$|the other entry once HARBOUR_2 is in'
)

# Fails, naming what is missing, unless the log has every line of the patterns given.
check_log() {
    local log=$1 entry missing=0
    shift
    for entry in "$@"; do
        if ! grep -Eq "${entry%%|*}" "$log"; then
            echo "demo: kovhost did not show ${entry#*|} (no log line like '${entry%%|*}')" >&2
            missing=1
        fi
    done
    return "$missing"
}

# Runs kovhost with the script given as text, its log on the terminal and in LOG. A scripted
# run prints to the demo's PDF folder, never to a print dialog that waits for a user.
run_script() {
    local log=$1 script=$2
    shift 2
    printf '%s' "$script" >"$work/script.txt"
    KOV_PRINT_DIALOG=headless "$kovhost" --script "$work/script.txt" --log - --no-browser "$@" |
        tee "$log"
}

# A display is usable when GTK opens it, which kovhost tells in its first log line.
display_usable() {
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || return 1
    printf 'quit\n' >"$work/probe.txt"
    "$kovhost" --script "$work/probe.txt" --log "$work/probe.log" --state "$work/probe.state" \
        >/dev/null 2>&1 || true
    grep -q '^host backend gtk' "$work/probe.log" 2>/dev/null
}

# A wait looks at the log from the last action other than a wait on: the waits for the entry
# come first.
first_page=$'wait /html/crossing.htm\nwait host: banner picture\n'
tour_steps=$'follow Chapter 2: leaving the harbour\nwait mpv playing\n'
tour_steps+=$'follow Register this disc on the web\nwait host: internet channel\n'
tour_steps+=$'eject\nwait /html/nodvd.htm\ninsert HARBOUR_2\nwait /html/nightshift.htm\n'
# The page is painted a moment after it has loaded.
shot_steps=$'sleep 300\nscreenshot '"$screenshot"$'\n'

# Fails unless the screenshot was written.
check_screenshot() {
    if [ ! -s "$screenshot" ]; then
        echo "demo: no screenshot in $screenshot" >&2
        return 1
    fi
    echo "Screenshot: $screenshot"
}

# The screenshot of a GTK window, under an Xvfb of its own when there is no display.
take_screenshot_under_xvfb() {
    echo "== A screenshot of kovhost on the demo, under Xvfb"
    rm -f "$screenshot"
    # The entry page, whatever the run before left in the drive and in the saved state.
    demo/drive.sh insert HARBOUR_1
    printf '%s' "${first_page}${shot_steps}quit"$'\n' >"$work/shot.txt"
    if ! env -u WAYLAND_DISPLAY KOV_PRINT_DIALOG=headless xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$kovhost" --script "$work/shot.txt" --log "$work/shot.log" --state "$work/shot.state" \
        --no-browser; then
        cat "$work/shot.log" >&2
        echo "demo: kovhost could not take the screenshot under Xvfb" >&2
        return 1
    fi
    check_log "$work/shot.log" "${seen_always[@]}" && check_screenshot
}

status=0
if display_usable; then
    if [ "$tour" = 1 ]; then
        echo "== kovhost on the demo: the tour, in a window"
        rm -f "$screenshot"
        run_script "$work/tour.log" "${first_page}${shot_steps}${tour_steps}quit"$'\n' ||
            status=1
        check_log "$work/tour.log" "${seen_always[@]}" "${seen_on_tour[@]}" || status=1
        check_screenshot || status=1
    else
        echo "== kovhost on the demo, in a window (its log below; close the window to end)"
        echo "   Meanwhile, in another terminal: KOV_PREFIX=$KOV_PREFIX demo/drive.sh insert HARBOUR_2"
        "$kovhost" --log - || status=1
    fi
else
    if [ "$tour" = 1 ]; then
        echo "== kovhost on the demo: the tour, headless (no display)"
        run_script "$work/tour.log" "${first_page}${tour_steps}quit"$'\n' --headless || status=1
        check_log "$work/tour.log" "${seen_always[@]}" "${seen_on_tour[@]}" || status=1
    else
        echo "== kovhost on the demo, headless (no display): its log until the entry page shows"
        run_script "$work/first.log" "${first_page}quit"$'\n' --headless || status=1
        check_log "$work/first.log" "${seen_always[@]}" || status=1
    fi
    take_screenshot_under_xvfb || status=1
fi

# The tour leaves the other disc in D:; the demo is left as it was made.
demo/drive.sh insert HARBOUR_1 >/dev/null
if [ "$status" -ne 0 ]; then
    echo "demo: kovhost on the demo FAILED (see above)" >&2
    exit 1
fi
echo "== kovhost ran on the demo"
echo "By hand: KOV_PREFIX=$KOV_PREFIX $kovhost --log -   (--headless without a display; --help)"
