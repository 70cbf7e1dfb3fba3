#!/bin/bash
# Encoder stand-in for the run tests, called as
#   fakeEncode.sh INPUT -o OUTPUT [more options...]
# It copies INPUT to OUTPUT and logs its start and end with their times, its
# niceness and its arguments to $QUENDRIL_RUN_LOG.
#   FAKE_ENCODE_SLEEP       seconds to take
#   FAKE_ENCODE_FAIL_MATCH  an input containing this text fails with
#                           FAKE_ENCODE_FAIL_CODE (default 3)
#   FAKE_ENCODE_CRASH_MATCH an input containing this text dies of SIGSEGV
#   FAKE_ENCODE_FAIL_FAST   set: a failing input fails before its sleep
#   FAKE_ENCODE_PARTIAL     set: the output gets a first part before the sleep
#   FAKE_ENCODE_OWN_NAME    a directory: the encoder is given no output name
#                           (fakeEncode.sh INPUT [options...]) and writes
#                           INPUT's name with .mp3 for .wav there itself
log=${QUENDRIL_RUN_LOG:-/dev/null}
input=$1
output=$3
if [ -n "${FAKE_ENCODE_OWN_NAME:-}" ]; then
    name=${input##*/}
    output=$FAKE_ENCODE_OWN_NAME/${name%.*}.mp3
fi
echo "encode start $(date +%s.%N) nice=$(nice) $input|$output|$*" >>"$log"
fails() { [ -n "${FAKE_ENCODE_FAIL_MATCH:-}" ] && [[ $input == *"$FAKE_ENCODE_FAIL_MATCH"* ]]; }
if [ -n "${FAKE_ENCODE_FAIL_FAST:-}" ] && fails; then
    echo "encode fail $(date +%s.%N) $input" >>"$log"
    exit "${FAKE_ENCODE_FAIL_CODE:-3}"
fi
if [ -n "${FAKE_ENCODE_PARTIAL:-}" ]; then
    head -c 100 "$input" >"$output"
fi
sleep "${FAKE_ENCODE_SLEEP:-0}"
if [ -n "${FAKE_ENCODE_CRASH_MATCH:-}" ] && [[ $input == *"$FAKE_ENCODE_CRASH_MATCH"* ]]; then
    echo "encode crash $(date +%s.%N) $input" >>"$log"
    ulimit -c 0
    kill -SEGV $$
fi
if [ -n "${FAKE_ENCODE_FAIL_MATCH:-}" ] && [[ $input == *"$FAKE_ENCODE_FAIL_MATCH"* ]]; then
    echo "encode fail $(date +%s.%N) $input" >>"$log"
    echo "fake encoder: giving up on $input"
    exit "${FAKE_ENCODE_FAIL_CODE:-3}"
fi
cp "$input" "$output" || exit 1
echo "encode end $(date +%s.%N) $input" >>"$log"
exit 0
