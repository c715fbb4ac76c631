#!/bin/sh
# Builds the update file reader's fuzz target with the fuzz preset and runs it
# for a bounded time from a generated seed corpus.
#
#   tarvok-communication/fuzz/run.sh [SECONDS]     (default 30)
#
# FUZZ_BUILD_DIR chooses the build folder (default build/fuzz in the
# repository). Exits non-zero when the fuzzer finds a crash, a leak or a
# misreport; the crashing input is left in the build folder.
set -eu

seconds="${1:-30}"
case "$seconds" in
    ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$repo/build/fuzz}"
jobs="${FUZZ_BUILD_JOBS:-4}"

cmake --preset fuzz -S "$repo" -B "$build" >/dev/null
cmake --build "$build" --target fuzz_read_frames -j "$jobs"

corpus="$(mktemp -d "${TMPDIR:-/tmp}/tarvok-fuzz-corpus.XXXXXX")"
trap 'rm -rf "$corpus"' EXIT INT TERM

# Seeds: mode byte and failure offset, then the file text.
seed() { printf "$2" > "$corpus/$1"; }
seed empty          '\017\000\000'
seed frames         '\017\000\0000002aBcD0000\r\n'
seed two_empty      '\017\000\00000000000'
seed line_feed      '\017\000\0000001AB\n0001CD'
seed size_hex       '\017\000\00000g1'
seed data_hex       '\017\000\0000002ABZZ'
seed incomplete     '\017\000\0000003zz'
seed bom            '\017\000\000\357\273\2770000'
seed short_reads    '\000\000\0000004DEADbeef0001FF'
seed interrupted    '\021\000\0000002abcd0000'
seed fail_in_data   '\057\006\0000001AB0004ABCD'
seed fail_in_size   '\057\002\0000001AB'
# One big record of 4096 bytes.
{ printf '\017\000\0001000'; head -c 8192 /dev/zero | tr '\0' 'a'; } > "$corpus/big"
# A record of 32769 bytes, more than the reader's read-ahead buffer of 64 KiB
# holds, between two small ones, so that the buffer grows: read in large
# blocks (characters of the record are waiting when it grows), two bytes at a
# time (none are), and with the read after the growth failing (at 65280).
larger_than_buffer() { printf '0001AB8001'; head -c 65538 /dev/zero | tr '\0' 'c'; printf '0000'; }
{ printf '\017\000\000'; larger_than_buffer; } > "$corpus/larger_than_buffer"
{ printf '\001\000\000'; larger_than_buffer; } > "$corpus/larger_than_buffer_in_pairs"
{ printf '\057\000\377'; larger_than_buffer; } > "$corpus/larger_than_buffer_failing"

cd "$build"
status=0
# Inputs up to the mode bytes, the largest record and room behind it.
max_len=$((3 + 4 + 2 * 65535 + 4096))
./tarvok-communication/fuzz/fuzz_read_frames -max_total_time="$seconds" -max_len="$max_len" \
    -print_final_stats=1 "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
    echo "fuzz_read_frames failed with status $status; crash inputs are in $build" >&2
fi
exit "$status"
