#!/usr/bin/env bash
# The folders' include graph: one line per arrow "from -> to  N", N the number
# of #include lines that make it, marked UP when it points from a lower folder
# to a higher one; then the number of upward arrows. The layers are the order
# of R08_DIRS in the top CMakeLists.txt (lowest first); tests/ and bench/ sit
# above all and are left out. Reads the sources of a commit (default HEAD),
# so two commits compare:
#   scripts/include-graph.sh main        scripts/include-graph.sh issue-25
# --dot prints the graph for Graphviz instead (upward arrows in red).
set -euo pipefail
cd "$(dirname "$0")/.."
format=text
if [ "${1:-}" = --dot ]; then format=dot; shift; fi
rev="${1:-HEAD}"

# Layer order, lowest first, from the working tree's build.
layers=$(sed -n '/^set(R08_DIRS/,/)/p' CMakeLists.txt | tr -d '()' | tr -s ' \n' '\n' |
         grep -v -e '^set$' -e '^R08_DIRS$' -e '^$')

{
  echo "$layers" | sed 's/^/L /'
  git ls-tree -r --name-only "$rev" | sed 's/^/F /'
  git grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$rev" -- '*.cpp' '*.h' |
    sed -E 's/^[^:]+:([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/I \1 \2/'
} | awk -v format="$format" '
  function folder(path,   best, l) {
    best = ""
    for (l in rank) if (index(path, l "/") == 1 && length(l) > length(best)) best = l
    return best
  }
  function dirname(p) { if (sub(/\/[^\/]*$/, "", p)) return p; return "" }
  $1 == "L" { rank[$2] = ++n; next }
  $1 == "F" { exists[$2] = 1; base = $2; sub(/.*\//, "", base); owners[base] = owners[base] " " $2; next }
  $1 == "I" {
    from = $2; inc = $3; target = ""
    if (exists[inc]) target = inc
    else if (exists[dirname(from) "/" inc]) target = dirname(from) "/" inc
    else if (inc !~ /\//) {
      # A bare name found through an include path: the one file of that name.
      split(owners[inc], hits, " ")
      if (length(hits) == 1) target = hits[1]
    }
    if (target == "") next
    a = folder(from); b = folder(target)
    if (a == "" || b == "" || a == b) next
    count[a SUBSEP b]++
  }
  END {
    if (format == "dot") print "digraph includes {\n  rankdir=BT;"
    for (k in count) {
      split(k, ab, SUBSEP); up = rank[ab[2]] > rank[ab[1]]
      if (up) ups++
      if (format == "dot")
        printf "  \"%s\" -> \"%s\" [label=%d%s];\n", ab[1], ab[2], count[k], up ? ", color=red" : ""
      else
        printf "%-28s -> %-28s %4d%s\n", ab[1], ab[2], count[k], up ? "  UP" : "" | "sort"
    }
    close("sort")
    if (format == "dot") print "}"
    else printf "upward arrows: %d of %d\n", ups, length(count)
  }'
