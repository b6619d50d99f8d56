#!/bin/sh
# Runs a test program in an X server: the one named by QUORVAN_TEST_DISPLAY, else a fresh Xvfb
# (xvfb-run) with a 96 dpi screen. The user's own display is never used: the tests move the
# pointer and type.
if [ -n "$QUORVAN_TEST_DISPLAY" ]; then
    DISPLAY="$QUORVAN_TEST_DISPLAY" exec "$@"
fi
case " $* " in
    *" --gtest_list_tests "*) exec "$@" ;;  # listing needs no display
esac
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "with_test_display.sh: xvfb-run is missing (Debian packages xvfb and xauth)" >&2
    exit 1
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" "$@"
