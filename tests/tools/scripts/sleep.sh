#!/bin/sh
# Runs until it is terminated. Its sleep is a child of its own, as a
# wrapper's program would be; its process id goes to the file named.
sleep 30 &
echo $! > "$1"
wait
