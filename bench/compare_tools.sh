#!/usr/bin/env bash
# Times lexitally-cli against the standard tools on the same 100 MB English-like text with
# CR LF line breaks, in one run, and prints the ratios next to their goals.
#
# Usage: bench/compare_tools.sh [LEXITALLY_CLI [DATA_FOLDER]]
#   LEXITALLY_CLI  the binary; by default the newest build*/lexitally-cli of this checkout
#   DATA_FOLDER    where the text is generated once and kept, and where outputs go
#                  (default: ${TMPDIR:-/tmp}/lexitally-bench)
# Environment: REPS (repetitions per command, the best one counts; default 7),
#              SIZE (bytes of text; default 100000000).
#
# Every standard tool runs with LC_ALL=C, its fastest setting, so no goal is met by a slow
# locale. Outputs go to /dev/null only where the tool cannot stop early because of it (grep
# with -o piped into wc -l reads all; sed and convert write a real file).
#
# Exit status: 0 when the results agree and every goal is met, 1 when a result disagrees with
# the second opinion, 3 when the results agree but a goal is missed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")

cli=${1:-}
if [[ -z $cli ]]; then
  cli=$(ls -t "$root"/build*/lexitally-cli 2>/dev/null | head -n 1 || true)
  [[ -n $cli ]] || { echo "no build*/lexitally-cli found; pass the binary's path" >&2; exit 2; }
fi
[[ -x $cli ]] || { echo "$cli: not an executable" >&2; exit 2; }

data=${2:-${TMPDIR:-/tmp}/lexitally-bench}
reps=${REPS:-7}
size=${SIZE:-100000000}
mkdir -p "$data"
text="$data/english-$size-crlf.txt"
ours_out="$data/convert-lexitally.txt"
sed_out="$data/convert-sed.txt"

if [[ ! -s $text ]]; then
  echo "generating $text ..."
  python3 "$here/gen_text.py" "$size" "$text.part"
  mv "$text.part" "$text"
fi

# The page cache holds the file from here on: every tool reads it from memory.
cat "$text" >/dev/null
cat "$text" >/dev/null

# best_of KEY LABEL COMMAND...: runs the command REPS times in this shell (no extra process in
# the measurement) and stores the best wall time in seconds in best[KEY].
declare -A best
best_of() {
  local key=$1 label=$2 t0 t1 elapsed min="" i
  shift 2
  for ((i = 0; i < reps; i++)); do
    t0=$EPOCHREALTIME
    "$@" || { echo "failed: $label" >&2; exit 1; }
    t1=$EPOCHREALTIME
    elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
    if [[ -z $min ]] || awk -v e="$elapsed" -v m="$min" 'BEGIN { exit !(e < m) }'; then
      min=$elapsed
    fi
  done
  best[$key]=$min
  printf '  %-44s %8.1f ms\n' "$label" "$(awk -v s="$min" 'BEGIN { print s * 1000 }')"
}

ours_count() { "$cli" count "$text" >/dev/null; }
ours_word() { "$cli" count --word the "$text" >/dev/null; }
ours_convert() { "$cli" convert --from ', ' --to ',' "$text" >"$ours_out"; }
wc_words() { LC_ALL=C wc -w "$text" >/dev/null; }
cat_null() { cat "$text" >/dev/null; }
grep_count() { LC_ALL=C grep -o the "$text" | LC_ALL=C wc -l >/dev/null; }
sed_convert() { LC_ALL=C sed 's/, /,/g' "$text" >"$sed_out"; }

echo "lexitally-cli: $cli"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores (wall times suffer from other work)"
echo "text: $text ($(stat -c %s "$text") bytes), best of $reps"
best_of count "lexitally-cli count" ours_count
best_of wc "LC_ALL=C wc -w" wc_words
best_of cat "cat > /dev/null" cat_null
best_of word "lexitally-cli count --word the" ours_word
best_of grep "grep -o the | wc -l" grep_count
best_of convert "lexitally-cli convert --from ', ' --to ','" ours_convert
best_of sed "sed 's/, /,/g' > OUT" sed_convert

# --- Second opinions ------------------------------------------------------------------------
status=0
agree() { # agree WHAT OURS THEIRS
  if [[ $2 == "$3" ]]; then
    printf '  %-44s agree (%s)\n' "$1" "$2"
  else
    printf '  %-44s DISAGREE: lexitally-cli %s, second opinion %s\n' "$1" "$2" "$3"
    status=1
  fi
}
echo "second opinions:"
read -r chars words _ < <("$cli" count "$text")
# Characters: every byte but CR and LF. Words: runs between separators (the text holds no
# apostrophe or hyphen standing alone, the only other rule).
agree "characters" "$chars" "$(LC_ALL=C tr -d '\r\n' <"$text" | wc -c)"
agree "words" "$words" \
  "$(LC_ALL=C tr -s '\r\n !"#()*+,./:;=?[\\]_{|}~\247\260' '\n' <"$text" | LC_ALL=C grep -c .)"
# "the" never follows itself without a gap here, so the skipping scan finds what grep finds.
read -r the_mc _ < <("$cli" count --word the --match-case "$text")
agree "--word the --match-case vs grep -o the" "$the_mc" \
  "$(LC_ALL=C grep -o the "$text" | wc -l)"
read -r the_ic _ < <("$cli" count --word the "$text")
agree "--word the vs grep -o -i the" "$the_ic" "$(LC_ALL=C grep -o -i the "$text" | wc -l)"
if cmp -s "$ours_out" "$sed_out"; then
  printf '  %-44s agree (identical files)\n' "convert vs sed"
else
  printf '  %-44s DISAGREE: outputs differ\n' "convert vs sed"
  status=1
fi

# --- Ratios ---------------------------------------------------------------------------------
missed=0
goal() { # goal TEXT VALUE OP LIMIT
  local verdict
  if awk -v v="$2" -v l="$4" -v op="$3" 'BEGIN { exit !(op == ">=" ? v >= l : v <= l) }'; then
    verdict=met
  else
    verdict=MISSED
    missed=1
  fi
  printf '  %-44s %7.2f  (goal %s %s: %s)\n' "$1" "$2" "$3" "$4" "$verdict"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
echo "ratios:"
goal "wc -w time / count time" "$(ratio "${best[wc]}" "${best[count]}")" ">=" 20
goal "count time / cat time" "$(ratio "${best[count]}" "${best[cat]}")" "<=" 2
goal "grep -o | wc -l time / count --word time" "$(ratio "${best[grep]}" "${best[word]}")" ">=" 5
goal "sed time / convert time" "$(ratio "${best[sed]}" "${best[convert]}")" ">=" 4

rm -f "$ours_out" "$sed_out"
if ((status != 0)); then exit 1; fi
if ((missed != 0)); then exit 3; fi
exit 0
