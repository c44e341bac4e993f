# The table of bad credits files, shared by the end-to-end test and the start-up benchmark.
# Sourced; needs $file, the about.txt to write.

# name, outcome (scroll, or fail), and what to find: for scroll "lines" when credits lines
# must come into view; for fail the cause that the report must give.
BAD_FILES=(
  "missing|fail|cannot open the file for reading: No such file or directory"
  "folder|fail|cannot open the file for reading: it is a folder"
  "fifo|fail|cannot read the file: it is a FIFO (a named pipe), not a file"
  "link-to-dev-zero|fail|cannot read the file: it is a link to a character device (/dev/zero), not a file"
  "empty|fail|the credits file is empty"
  "count-only|scroll|"
  "garbage|scroll|lines"
  "nul-bytes|scroll|lines"
  "10MB-line|scroll|lines"
  "100000-lines|scroll|lines"
  "100000-lines-count-0|scroll|lines"
  "invalid-utf8|scroll|lines"
  "byte-order-mark|scroll|lines"
  "utf16|scroll|lines"
  "count-1e9|fail|the count line gives 1000000000 credits lines, so the canvas would be 19000000200 pixels high, more than the 2147483647 it can take"
  "count-minus-1e9|fail|pixels high, and a height cannot be below zero"
  "count-1e400|fail|of no finite height"
  "count-largest|scroll|lines"
  "count-NaN|scroll|lines"
)

# make_case NAME: writes about.txt for case NAME.
make_case() {
  rm -rf "$file"
  case $1 in
    missing) ;;
    folder) mkdir "$file" ;;
    fifo) mkfifo "$file" ;;
    link-to-dev-zero) ln -s /dev/zero "$file" ;;
    empty) : >"$file" ;;
    count-only) printf '5\r\n' >"$file" ;;
    garbage) perl -e 'srand(42); print map { chr(int(rand(256))) } 1..4096' >"$file" ;;
    nul-bytes) printf '2\nAda\0Marsh\n\0Ben\0\n' >"$file" ;;
    10MB-line) perl -e 'print "1\n", "W" x 10_000_000, "\n"' >"$file" ;;
    100000-lines) perl -e 'print "100000\n"; print "Line $_\n" for 1..100000' >"$file" ;;
    100000-lines-count-0) perl -e 'print "0\n"; print "Line $_\n" for 1..100000' >"$file" ;;
    invalid-utf8) printf '2\ncaf\xe9 cr\xe8me\n\xff\xfe\xfd\xc3\n' >"$file" ;;
    byte-order-mark) printf '\xef\xbb\xbf3\nAda\nBen\nCy\n' >"$file" ;;
    utf16) printf '\xff\xfe2\x00\r\x00\n\x00A\x00d\x00a\x00\r\x00\n\x00' >"$file" ;;
    count-1e9) printf '1e9\nAda\n' >"$file" ;;
    count-minus-1e9) printf -- '-1e9\nAda\n' >"$file" ;;
    count-1e400) printf '1e400\nAda\n' >"$file" ;;
    # The most lines of the pinned face's 19 pixels under the canvas's limit: 2147483636
    # pixels, which single precision would round past it.
    count-largest) printf '113025444\nAda\n' >"$file" ;;
    count-NaN) printf 'NaN\nAda\n' >"$file" ;;
    *) echo "no such case: $1" >&2; return 1 ;;
  esac
}
