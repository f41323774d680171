#!/bin/sh
# A stand-in for today's MAME: "-listinfo" is unknown to it, "-showconfig"
# prints the rompath of rompath.txt beside it, "-listxml" the listing of
# listxml.xml. A game prints its arguments, then a frame rate when they hold
# the text of expect.txt, else an error. Calls are counted in "calls" when
# that file is there and can be written.
d=$(dirname "$0")
[ -w "$d/calls" ] && echo "$1" >> "$d/calls"
case "$1" in
-listinfo) echo "Error: unknown option: -listinfo" >&2; exit 6 ;;
-showconfig)
    printf '#\n# CORE SEARCH PATH OPTIONS\n#\nhomepath                  .\n'
    printf 'rompath                   %s\n' "$(cat "$d/rompath.txt")"
    printf 'hashpath                  hash\n'
    exit 0 ;;
-listxml) exec cat "$d/listxml.xml" ;;
-*) echo "Error: unknown option: $1" >&2; exit 1 ;;
esac
echo "$*"
case " $* " in
*" $(cat "$d/expect.txt" 2>/dev/null) "*) echo "Average speed: 100.00% (2 seconds)" ;;
*) echo "The option menu's values are missing"; exit 1 ;;
esac
