#!/bin/sh
# Fails when the simulation's library calls a function or reads a variable that only the view's library defines,
# even through a declaration outside the view's headers. Usage: simsymbols.sh NM SIMULATION_LIBRARY VIEW_LIBRARY [WHO]
# (game control's library is checked the same way, WHO naming it in the last line).
export LC_ALL=C
nm=$1 sim=$2 view=$3 who=${4:-the simulation}
needed=$(mktemp) offered=$(mktemp)
trap 'rm -f "$needed" "$offered"' EXIT
"$nm" -u "$sim" | awk '$1 == "U" { print $2 }' | sort -u > "$needed" || exit 2
"$nm" --defined-only "$view" | awk 'NF == 3 && $2 ~ /[TDBRVW]/ { print $3 }' | sort -u > "$offered" || exit 2
[ -s "$needed" ] && [ -s "$offered" ] || { echo "no symbols read from $sim or $view"; exit 2; }
found=$(comm -12 "$needed" "$offered")
count=$(printf '%s' "$found" | grep -c .)
if command -v c++filt > /dev/null; then printf '%s\n' "$found" | c++filt; else printf '%s\n' "$found"; fi | head -50
echo "$count symbols of $(basename "$view") used by $who"
[ "$count" -eq 0 ]
