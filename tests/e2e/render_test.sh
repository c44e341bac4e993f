# --render as a user meets it, with no display: a .y4m of the window's frames with the header
# an encoder reads, usage errors for what it cannot write, the failure report for a file it
# cannot read or a folder it cannot write to, and Ctrl-C or SIGTERM mid-render leaving
# nothing behind, with the status a shell expects (130, 143).
source "$(dirname "$0")/lib.sh"

printf '3\nDirected by\nSomeone\nThe End\n' | install_program
cd "$WORK/app"
unset DISPLAY WAYLAND_DISPLAY

for arguments in "--render out.avi" "--render frames.png" "--render out.y4m --fps 0" "--render out.y4m --fps 12/0" \
  "--render out.y4m --size 3x3" "--render out.y4m --size 1920" "--fps 25" "--render"; do
  status=0
  eval "./credits $arguments" >/dev/null 2>"$WORK/stderr" || status=$?
  [ "$status" = 2 ] || fail "credits $arguments gave status $status, not 2: $(cat "$WORK/stderr")"
  grep -q "Try 'credits --help'." "$WORK/stderr" || fail "credits $arguments gave no hint of the help: $(cat "$WORK/stderr")"
done
[ -z "$(ls "$WORK/app" | grep -v -e '^credits' -e '^about.txt$')" ] || fail "a usage error left files: $(ls "$WORK/app")"

# At the window's size and tick: a frame a tick, from the canvas below the window to the end.
./credits --render out.y4m --size 446x270 --fps 100 2>"$WORK/stderr" || fail "render: $(cat "$WORK/stderr")"
grep -q "1 pixel a frame" "$WORK/stderr" || fail "the speed used was not said: $(cat "$WORK/stderr")"
header="YUV4MPEG2 W446 H270 F100:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED"
[ "$(head -n 1 out.y4m)" = "$header" ] || fail "the header is $(head -n 1 out.y4m)"
frames=$(grep -o '[0-9]* frames' "$WORK/stderr" | grep -o '[0-9]*')
size=$(stat -c %s out.y4m)
[ "$size" = $((${#header} + 1 + frames * (6 + 446 * 270 * 3 / 2))) ] || fail "$size bytes for $frames frames"
[ "$frames" -gt 270 ] || fail "only $frames frames"
[ ! -e out.y4m.partial ] || fail "the partial file was left"
grep -q "the end message held 2.00 s" "$WORK/stderr" || fail "the hold was not said: $(cat "$WORK/stderr")"
# The ticks until the end message, a pixel each, and 2 s of it.
moves=$((frames - 200))

# Fitted to a length: exactly its frames; too short for the fastest pace, the shortest said.
./credits --render fitted.y4m --size 446x270 --fps 25 --duration 20 2>"$WORK/stderr" ||
  fail "render of 20 s: $(cat "$WORK/stderr")"
grep -q ": 500 frames (20.00 s of video)" "$WORK/stderr" || fail "20 s at 25 fps: $(cat "$WORK/stderr")"
status=0
./credits --render short.y4m --size 446x270 --duration 0.5 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] && grep -q "need at least [0-9.]* s" "$WORK/stderr" ||
  fail "a duration too short gave $status: $(cat "$WORK/stderr")"
[ ! -e short.y4m ] && [ ! -e short.y4m.partial ] || fail "a duration too short left a file"

# The encoded formats, as a player or an editor reads them back.
if command -v ffprobe >/dev/null && [ -f credits-video.so ]; then
  for out in out.mp4 out.webm out.mov; do
    ./credits --render "$out" --size 446x270 --fps 25 2>"$WORK/stderr" || fail "render $out: $(cat "$WORK/stderr")"
    probe=$(ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,r_frame_rate,color_space,nb_read_frames \
      -of csv=p=0 "$out")
    case $out in
      *.mp4) codec=h264 ;;
      *.webm) codec=vp9 ;;
      *.mov) codec=prores ;;
    esac
    # Four pixels a frame at 25 fps: a quarter of the frames of the window's ticks, and the
    # end message's 2 s.
    [ "$probe" = "$codec,446,270,bt709,25/1,$(((moves - 1) / 4 + 1 + 50))" ] || fail "$out probed as $probe"
  done
  # The H.264 is ffmpeg's own encoding of the program's .y4m with the same settings, frame for
  # frame: the program's 4:2:0 is the .y4m's, and so are its tags.
  if command -v ffmpeg >/dev/null; then
    ./credits --render same.y4m --size 446x270 --fps 25 2>"$WORK/stderr" || fail "same.y4m: $(cat "$WORK/stderr")"
    ffmpeg -v error -i same.y4m -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -color_primaries bt709 \
      -color_trc bt709 -colorspace bt709 -color_range tv ffmpeg.mp4
    decoded() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt yuv420p - | md5sum; }
    [ "$(decoded out.mp4)" = "$(decoded ffmpeg.mp4)" ] || fail "out.mp4 is not the .y4m's frames encoded"
    tags() { ffprobe -v error -show_entries stream=pix_fmt,color_range,color_space,color_transfer,color_primaries,chroma_location -of csv=p=0 "$1"; }
    [ "$(tags out.mp4)" = "$(tags ffmpeg.mp4)" ] || fail "out.mp4 is tagged $(tags out.mp4), ffmpeg's $(tags ffmpeg.mp4)"
  fi
  # With an alpha channel: VP9's, which the track says it has, and ProRes 4444's.
  ./credits --render clear.webm --size 446x270 --transparent 2>"$WORK/stderr" || fail "clear.webm: $(cat "$WORK/stderr")"
  [ "$(ffprobe -v error -show_entries stream_tags=alpha_mode -of csv=p=0 clear.webm)" = 1 ] || fail "no alpha in the WebM"
  ./credits --render clear.mov --size 446x270 --transparent 2>"$WORK/stderr" || fail "clear.mov: $(cat "$WORK/stderr")"
  probe=$(ffprobe -v error -show_entries stream=pix_fmt,profile -of csv=p=0 clear.mov)
  # The decoder gives ProRes 4444 as 12 bits, whatever the encoder was fed.
  case $probe in 4444,yuva444p1[02]le) ;; *) fail "clear.mov probed as $probe" ;; esac
else
  echo "SKIP: the encoded formats (no ffprobe, or no video module in this build)"
fi
# A transparent PNG is RGBA: its colour type, byte 25, is 6.
./credits --render "clear%d.png" --size 446x270 --fps 25 --transparent 2>"$WORK/stderr" ||
  fail "clear PNGs: $(cat "$WORK/stderr")"
[ "$(od -An -tu1 -j25 -N1 clear1.png | tr -d ' ')" = 6 ] || fail "the PNG is not RGBA"

status=0
./credits --render out2.y4m missing.txt 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] && grep -q "missing.txt" "$WORK/stderr" || fail "a missing file gave $status: $(cat "$WORK/stderr")"
[ ! -e out2.y4m ] && [ ! -e out2.y4m.partial ] || fail "a failed render left a file"
status=0
./credits --render "$WORK/no/such/folder/out.y4m" 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] && grep -q "cannot write the video" "$WORK/stderr" ||
  fail "an unwritable folder gave $status: $(cat "$WORK/stderr")"

# Raw frames to standard output, for a pipe: the same bytes as the file.
./credits --render - --size 446x270 --fps 100 2>"$WORK/stderr" >piped.y4m || fail "render to -: $(cat "$WORK/stderr")"
cmp -s piped.y4m out.y4m || fail "the frames piped differ from the file's"
# A reader of its standard error that goes away loses only what it is told.
status=0
./credits --render quiet.y4m --size 446x270 2>&1 | head -c 1 >/dev/null || true
[ -s quiet.y4m ] && [ ! -e quiet.y4m.partial ] || fail "a closed standard error stopped the render: $(ls quiet*)"
# An OUT name with a newline is quoted where the program names it, as --check quotes one.
./credits --render $'two\nlines.y4m' --size 446x270 2>"$WORK/stderr" || fail "a name with a newline: $(cat "$WORK/stderr")"
grep -q 'wrote "two\\x0alines.y4m"' "$WORK/stderr" || fail "the name was not quoted: $(cat "$WORK/stderr")"
rm -f two*
# OUT a folder: said at once, before any frame is made.
mkdir dir.y4m
status=0
./credits --render dir.y4m 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] && grep -q "it is a folder" "$WORK/stderr" && ! grep -q "pixels a frame" "$WORK/stderr" ||
  fail "a folder as OUT gave $status: $(cat "$WORK/stderr")"
# No video module beside the program: said as that, not as FFmpeg missing.
mkdir bare && cp credits about.txt bare/
status=0
bare/credits --render bare/x.mp4 2>"$WORK/stderr" || status=$?
[ "$status" = 1 ] && grep -q "video module is not there" "$WORK/stderr" && ! grep -q "apt install" "$WORK/stderr" ||
  fail "no video module gave $status: $(cat "$WORK/stderr")"

# Frames larger than the memory allowed: the failure report, status 1, nothing left. (Not
# under the sanitizers, whose shadow memory takes more than any such limit.)
if [ -z "${CREDITS_SANITIZED:-}" ]; then
  status=0
  (ulimit -v 900000 && exec ./credits --render big.y4m --size 8192x8192) 2>"$WORK/stderr" || status=$?
  [ "$status" = 1 ] && grep -q "out of memory" "$WORK/stderr" ||
    fail "frames beyond the memory allowed gave $status: $(cat "$WORK/stderr")"
  [ ! -e big.y4m ] && [ ! -e big.y4m.partial ] || fail "frames beyond the memory allowed left a file"
fi

# A disk that fills mid-render: the failure said, status 1, and nothing left, in every format.
if [ "$(id -u)" = 0 ] && mkdir -p "$WORK/full" && mount -t tmpfs -o size=64k tmpfs "$WORK/full" 2>/dev/null; then
  MOUNTED=$WORK/full
  { echo 300; for i in $(seq 300); do echo "Name number $i"; done; } >"$WORK/many.txt"
  outs="full.y4m full%d.png"
  [ -f credits-video.so ] && outs="$outs full.mp4 full.webm full.mov"
  for out in $outs; do
    status=0
    timeout 120 ./credits --render "$WORK/full/$out" "$WORK/many.txt" 2>"$WORK/stderr" || status=$?
    [ "$status" = 1 ] && grep -q "No space left on device" "$WORK/stderr" ||
      fail "a full disk gave $status for $out: $(tail -c 300 "$WORK/stderr")"
    [ -z "$(ls "$WORK/full")" ] || fail "a full disk left $(ls "$WORK/full" | head -3) for $out"
  done
  umount "$WORK/full"
  MOUNTED=
else
  echo "SKIP: a full disk (needs root to mount a small tmpfs)"
fi

# Stopped as soon as it has begun to write: long enough at 4K that it is still at work.
for signal in INT TERM HUP; do
  rm -f big*
  # As from a terminal: a script's background job starts with SIGINT ignored, which it keeps.
  (trap - INT && exec ./credits --render "big%04d.png" --size 3840x2160 --fps 100 2>"$WORK/stderr") &
  APP_PID=$!
  wait_until "the render's first frame" test -e big0001.png.partial
  kill -"$signal" "$APP_PID"
  status=0
  wait "$APP_PID" || status=$?
  APP_PID=
  expected=130
  [ "$signal" = TERM ] && expected=143
  [ "$signal" = HUP ] && expected=129
  [ "$status" = "$expected" ] || fail "SIG$signal gave status $status: $(cat "$WORK/stderr")"
  [ -z "$(ls | grep '^big')" ] || fail "SIG$signal left $(ls | grep '^big' | head -3)"
done
# Started with SIGINT ignored (a background job in a script), it keeps the ignore: Ctrl-C is
# not for it, and only the SIGTERM after it ends it.
rm -f big*
(trap '' INT && exec ./credits --render "big%04d.png" --size 3840x2160 --fps 100 2>"$WORK/stderr") &
APP_PID=$!
wait_until "the render's first frame" test -e big0001.png.partial
kill -INT "$APP_PID"
kill -TERM "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=
[ "$status" = 143 ] || fail "an ignored SIGINT then SIGTERM gave status $status: $(cat "$WORK/stderr")"
echo PASS
