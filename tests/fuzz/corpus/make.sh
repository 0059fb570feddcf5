#!/bin/bash
# Makes the fuzzers' seed corpus: tiny files of each kind the loaders meet (JPEG coding modes,
# colour spaces and samplings; MP3 rates, channel modes, tags, and MPEG layer II). Run once by
# hand; the results are committed. Needs ImageMagick, sox, lame and ffmpeg.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
j="$here/jpeg"
m="$here/mp3"
rm -f "$j"/* "$m"/*

picture="-size 24x16 gradient:rgb(200,40,90)-rgb(20,180,250)"
convert $picture -sampling-factor 2x2 "$j/baseline_420.jpg"
convert $picture -sampling-factor 2x1 -define jpeg:optimize-coding=true "$j/optimised_422.jpg"
convert $picture -sampling-factor 1x1 -interlace JPEG "$j/progressive_444.jpg"
convert $picture -define jpeg:restart-interval=1 "$j/restarts.jpg"
convert $picture -colorspace Gray "$j/grey.jpg"
convert $picture -colorspace CMYK "$j/cmyk.jpg"
convert $picture -colorspace CMYK -interlace JPEG "$j/cmyk_progressive.jpg"
convert -size 1x1 xc:white "$j/one_pixel.jpg"

sox -n -r 44100 -c 2 -b 16 "$work/s44.wav" synth 0.1 sine 440 sine 660
sox -n -r 22050 -c 1 -b 16 "$work/m22.wav" synth 0.1 sine 440
sox -n -r 8000 -c 1 -b 16 "$work/m8.wav" synth 0.1 sine 440
lame --quiet -b 128 "$work/s44.wav" "$m/cbr44_stereo.mp3"
lame --quiet -V 6 "$work/m22.wav" "$m/vbr22_mono.mp3"
lame --quiet -b 8 "$work/m8.wav" "$m/mpeg25_8k.mp3"
lame --quiet -t -m j -b 96 "$work/s44.wav" "$m/joint_untagged.mp3"
lame --quiet -b 64 --id3v2-only --tt "Seed" "$work/m22.wav" "$m/id3v2.mp3"
ffmpeg -loglevel error -i "$work/s44.wav" -c:a mp2 -b:a 128k "$m/layer2.mp2"
