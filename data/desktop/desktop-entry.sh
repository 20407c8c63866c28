#!/bin/sh
# Puts OrvoManage of this program folder into the desktop menu, or takes it
# out again. Run it once after installing or unpacking the folder, and again
# after moving the folder.
#
#   ./desktop-entry.sh            for the user who runs it
#   ./desktop-entry.sh --system   for every user (as root)
#   ./desktop-entry.sh --remove [--system]
set -eu

folder=$(cd "$(dirname "$0")" && pwd -P)
remove=false
system=false
for arg in "$@"; do
  case "$arg" in
    --remove) remove=true ;;
    --system) system=true ;;
    *) echo "usage: desktop-entry.sh [--system] [--remove]" >&2; exit 2 ;;
  esac
done

if $system; then
  share=/usr/local/share
else
  share=${XDG_DATA_HOME:-$HOME/.local/share}
fi
apps=$share/applications
icons=$share/icons/hicolor/scalable/apps

if $remove; then
  rm -f "$apps/orvomanage.desktop" "$icons/orvomanage.svg"
  echo "desktop-entry.sh: removed OrvoManage from the menu"
  exit 0
fi

# The program's path as a quoted Exec argument (the folder may hold
# blanks): a backslash becomes four, '"', '`' and '$' get two before them,
# '%' is doubled.
quoted=$(printf '%s' "$folder/OrvoManage" |
  sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
# Other values escape only the backslash.
plain=$(printf '%s' "$folder" | sed -e 's/\\/\\\\/g')
mkdir -p "$apps" "$icons"
cp "$folder/orvomanage.svg" "$icons/orvomanage.svg"
# The entry of the folder with the program's place filled in; its icon is
# found by name in the icon theme folder above.
while IFS= read -r line; do
  case "$line" in
    Exec=*) printf 'Exec="%s"\n' "$quoted" ;;
    TryExec=*) printf 'TryExec=%s\n' "$plain/OrvoManage" ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$folder/orvomanage.desktop" >"$apps/orvomanage.desktop.new"
printf 'Path=%s\n' "$plain" >>"$apps/orvomanage.desktop.new"
mv "$apps/orvomanage.desktop.new" "$apps/orvomanage.desktop"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
echo "desktop-entry.sh: OrvoManage of $folder is in the menu ($apps/orvomanage.desktop)"
