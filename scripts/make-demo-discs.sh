#!/usr/bin/env bash
# Makes the demo discs as folders a drive letter can be mapped to: two DVD-Video discs of the demo
# set (HARBOUR_1 and HARBOUR_2, each with two titles of test patterns that show the disc, title
# and chapter, a disc.id, a .kov-label and the disc's own pages), a disc of no entry (OTHER), an
# empty folder that stands for an empty drive, and HARBOUR_1 also as an ISO image.
#   scripts/make-demo-discs.sh [OUT]   writes OUT/demo-discs (default build/demo-discs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build}
discs="$out/demo-discs"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

for tool in ffmpeg dvdauthor genisoimage; do
    command -v "$tool" >/dev/null || { echo "make-demo-discs: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -f "$font" ] || { echo "make-demo-discs: $font is missing (fonts-dejavu-core)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One title: a test pattern of SECONDS seconds with "Disc D  Title T" and the chapter number,
# which goes up every two seconds, where the title's chapters begin.
make_title() {
    local disc=$1 title=$2 seconds=$3 pattern=$4 file=$5
    local text="fontfile=$font:fontcolor=white:box=1:boxcolor=black@0.7:boxborderw=6:x=(w-tw)/2"
    ffmpeg -v error -y -f lavfi -i "$pattern=size=352x288:rate=25:duration=$seconds" \
        -vf "drawtext=$text:fontsize=26:y=h/2-40:text='Disc $disc  Title $title',drawtext=$text:fontsize=34:y=h/2+10:text='Chapter %{eif\:floor(t/2)+1\:d}'" \
        -target pal-dvd -b:v 200k -maxrate 400k -an "$file"
}

# A DVD-Video disc: title 1 with chapters at 0, 2 and 4 s, title 2 with chapters at 0 and 2 s.
make_dvd() {
    local number=$1 label=$2 id=$3
    local dir="$discs/$label"
    make_title "$number" 1 6 testsrc "$work/d${number}t1.mpg"
    make_title "$number" 2 4 smptebars "$work/d${number}t2.mpg"
    cat >"$work/d$number.xml" <<XML
<dvdauthor>
  <vmgm/>
  <titleset>
    <titles>
      <pgc><vob file="$work/d${number}t1.mpg" chapters="0,0:02,0:04"/></pgc>
      <pgc><vob file="$work/d${number}t2.mpg" chapters="0,0:02"/></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
    rm -rf "$dir"
    mkdir -p "$dir"
    VIDEO_FORMAT=PAL dvdauthor -o "$dir" -x "$work/d$number.xml" >"$work/dvdauthor-$number.log" 2>&1 ||
        { cat "$work/dvdauthor-$number.log" >&2; exit 1; }
    printf '[Marrowdeck]\r\nid=%s\r\n' "$id" >"$dir/disc.id"
    printf '%s\n' "$label" >"$dir/.kov-label"
    cp -r "$root/demo/discs/$label/." "$dir/"
    # The entry's thumbnails, one frame of each title.
    mkdir -p "$dir/THUMBS"
    for title in 1 2; do
        ffmpeg -v error -y -ss 1 -i "$work/d${number}t$title.mpg" -frames:v 1 -s 160x128 \
            "$dir/THUMBS/T${title}.JPG"
    done
}

mkdir -p "$discs"
make_dvd 1 HARBOUR_1 HL0001 &
first=$!
make_dvd 2 HARBOUR_2 HL0002
wait "$first"

rm -rf "$discs/OTHER" "$discs/empty"
mkdir -p "$discs/OTHER" "$discs/empty"
printf 'OTHER_DISC\n' >"$discs/OTHER/.kov-label"
printf 'A disc that belongs to no entry of the demo set.\n' >"$discs/OTHER/readme.txt"

genisoimage -quiet -dvd-video -V HARBOUR_1 -o "$discs/HARBOUR_1.iso" "$discs/HARBOUR_1"
echo "Demo discs in $discs: HARBOUR_1 (also HARBOUR_1.iso), HARBOUR_2, OTHER, empty"
