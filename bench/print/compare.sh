#!/usr/bin/env bash
# Times a whole print job as a user runs it: kovprint on an 8 MB text (big.txt: long CR LF
# lines with tabs and Windows-1252 accents) beside CUPS's texttopdf and enscript + ps2pdf when
# they are installed, with hyperfine; then kovprint's memory on big.txt and on a 50 MB text,
# and the size of a one-page print. Each figure is printed beside its goal.
#
# usage: bench/print/compare.sh [BUILD_DIR] [RUNS]     (defaults: build, 10)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-10}"
kovprint="$build/tools/kovprint/kovprint"
texttopdf=/usr/lib/cups/filter/texttopdf

[ -x "$kovprint" ] || { echo "compare.sh: build kovprint first ($kovprint)" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "compare.sh: hyperfine is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export KOV_PREFIX="$work/prefix" KOV_PRINT_DIALOG=headless
mkdir -p "$KOV_PREFIX"
echo "pdf_folder=$work/pdf" > "$KOV_PREFIX/printer.ini"

# The same text as bench/print/PrintBench.cpp makes, byte for byte.
make_text() {
  LC_ALL=C awk -v SIZE="$1" '
    function c(n) { return sprintf("%c", n) }
    BEGIN {
      w[0] = "caf" c(233); w[1] = "na" c(239) "ve"; w[2] = "se" c(241) "or"; w[3] = c(252) "ber"
      w[4] = "fa" c(231) "ade"; w[5] = c(128) "uro"; w[6] = "stra" c(223) "e"
      w[7] = c(147) "quoted" c(148); w[8] = c(201) "t" c(233); w[9] = c(224)
      w[10] = "gar" c(231) "on"; w[11] = "cr" c(232) "me"; w[12] = c(133); w[13] = "word"
      w[14] = "text"; w[15] = "line"
      seed = 1; size = 0
      for (i = 0; size < SIZE; ++i) {
        words = 20 + (i * 37) % 300
        line = ""
        for (k = 0; k < words; ++k) {
          seed = (seed * 16807) % 2147483647
          line = line ((k % 11 == 0) ? "\t" : " ") w[seed % 16] ((i + k) % 1000)
        }
        printf "%s\r\n", line
        size += length(line) + 2
      }
    }'
}

make_text 8388608 > "$work/big.txt"
for _ in 1 2 3 4 5 6; do cat "$work/big.txt"; done > "$work/big50.txt"
head -c 3000 "$work/big.txt" > "$work/page.txt"

names=(kovprint)
commands=("$kovprint $work/big.txt")
if [ -x "$texttopdf" ]; then
  # Debian's texttopdf reads only UTF-8 (it has no other character set): it gets the same text
  # converted.
  iconv -f CP1252 -t UTF-8 "$work/big.txt" > "$work/big-utf8.txt"
  names+=(texttopdf)
  commands+=("$texttopdf 1 user big 1 '' $work/big-utf8.txt > $work/texttopdf.pdf")
fi
if command -v enscript > /dev/null && command -v ps2pdf > /dev/null; then
  names+=(enscript+ps2pdf)
  commands+=("enscript -q -X latin1 -p - $work/big.txt | ps2pdf - $work/enscript.pdf")
fi

args=()
for i in "${!names[@]}"; do
  args+=(-n "${names[$i]}" "${commands[$i]}")
done
hyperfine --warmup 1 --runs "$runs" --prepare "rm -rf $work/pdf" \
  --export-csv "$work/times.csv" "${args[@]}"

mean() { awk -F, -v name="$1" '$1 == name { print $2 }' "$work/times.csv"; }
kov="$(mean kovprint)"
echo
echo "Whole job, big.txt ($(stat -c %s "$work/big.txt") bytes), same run:"
awk -v t="$kov" 'BEGIN { printf "  kovprint            %.3f s   (goal <= 0.4 s)\n", t }'
for peer in texttopdf enscript+ps2pdf; do
  other="$(mean "$peer")"
  [ -n "$other" ] || continue
  awk -v t="$kov" -v o="$other" -v name="$peer" 'BEGIN {
    goal = name == "texttopdf" ? "   (goal <= 0.6)" : ""
    printf "  %-19s %.3f s   kovprint / %s = %.2f%s\n", name, o, name, t / o, goal }'
done

if [ -x /usr/bin/time ]; then
  echo
  echo "kovprint's memory (maximum resident set; kovprint --help alone: $(
    /usr/bin/time -f %M "$kovprint" --help 2>&1 > /dev/null | awk '{ printf "%.1f MiB", $1 / 1024 }'))"
  for text in big big50; do
    rm -rf "$work/pdf"
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$kovprint" "$work/$text.txt" > /dev/null
    read -r seconds kb < "$work/time.txt"
    goal=$([ "$text" = big ] && echo 70 || echo 100)
    awk -v s="$seconds" -v kb="$kb" -v name="$text.txt" -v goal="$goal" \
        -v bytes="$(stat -c %s "$work/$text.txt")" 'BEGIN {
      printf "  %-10s %5.1f MB text  %5.1f MiB = %5.1f MB   (goal <= %d MB), %.2f s\n",
             name, bytes / 1e6, kb / 1024, kb * 1024 / 1e6, goal, s }'
  done
else
  echo "(no /usr/bin/time: memory not measured)"
fi

rm -rf "$work/pdf"
"$kovprint" "$work/page.txt" > /dev/null
pdf="$(ls "$work"/pdf/*.pdf)"
echo
awk -v size="$(stat -c %s "$pdf")" 'BEGIN {
  printf "One-page print: %.1f KB   (goal < 40 KB)\n", size / 1024 }'
