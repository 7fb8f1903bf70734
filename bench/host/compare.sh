#!/usr/bin/env bash
# kovhost from its start to the demo's first page painted, beside a bare WebKitGTK program that
# loads the same page, both under one Xvfb, timed with hyperfine. Both end once the page shows
# the shades of text and they have saved the window as PNG.
#   bench/host/compare.sh [BUILD_DIR]   (a build with KOV_BUILD_BENCH=ON; default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kovhost="$build/hostapp/kovhost"
bare="$build/bench/host/bare_webkit"
for program in "$kovhost" "$bare" "$build/tools/kovreg/kovreg"; do
    [ -x "$program" ] || { echo "compare.sh: $program is not built" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "compare.sh: needs hyperfine" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/make-demo-discs.sh" "$work" >/dev/null
"$root/scripts/make-demo-prefix.sh" "$build" "$work" >/dev/null
cp "$build/ocx/KOVDVD2.OCX" "$build"/ocx/kovlan*.dll "$work/demo-install/"
export KOV_PREFIX="$work/demo-prefix"
"$build/tools/kovreg/kovreg" register "$work/demo-install/KOVDVD2.OCX" >/dev/null
printf 'wait page\nscreenshot %s/kovhost.png\nquit\n' "$work" >"$work/first-page.txt"

xvfb-run -a -s "-screen 0 1280x1024x24" hyperfine --warmup 2 --runs 15 ${KOV_BENCH_SHOW:+--show-output} \
    --export-json "$work/times.json" \
    -n kovhost "$kovhost --script $work/first-page.txt --no-browser" \
    -n bare_webkit "$bare $work/demo-install/html/crossing.htm $work/bare.png" >&2
python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
host, bare = runs["kovhost"], runs["bare_webkit"]
print(f"kovhost start to first page painted: {host['mean'] * 1000:.0f} ms "
      f"(± {host['stddev'] * 1000:.0f})")
print(f"bare WebKitGTK, same page:           {bare['mean'] * 1000:.0f} ms "
      f"(± {bare['stddev'] * 1000:.0f})")
print(f"ratio: {host['mean'] / bare['mean']:.2f}")
PY
