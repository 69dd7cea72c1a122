#!/usr/bin/env bash
# Every command and option that `tabel --help` names is in the manual page, which man renders
# without a warning; the completion offers the commands, each command's options and its values.
set -uo pipefail
tabel=$1 packaging=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help=$("$tabel" --help) || fail "tabel --help ended with $?"
page=$(sed 's/\\-/-/g' "$packaging/tabel.1")
for word in $(grep -oE -- '(^  tabel [a-z]+|--[a-z-]+)' <<<"$help" | sed 's/^  tabel //' | sort -u); do
    grep -qE -- "(^|[^a-z-])$word([^a-z-]|$)" <<<"$page" || fail "the manual page does not name $word"
done
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$packaging/tabel.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"

# The completion as bash runs it for `tabel <words> <tab>`.
completion=/usr/share/bash-completion/bash_completion
[ -r "$completion" ] || { echo "FAIL: bash-completion is not installed"; exit 1; }
complete_line() {
    bash -c '
        source "$1"; source "$2"; shift 2
        COMP_WORDS=(tabel "$@"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
        COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
        _tabel tabel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$packaging/tabel.bash-completion" "$@"
}
expect() {
    local want=$1; shift
    local got; got=$(complete_line "$@")
    [ "$got" = "$want " ] || fail "tabel $* <tab>: '$got' instead of '$want '"
}
expect "check close" c
expect "--format --help --login --month --quiet --repair --user" check ""
expect "--month" --user buh check --mo
expect "average general household piecework shifts" export timesheet --kind ""
expect "all blanks finished" report workers --kind ""
expect "csv json text" --quiet check --format ""
expect "csv json xlsx" history --format ""
expect "workers workers-detailed" report wo
expect "current" check --month cur
expect "$(date +%Y-%m)" check --month "$(date +%Y-%m)"
expect "--force --help --kind --login --month --quiet --user -o" export timesheet ""

[ "$failures" -eq 0 ] && echo "manual page and completion: all checks passed"
[ "$failures" -eq 0 ]
