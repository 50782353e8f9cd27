# Sourced by the scripts that need the window's layout, from the top of the
# tree: layout_value NAME prints the number that ui/layout.h defines as NAME.
layout_value() {
  local value
  value=$(sed -n "s/^#define $1 \([0-9][0-9]*\)\$/\1/p" ui/layout.h)
  [ -n "$value" ] || { echo "ui/layout.h defines no number $1" >&2; return 1; }
  echo "$value"
}
