#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a user would: both
# manual pages render without a warning, both programs give the project's
# version, and the installed zav runs the installed demo on the simulated part.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/zav bin/zav-sim share/man/man1/zav.1 share/man/man1/zav-sim.1 \
  share/doc/zav/README.md share/doc/zav/examples/demo.zav share/doc/zav/examples/hello.hex \
  share/doc/zav/examples/hello.cfg; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done

for page in zav zav-sim; do
  file="$prefix/share/man/man1/$page.1"
  warnings="$(groff -ww -man -z "$file" 2>&1)"
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  warnings="$(MANROFFOPT=-ww MANWIDTH=80 man -l "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warns on $page.1: $warnings"
  text="$(MANWIDTH=80 man -l "$file" 2>/dev/null)"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
  got="$("$prefix/bin/$page" --version)"
  [ "$got" = "$page $version" ] || fail "$page --version printed '$got'"
done

# Every command of the HELP listing has its own entry in zav(1).
page="$(MANWIDTH=200 man -l "$prefix/share/man/man1/zav.1" 2>/dev/null)"
listing="$(printf 'help\n' | "$prefix/bin/zav" || true)"
words="$(sed -n '/Available commands:/,/Use "HELP/p' <<<"$listing" | grep -v 'Available\|Use "HELP' |
  tr -s ' ' '\n' | grep -v '^$' | sed 's/zav> //')"
[ -n "$words" ] || fail "no HELP listing from the installed zav"
for word in $words modem out1; do
  upper="$(tr '[:lower:]' '[:upper:]' <<<"$word")"
  grep -qiE "^ {7}$upper( |$)" <<<"$page" || fail "zav.1 has no entry for $upper"
done

# The demo names its files from the folder above the examples.
cd "$prefix/share/doc/zav"
status=0
output="$(ZAV_COM1=sim "$prefix/bin/zav" examples/demo.zav </dev/null 2>&1)" || status=$?
[ "$status" -eq 1 ] || fail "the demo ended with status $status, not 1"
for expected in "QZ8301FP LOADER VER 2.2" "No Verification errors" "Verifying..."; do
  grep -qF "$expected" <<<"$output" || fail "the demo's output lacks '$expected'"
done
if grep -q "Unable to open file" <<<"$output"; then fail "the demo could not open a file"; fi
echo "installed and checked in $prefix"
