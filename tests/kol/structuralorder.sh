# Sourced by the zmo-dev scripts of the structural tools after cli.sh: an
# order "Сграда" with plan.pdf (kol_drawingpdf structure) calibrated as Л1 at
# 0,01 m/pt, the outlines the plan draws, and helpers.
# usage: source structuralorder.sh KOL_DRAWINGPDF
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
book() { z doc read "$O" kol 2>/dev/null; }
version() { book | tail -n 1; }
# el KIND LEVEL ID HEIGHT POINTS [MORE]: one element item on Л1.
el() { printf '{"kind":"%s","level":"%s","id":"%s","sheet":"Л1","height":%s,"points":%s%s}' \
  "$1" "$2" "$3" "$4" "$5" "${6:+,$6}"; }
# Each outline 1 pt left of the lines the plan draws.
COLUMN='[[200,300],[230,300],[230,340],[200,340]]'
WALL='[[240,300],[440,300],[440,320],[240,320]]'
SLAB='[[100,100],[500,100],[500,250],[100,250]]'
HOLE='[[300,150],[350,150],[350,200],[300,200]]'
# A 10 × 10 pt square at x, y, away from the drawn lines.
square() { printf '[[%s,%s],[%s,%s],[%s,%s],[%s,%s]]' "$1" "$2" "$(($1+10))" "$2" "$(($1+10))" "$(($2+10))" "$1" "$(($2+10))"; }

O=$(z order create "Сграда")
"$1" structure "$D/plan.pdf"
z input attach "$O" "$D/plan.pdf" > /dev/null
t calibrate_sheet '{"file":"plan.pdf","drawing":"План","points":[[100,100],[500,100]],"meters":4}' > /dev/null
