#!/bin/sh
# A line, a progress meter redrawn with carriage returns, a last line, then
# it keeps running.
printf 'first line\n'
printf 'progress 10%%\r'
sleep 0.1
printf 'progress 20%%\r\n'
printf 'last\n'
sleep 30
