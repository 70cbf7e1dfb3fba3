#!/bin/bash
# Grabber stand-in for the run tests, called as
#   fakeGrab.sh DRIVE -t TRACK -o PREFIX [options...]
# It writes PREFIX followed by the track as %02d and ".wav" (a copy of
# $FAKE_SOURCE_WAV, or a few bytes) and logs its start and end with their
# times and its niceness to $QUENDRIL_RUN_LOG.
#   FAKE_GRAB_SLEEP       seconds to take
#   FAKE_GRAB_FAIL_TRACK  track that fails with FAKE_GRAB_FAIL_CODE (default 3)
#   FAKE_GRAB_PARTIAL     set: the output gets a first part before the sleep
#   FAKE_GRAB_MARK        set: the few bytes are followed by DRIVE and the track
log=${QUENDRIL_RUN_LOG:-/dev/null}
track=$3
prefix=$5
echo "grab start $(date +%s.%N) nice=$(nice) $track $*" >>"$log"
if [ -n "${FAKE_GRAB_PARTIAL:-}" ]; then
    printf 'RI' >"$(printf '%s%02d.wav' "$prefix" "$track")"
fi
sleep "${FAKE_GRAB_SLEEP:-0}"
if [ "${FAKE_GRAB_FAIL_TRACK:-}" = "$track" ]; then
    echo "grab fail $(date +%s.%N) $track" >>"$log"
    printf 'reading track %s\n\033[31mtrack %s: read error\033[0m\n \n' "$track" "$track"
    exit "${FAKE_GRAB_FAIL_CODE:-3}"
fi
out=$(printf '%s%02d.wav' "$prefix" "$track")
if [ -n "${FAKE_SOURCE_WAV:-}" ]; then
    cp "$FAKE_SOURCE_WAV" "$out"
elif [ -n "${FAKE_GRAB_MARK:-}" ]; then
    printf 'RIFF %s %s' "$1" "$track" >"$out"
else
    printf 'RIFF' >"$out"
fi
echo "grab end $(date +%s.%N) $track" >>"$log"
exit 0
