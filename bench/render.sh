#!/usr/bin/env bash
# --render beside its floor, Release build: the sample to 1920x1080 at 50 fps as H.264, against
# ffmpeg itself encoding the program's own .y4m of the same frames with the same x264
# settings (CRF 18, preset medium, BT.709 tags), alternately RUNS times each (default 3), and
# the medians of the runs after the first;
# then frames made a second with no encoder (.y4m to /dev/null) at 446x270 and 1920x1080,
# and the peak memory of a 4K render.
#
# usage: bash bench/render.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/bench.sh
bench_setup credits credits_video
runs=${1:-3}
command -v ffmpeg >/dev/null || { echo "needs ffmpeg (apt install ffmpeg)" >&2; exit 1; }
program=build-bench/credits
$program --render "$work/sample.y4m" 2>/dev/null
seconds() { /usr/bin/time -f %e -o "$work/time" "$@" >/dev/null 2>&1; cat "$work/time"; }
echo "== the sample, 1920x1080, 50 fps, H.264: the program against ffmpeg encoding the same frames"
printf '%-6s %12s %12s %8s\n' run program ffmpeg ratio
for ((run = 1; run <= runs; run++)); do
  ours=$(seconds $program --render "$work/ours.mp4")
  theirs=$(seconds ffmpeg -v error -y -i "$work/sample.y4m" -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p \
    -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv -movflags +faststart "$work/theirs.mp4")
  awk -v r="$run" -v a="$ours" -v b="$theirs" 'BEGIN {printf "%-6s %10.2f s %10.2f s %8.2f\n", r, a, b, a / b}'
  ((run > 1)) && echo "$ours $theirs" >>"$work/times"
done
# The first run loads FFmpeg's libraries cold; the medians are of the runs after it.
if ((runs > 1)); then
  median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
  ours=$(cut -d' ' -f1 "$work/times" | median)
  theirs=$(cut -d' ' -f2 "$work/times" | median)
  awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%-6s %10.3f s %10.3f s %8.3f\n", "median", a, b, a / b}'
fi
echo "== frames a second with no encoder (.y4m to /dev/null)"
for size in 446x270 1920x1080; do
  ln -sf /dev/null "$work/null-$size.y4m.partial"
  start=$(date +%s.%N)
  frames=$($program --render "$work/null-$size.y4m" --size "$size" 2>&1 | sed -n 's/.*: \([0-9]*\) frames.*/\1/p')
  end=$(date +%s.%N)
  awk -v s="$size" -v f="$frames" -v a="$start" -v b="$end" 'BEGIN {printf "%-10s %6d frames in %6.2f s: %7.1f a second\n", s, f, b - a, f / (b - a)}'
done
/usr/bin/time -f '%M' -o "$work/peak" $program --render "$work/4k.mp4" --size 3840x2160 >/dev/null 2>&1
echo "== 3840x2160 H.264: peak resident memory $(( $(cat "$work/peak") / 1024 )) MB"
