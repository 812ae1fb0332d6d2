#!/usr/bin/env bash
# Checks that a manual page or a shell completion says what the program's --help says, so that the
# two cannot drift apart as options and commands are added:
#   help_check.sh PROGRAM man FILE          a roff manual page
#   help_check.sh PROGRAM completion FILE   a bash completion script
# The options (--name, and one-letter -x) are parsed out of `PROGRAM --help`, and out of
# `PROGRAM VERB --help` for each verb the help lists (`  PROGRAM VERB ...` lines) that answers
# it with status 0. Every one must appear in FILE, and so must each verb and, for a manual page,
# each entry of a help section headed "... commands:" (such as the device's script commands).
# FILE may say more than --help (a page can describe an option before a build that has it), so
# only what it lacks is a fault. Prints every one and exits 1 when there is one.
set -euo pipefail

if [ $# -ne 3 ] || { [ "$2" != man ] && [ "$2" != completion ]; }; then
  echo "usage: help_check.sh PROGRAM man|completion FILE" >&2
  exit 2
fi
program=$1 kind=$2 file=$3
name=$(basename "$program")
case "$program" in
  */*) program=$(realpath -- "$program") ;;
  *) program=$(command -v -- "$program") || { echo "help_check: no $name to run" >&2; exit 2; } ;;
esac
[ -r "$file" ] || { echo "help_check: cannot read $file" >&2; exit 2; }

# The program runs in an empty folder of its own, so that a verb that takes --help for a file
# name finds nothing and changes nothing.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

help=$(cd "$scratch" && "$program" --help </dev/null) || {
  echo "help_check: $name --help failed" >&2
  exit 1
}

# The verbs: lines such as "  talvo-menu show FILE   print the menu".
verbs=$(sed -nE "s/^[[:space:]]+$name ([a-z][a-z0-9-]*)([[:space:]].*)?$/\\1/p" <<<"$help" | sort -u)
for verb in $verbs; do
  if verb_help=$(cd "$scratch" && timeout 10 "$program" "$verb" --help </dev/null 2>/dev/null); then
    help+=$'\n'"$verb_help"
  fi
done

# Each finds nothing in some texts, which is no failure.
long_options() {
  { grep -oE -- '(^|[^A-Za-z0-9_-])--[a-z0-9][a-z0-9-]*' || true; } | sed -E 's/^[^-]*//; s/-+$//' | sort -u
}
short_options() {
  { grep -oE -- '(^|[][ ,|(])-[A-Za-z0-9]([][ ,|)=]|$)' || true; } |
    { grep -oE -- '-[A-Za-z0-9]' || true; } | sort -u
}

# The script commands and the like: the first word of each entry (two blanks in) of a section
# whose heading ends in "commands...:", and of each alternative after a " | " on its line.
section_commands() {
  awk '
    /^[^ ].*[Cc]ommands.*:[[:space:]]*$/ { inside = 1; next }
    /^[^ ]/ { inside = 0 }
    inside && /^  [a-z]/ {
      n = split(substr($0, 3), parts, / \| /)
      for (i = 1; i <= n; ++i) {
        split(parts[i], words, " ")
        if (words[1] ~ /^[a-z][a-z0-9-]*$/) print words[1]
      }
    }' | sort -u
}

# What FILE says, as plain text: a manual page without its comments and font and character
# escapes (so "\fB\-\-device\fR" reads "--device"), with each request's name taken off its line;
# a completion script without its comment lines.
text_of_file() {
  if [ "$kind" = man ]; then
    sed -E '/^\.\\"/d' "$file" |
      sed -E 's/\\f(\[[^]]*\]|\(..|.)//g; s/\\-/-/g; s/\\&//g; s/\\\(aq/'"'"'/g;
              s/\\\(dq/"/g; s/\\e/\\/g; s/\\ / /g; s/^\.[A-Za-z]+[[:space:]]*//'
  else
    grep -vE '^[[:space:]]*#' "$file" || true
  fi
}
text=$(text_of_file)

problems=0
missing() {
  echo "help_check: $file lacks $1, which $name --help prints" >&2
  problems=$((problems + 1))
}
has_word() {
  grep -qE -- "(^|[^A-Za-z0-9_-])$1([^A-Za-z0-9_-]|\$)" <<<"$text"
}

options=$( { long_options <<<"$help"; short_options <<<"$help"; } | sort -u)
if [ -z "$options" ]; then
  echo "help_check: found no option in $name --help" >&2
  exit 1
fi
for option in $options; do
  has_word "$option" || missing "the option $option"
done
for verb in $verbs; do
  has_word "$verb" || missing "the command $verb"
done
if [ "$kind" = man ]; then
  for command in $(section_commands <<<"$help"); do
    has_word "$command" || missing "the command $command"
  done
fi
if [ $problems -gt 0 ]; then
  exit 1
fi
echo "help_check: $file has the $(wc -l <<<"$options") options of $name --help"
