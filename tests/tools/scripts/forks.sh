#!/bin/sh
# Leaves a worker running and ends at once, as an encoder that forks might.
# With a second argument "stubborn" the worker ignores SIGTERM. The worker's
# process id goes to the file named.
if [ "$2" = stubborn ]; then
    (trap '' TERM; exec sleep 30) &
else
    sleep 30 &
fi
echo $! > "$1"
exit 0
