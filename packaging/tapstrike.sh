#!/bin/sh
# Starts the installed game by its full path, which it uses to find its content beside it.
exec "$(dirname "$(readlink -f "$0")")/../lib/tapstrike/tapstrike" "$@"
