#!/bin/sh
# Ends with the exit code given, after an optional pause: exit.sh CODE [SECONDS]
[ -n "$2" ] && sleep "$2"
exit "$1"
