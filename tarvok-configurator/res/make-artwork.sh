#!/usr/bin/env bash
# Draws the program's artwork with ImageMagick 6 and writes the four PNG files
# next to this script:
#   tarvok-image-front.png   1465 x 465  product picture of the TARvok unit
#   qor-logo-full-black.png   287 x 32   maker's logo for light styles
#   qor-logo-full-white.png   287 x 32   maker's logo for dark styles
#   tarvok-icon.png           256 x 256  window and file icon
# All are 8-bit RGBA, non-interlaced, without time stamps, so that running the
# script again gives the same bytes. The build embeds the committed files; run
# this only to change the artwork (needs imagemagick and fonts-dejavu-core).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
convert=/usr/bin/convert
fonts=/usr/share/fonts/truetype/dejavu
bold="$fonts/DejaVuSans-Bold.ttf"
book="$fonts/DejaVuSans.ttf"
light="$fonts/DejaVuSans-ExtraLight.ttf"
accent='#E2232C'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes an image as 8-bit RGBA PNG with no metadata that changes between runs.
save_png() {  # <input> <output>
    "$convert" "$1" -strip -depth 8 -define png:exclude-chunks=date,time,tIME \
        -define png:color-type=6 -define png:bit-depth=8 "PNG32:$2"
}

# A shape filled with a vertical gradient: <w> <h> <top colour> <bottom colour>
# <mvg shape drawn in white> <output>.
gradient_shape() {
    local w=$1 h=$2 top=$3 bottom=$4 shape=$5 out=$6
    "$convert" -size "${w}x${h}" "gradient:${top}-${bottom}" \
        \( -size "${w}x${h}" xc:black -fill white -draw "$shape" \) \
        -alpha off -compose CopyOpacity -composite "$out"
}

# ---------------------------------------------------------------------------
# Device picture: the unit seen from the front, USB-A plug to the left,
# a soft shadow under it, on a transparent background.
device_picture() {
    local W=1465 H=465 d="$work/device"
    mkdir -p "$d"

    # Floor shadow: a wide blurred ellipse under the body.
    "$convert" -size ${W}x${H} xc:none -fill 'rgba(0,0,0,0.55)' \
        -draw "ellipse 760,392 560,26 0,360" -blur 0x22 "$d/shadow.png"

    # USB-A plug: metal shell with a slight cylindrical shine, two contact windows.
    gradient_shape $W $H '#e9ecef' '#8a9097' "roundrectangle 70,168 300,296 6,6" "$d/plug.png"
    "$convert" -size ${W}x${H} xc:none \
        -fill 'rgba(255,255,255,0.55)' -draw "rectangle 74,178 296,186" \
        -fill 'rgba(0,0,0,0.18)' -draw "rectangle 74,282 296,292" \
        -fill '#2a2d31' -draw "roundrectangle 118,204 150,224 2,2" \
        -fill '#2a2d31' -draw "roundrectangle 200,204 232,224 2,2" \
        -fill 'rgba(255,255,255,0.35)' -draw "rectangle 118,224 150,227" \
        -fill 'rgba(255,255,255,0.35)' -draw "rectangle 200,224 232,227" \
        -fill none -stroke 'rgba(60,64,70,0.9)' -strokewidth 2 \
        -draw "roundrectangle 70,168 300,296 6,6" "$d/plug-detail.png"

    # Neck between plug and body (dark rubber).
    gradient_shape $W $H '#34373c' '#101113' "roundrectangle 280,150 330,314 10,10" "$d/neck.png"

    # Body: anthracite shell, slightly lighter at the top.
    gradient_shape $W $H '#4a4e55' '#141518' "roundrectangle 300,96 1400,368 70,70" "$d/body.png"
    # Upper shell edge: a bright bevel that fades out towards the middle.
    "$convert" -size ${W}x${H} xc:none -fill none -stroke 'rgba(255,255,255,0.55)' -strokewidth 3 \
        -draw "roundrectangle 304,100 1396,364 66,66" \
        \( -size ${W}x${H} gradient:white-black -level 22%,55% -alpha copy \) \
        -compose DstIn -composite "$d/bevel.png"
    # Parting line of the two shell halves and a darker lower half.
    "$convert" -size ${W}x${H} xc:none \
        -fill 'rgba(0,0,0,0.28)' -draw "roundrectangle 300,300 1400,368 70,60" \
        -fill 'rgba(0,0,0,0.55)' -draw "rectangle 336,298 1364,300" \
        -fill 'rgba(255,255,255,0.10)' -draw "rectangle 336,301 1364,302" \
        \( -size ${W}x${H} xc:black -fill white -draw "roundrectangle 300,96 1400,368 70,70" -alpha copy \) \
        -compose DstIn -composite "$d/lower.png"

    # Recessed label plate with the product name.
    gradient_shape $W $H '#17181b' '#26282c' "roundrectangle 470,138 1150,262 18,18" "$d/plate.png"
    "$convert" -size ${W}x${H} xc:none -fill none \
        -stroke 'rgba(0,0,0,0.7)' -strokewidth 2 -draw "roundrectangle 470,138 1150,262 18,18" \
        -stroke 'rgba(255,255,255,0.14)' -strokewidth 1 -draw "line 488,263 1132,263" \
        "$d/plate-edge.png"
    # "TAR" in bold and "vok" in the book weight, centred on the plate.
    local w_tar w_vok x_tar
    w_tar=$("$convert" -font "$bold" -pointsize 92 label:TAR -format %w info:)
    w_vok=$("$convert" -font "$book" -pointsize 92 label:vok -format %w info:)
    x_tar=$((810 - (w_tar + w_vok) / 2))
    "$convert" -size ${W}x${H} xc:none -gravity NorthWest \
        -font "$bold" -pointsize 92 -fill '#f1f2f4' -annotate +${x_tar}+146 'TAR' \
        -font "$book" -pointsize 92 -fill '#f1f2f4' -annotate +$((x_tar + w_tar))+146 'vok' \
        "$d/name.png"
    "$convert" -size ${W}x${H} xc:none -fill "$accent" -draw "roundrectangle 548,242 1072,247 2,2" \
        "$d/stripe.png"
    # Small print under the plate.
    "$convert" -size ${W}x${H} xc:none -gravity NorthWest -font "$book" -pointsize 19 \
        -fill 'rgba(210,214,220,0.55)' -kerning 4 -annotate +474+276 'USB SERIAL BOOTLOADER UNIT' \
        -gravity NorthEast -annotate +$((W - 1150))+276 'QOR' "$d/print.png"

    # Status LED with its glow, and a lanyard hole at the right end.
    "$convert" -size ${W}x${H} xc:none \
        -fill 'rgba(226,35,44,0.45)' -draw "circle 1262,200 1262,226" -blur 0x9 "$d/glow.png"
    "$convert" -size ${W}x${H} xc:none \
        -fill '#0c0c0e' -draw "circle 1262,200 1262,213" \
        -fill "$accent" -draw "circle 1262,200 1262,209" \
        -fill 'rgba(255,220,220,0.9)' -draw "circle 1259,197 1259,200" \
        -fill '#0e0f11' -draw "circle 1334,232 1334,252" \
        -fill none -stroke 'rgba(255,255,255,0.18)' -strokewidth 2 -draw "arc 1314,212 1354,252 20,160" \
        "$d/led.png"
    # Grip ribs on the right part of the body.
    local ribs="" x
    for x in 1190 1206 1222; do
        ribs+="roundrectangle $x,270 $((x + 6)),330 3,3 "
    done
    "$convert" -size ${W}x${H} xc:none -fill 'rgba(0,0,0,0.45)' -draw "$ribs" "$d/ribs.png"

    "$convert" "$d/shadow.png" "$d/plug.png" -compose Over -composite \
        "$d/plug-detail.png" -composite "$d/neck.png" -composite "$d/body.png" -composite \
        "$d/lower.png" -composite "$d/bevel.png" -composite "$d/plate.png" -composite \
        "$d/plate-edge.png" -composite "$d/name.png" -composite "$d/stripe.png" -composite \
        "$d/print.png" -composite "$d/glow.png" -composite "$d/led.png" -composite \
        "$d/ribs.png" -composite "$d/all.png"
    save_png "$d/all.png" "$here/tarvok-image-front.png"
}

# ---------------------------------------------------------------------------
# Maker's logo: an emblem and the wordmark "QOR TECHNOLOGIES", one colour on
# transparent.
logo() {  # <colour> <output>
    local colour=$1 out=$2 d="$work/logo"
    mkdir -p "$d"
    # Drawn four times larger and scaled down for clean anti-aliased edges:
    # a diamond outline around a small solid diamond, "QOR" in bold and
    # "TECHNOLOGIES" in the book weight beside it.
    "$convert" -size 128x128 xc:none -fill none -stroke "$colour" -strokewidth 13 \
        -draw "polygon 64,10 118,64 64,118 10,64" \
        -stroke none -fill "$colour" -draw "polygon 64,42 86,64 64,86 42,64" "$d/mark.png"
    "$convert" -background none -font "$bold" -pointsize 146 -fill "$colour" -kerning 14 \
        label:QOR -trim +repage -resize x100 "$d/qor.png"
    "$convert" -background none -font "$book" -pointsize 146 -fill "$colour" -kerning 8 \
        label:TECHNOLOGIES -trim +repage -resize x100 "$d/tech.png"
    local w_qor
    w_qor=$("$convert" "$d/qor.png" -format %w info:)
    "$convert" -size 2000x128 xc:none "$d/mark.png" -geometry +0+0 -compose Over -composite \
        "$d/qor.png" -geometry +172+14 -composite \
        "$d/tech.png" -geometry +$((172 + w_qor + 50))+14 -composite \
        -trim +repage -resize 285x30 -gravity center -background none -extent 287x32 "$d/full.png"
    save_png "$d/full.png" "$out"
}

# ---------------------------------------------------------------------------
# App icon: a dark rounded square, the unit's outline with its plug, and a
# red badge with an upward arrow (a firmware update).
icon() {
    local S=1024 d="$work/icon"
    mkdir -p "$d"
    gradient_shape $S $S '#3b3f46' '#111215' "roundrectangle 40,40 984,984 210,210" "$d/bg.png"
    "$convert" -size ${S}x${S} xc:none -fill none -stroke 'rgba(255,255,255,0.22)' -strokewidth 8 \
        -draw "roundrectangle 46,46 978,978 204,204" \
        \( -size ${S}x${S} gradient:white-black -level 10%,60% -alpha copy \) \
        -compose DstIn -composite "$d/rim.png"
    # The unit: plug, neck, body and label stripe.
    "$convert" -size ${S}x${S} xc:none \
        -fill '#c9ced4' -draw "roundrectangle 150,420 300,560 10,10" \
        -fill '#2a2d31' -draw "rectangle 185,460 215,484 rectangle 240,460 270,484" \
        -fill '#e8eaed' -draw "roundrectangle 280,340 860,640 90,90" \
        -fill '#1d1f23' -draw "roundrectangle 360,420 780,520 24,24" \
        -fill "$accent" -draw "roundrectangle 380,560 620,580 8,8" \
        -fill "$accent" -draw "circle 800,580 800,598" "$d/unit.png"
    "$convert" -size ${S}x${S} xc:none -gravity NorthWest -font "$bold" -pointsize 84 \
        -fill '#f1f2f4' -annotate +392+418 'TAR' "$d/unit-text.png"
    # Update badge.
    "$convert" -size ${S}x${S} xc:none \
        -fill 'rgba(0,0,0,0.45)' -draw "circle 744,760 744,960" -blur 0x18 "$d/badge-shadow.png"
    "$convert" -size ${S}x${S} xc:none \
        -fill "$accent" -draw "circle 736,740 736,930" \
        -fill white -draw "polygon 736,610 846,730 776,730 776,850 696,850 696,730 626,730" \
        "$d/badge.png"
    "$convert" "$d/bg.png" "$d/rim.png" -compose Over -composite "$d/unit.png" -composite \
        "$d/unit-text.png" -composite "$d/badge-shadow.png" -composite "$d/badge.png" -composite \
        -filter Lanczos -resize 256x256 "$d/all.png"
    save_png "$d/all.png" "$here/tarvok-icon.png"
}

device_picture
logo black "$here/qor-logo-full-black.png"
logo white "$here/qor-logo-full-white.png"
icon
for f in tarvok-image-front qor-logo-full-black qor-logo-full-white tarvok-icon; do
    /usr/bin/identify -format '%f %wx%h %[channels] %[bit-depth]-bit\n' "$here/$f.png"
done
