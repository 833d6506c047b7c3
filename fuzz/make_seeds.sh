#!/usr/bin/env bash
# Writes the fuzzers' seed corpora into DIR/<target>/: short audio of every format the engine
# opens, made with the same command-line encoders as the test fixtures, and the texts the
# readers take. Small on purpose: the fuzzers grow them.
set -euo pipefail
dir=$1
mkdir -p "$dir"/{audio_fuzzer,marker_text_fuzzer,playlist_text_fuzzer,mix_file_fuzzer,ini_fuzzer}

audio=$dir/audio_fuzzer
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -q -n -r 44100 -c 2 -b 16 "$tmp/source.wav" synth 0.25 sine 440 sine 660
sox -q -n -r 22050 -c 1 -b 16 "$tmp/mono.wav" synth 0.2 sine 300
cp "$tmp/source.wav" "$audio/stereo16.wav"
sox -q "$tmp/source.wav" -b 8 "$audio/u8.wav"
sox -q "$tmp/source.wav" -b 24 "$audio/s24.wav"
sox -q "$tmp/source.wav" -e floating-point -b 32 "$audio/float.wav"
sox -q "$tmp/mono.wav" -r 48000 "$audio/mono48k.wav"
sox -q "$tmp/source.wav" "$audio/stereo.aiff"
sox -q "$tmp/mono.wav" -b 8 "$audio/mono8.aiff"
lame --quiet -b 64 "$tmp/source.wav" "$audio/cbr.mp3"
lame --quiet -V 9 --id3v2-only --tt Title --ta Artist "$tmp/mono.wav" "$audio/vbr-tagged.mp3"
twolame --quiet -b 64 "$tmp/source.wav" "$audio/layer2.mp2"
oggenc --quiet -q 0 -o "$audio/stereo.ogg" "$tmp/source.wav"
oggenc --quiet -q 0 -o "$audio/mono.ogg" "$tmp/mono.wav"
# No encoder here writes layer I: the fuzzer reaches it from a layer II header.

printf '%s' "01:23.4499" >"$dir/marker_text_fuzzer/marker"
printf '%s' "01.23.4499" >"$dir/marker_text_fuzzer/dots"
printf '%s' "-00:00.5799" >"$dir/marker_text_fuzzer/negative"
printf '%s' "10.0\n10.5\n11.0\n11.5" >"$dir/marker_text_fuzzer/escaped-beats"
printf '10.0\r\n10.5\r\n11.0\n' >"$dir/marker_text_fuzzer/beats"
printf '%s' "240.5S" >"$dir/marker_text_fuzzer/time"

printf '1R,2,3|300,200S,100\n00:10.0000\n00:20.0000\n00:10.0000\n00:12.5000\n2\n' \
  >"$dir/playlist_text_fuzzer/markers"
printf '2R,1R,3| 1.5, 2.0 ,x' >"$dir/playlist_text_fuzzer/marks"
printf '\xef\xbb\xbf1R,2,3|300,200,100\r\n' >"$dir/mix_file_fuzzer/bom"
printf '3R,1|0,0\n2R,1|5,5\n' >"$dir/mix_file_fuzzer/two-lines"

printf '\xef\xbb\xbf; Tunewright\r\n[Session]\r\nIDs=1R,2|300,200\r\nPlaylist position=1\r\n' \
  >"$dir/ini_fuzzer/session"
printf '[Random playlist]\nMinimum number of songs = 2\nMaximum number of songs=Infinite\n' \
  >"$dir/ini_fuzzer/generator"
printf '[random playlist]\rmaximum playback time=3 hours\r[Filters]\rGenres=house,techno\r' \
  >"$dir/ini_fuzzer/cr-lines"
