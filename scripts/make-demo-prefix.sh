#!/usr/bin/env bash
# Makes the demo installation and the demo prefix the channel runs in, from a build folder whose
# tools are built and whose demo discs are made (scripts/make-demo-discs.sh):
#   OUT/demo-install   the installation: the demo pages and texts, the set file scrambled with
#                      kovset, banners, buttons and video files made with ffmpeg, and the
#                      component (KOVDVD2.OCX and its language libraries kovlan*.dll)
#   OUT/demo-prefix    the prefix: the registry values of the channel, kovoem.ini, printer.ini
#                      (PDFs to OUT/demo-prints), the installation as
#                      C:\Program Files\Harbour Lights\, D: a CD-ROM drive holding HARBOUR_1,
#                      and the component registered with kovreg, so that a host creates it
#   scripts/make-demo-prefix.sh [BUILD [OUT]]   (BUILD default build, OUT default BUILD)
# Both folders are made afresh each time. demo/drive.sh ejects and inserts discs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
kovset="$build/tools/kovset/kovset"
kovreg="$build/tools/kovreg/kovreg"
modules="$build/ocx"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
install="$out/demo-install"
prefix="$out/demo-prefix"
install_dos='C:\Program Files\Harbour Lights\'

for file in "$kovset" "$kovreg" "$modules/KOVDVD2.OCX" "$modules/kovlanen.dll"; do
    [ -e "$file" ] || { echo "make-demo-prefix: $file is not built" >&2; exit 1; }
done
[ -d "$out/demo-discs/HARBOUR_1/VIDEO_TS" ] ||
    { echo "make-demo-prefix: no demo discs in $out/demo-discs (scripts/make-demo-discs.sh)" >&2; exit 1; }

# A bitmap of WIDTHxHEIGHT in COLOUR with TEXT, for banners and buttons.
make_bitmap() {
    local file=$1 size=$2 colour=$3 text=$4 fontsize=$5
    ffmpeg -v error -y -f lavfi -i "color=c=$colour:size=$size" -frames:v 1 -pix_fmt bgr24 \
        -vf "drawtext=fontfile=$font:fontcolor=white:fontsize=$fontsize:x=(w-tw)/2:y=(h-th)/2:text='$text'" \
        "$file"
}

echo "== The demo installation $install"
rm -rf "$install"
mkdir -p "$install/banners" "$install/buttons" "$install/video"
cp -r "$root/demo/install/." "$install/"
"$kovset" encode "$root/demo/KOVDVD2.txt" "$install/KOVDVD2.SET"
make_bitmap "$install/banners/crossing.bmp" 468x60 0x0b2a45 'Harbour Lights - The Crossing' 26
make_bitmap "$install/banners/nightshift.bmp" 468x60 0x101020 'Harbour Lights - Night Shift' 26
for state in "" _up _down _roll; do
    make_bitmap "$install/buttons/night$state.bmp" 96x32 0x303060 "Night${state#_}" 14
done
ffmpeg -v error -y -f lavfi -i "mandelbrot=size=352x288:rate=25" -t 3 \
    -vf "drawtext=fontfile=$font:fontcolor=white:fontsize=26:x=(w-tw)/2:y=h-60:text='The harbour at dusk'" \
    -target pal-dvd -b:v 200k -maxrate 400k -an "$install/video/harbour.mpg"
# A video file that no player can open: the channel's message for it is part of the demo.
printf 'This is no MPEG stream.\n' >"$install/video/damaged.mpg"
# The channel loads its language library from the installed path and finds its set file beside
# its own module: the component belongs in the installation folder, not in the build's.
cp "$modules/KOVDVD2.OCX" "$modules"/kovlan*.dll "$install/"

echo "== The demo prefix $prefix"
rm -rf "$prefix"
mkdir -p "$prefix" "$out/demo-prints"
export KOV_PREFIX="$prefix"
reg="$out/demo-registry.reg"
cat >"$reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main]
"Installed Path"="C:\\\\Program Files\\\\Harbour Lights\\\\"
"CD Path"="d:"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Internet]
"ID"="demo-user-42"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Products\\HL0001]
"Mfg ID"="HARBOUR-MFG-1"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Products\\HL0002]
"Mfg ID"="HARBOUR-MFG-2"

[HKEY_LOCAL_MACHINE\\Software\\Kov\\Drives]
"d:"="cdrom"
REG
"$kovreg" import "$reg"
mkdir -p "$prefix/drive_c/windows" "$prefix/drive_c/Program Files"
ln -sfn "$install" "$prefix/drive_c/Program Files/Harbour Lights"
printf '[OEM]\nmfgid=DEMO-OEM-7\n' >"$prefix/drive_c/windows/kovoem.ini"
printf 'pdf_folder=%s\npaper=a4\n' "$out/demo-prints" >"$prefix/printer.ini"
KOV_DEMO_DISCS="$out/demo-discs" "$root/demo/drive.sh" insert HARBOUR_1
# As a host's installer does: the registry of the prefix names the installed module.
"$kovreg" register "$install/KOVDVD2.OCX" >/dev/null

echo "Installation path: $install_dos (the set file is $install_dos""KOVDVD2.SET)"
echo "Component: $install/KOVDVD2.OCX, registered in the prefix"
echo "D: holds HARBOUR_1; demo/drive.sh eject | insert HARBOUR_2 | insert OTHER (KOV_PREFIX=$prefix)"
