#!/usr/bin/env bash
# Checks the Debian package as a user's apt-get would meet it:
#   check_package.sh DEB VERSION EXAMPLES_DIR
# - its name, version and architecture;
# - the three programs in /usr/bin, their manual pages, the cascade
#   format's page, every example;
#   nothing outside /usr;
# - Depends names the package of every library each program links
#   (found here from the programs themselves, through readelf, ldd and the
#   dpkg database), and every dependency is one this machine satisfies.
# Prints every problem found, and exits 1 if there was any.
set -uo pipefail
deb=$1 version=$2 examples=$3
programs=(Polezo polezo-design polezo-panel)
problems=0
problem() {
  echo "package: $*" >&2
  problems=$((problems + 1))
}

[ -f "$deb" ] || { echo "package: no package at $deb" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = polezo ] || problem "Package is '$(field Package)', not polezo"
[ "$(field Version)" = "$version" ] || problem "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  problem "Architecture is '$(field Architecture)'"

want=()
for p in "${programs[@]}"; do
  want+=("usr/bin/$p" "usr/share/man/man1/$p.1.gz")
done
want+=("usr/share/man/man5/polezo-cascade.5.gz" "usr/share/man/man5/polezo-panel.5.gz")
for f in "$examples"/*; do
  [ -f "$f" ] && want+=("usr/share/doc/polezo/examples/$(basename "$f")")
done
for f in "${want[@]}"; do
  [ -f "$root/$f" ] || problem "missing /$f"
done
for p in "${programs[@]}"; do
  f=$root/usr/bin/$p
  [ ! -f "$f" ] || [ -x "$f" ] || problem "/usr/bin/$p is not executable"
done
for page in "$root"/usr/share/man/man1/* "$root"/usr/share/man/man5/*; do
  [ -e "$page" ] || continue
  gzip -t "$page" 2>/dev/null || problem "${page#"$root"} is not gzip"
done
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || problem "files outside /usr: $outside"
stray=$(cd "$root" && find usr -mindepth 1 -maxdepth 1 ! -name bin ! -name share)
[ -z "$stray" ] || problem "unexpected in /usr: $stray"

depends=$(field Depends)
[ -n "$depends" ] || problem "Depends is empty"
# Names alone, one a line: "libc6 (>= 2.34), a | b" -> libc6, a, b.
names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | sed '/^$/d')

owner() {  # the installed package holding a library file, trying the /usr-merged twin
  local path=$1 alt
  case $path in
    /usr/*) alt=${path#/usr} ;;
    *) alt=/usr$path ;;
  esac
  for candidate in "$path" "$alt" "$(readlink -f "$path")"; do
    dpkg-query -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 | cut -d, -f1 && return 0
  done
  return 1
}

for bin in "$root"/usr/bin/*; do
  [ -f "$bin" ] || continue
  name=$(basename "$bin")
  resolved=$(ldd "$bin" 2>&1)
  if grep -q 'not found' <<<"$resolved"; then
    problem "$name: $(grep 'not found' <<<"$resolved" | tr -s ' \t' ' ')"
  fi
  for lib in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v lib="$lib" '$1 == lib && $3 ~ /^\// {print $3}' <<<"$resolved" | head -n1)
    [ -n "$path" ] || { problem "$name: cannot find $lib"; continue; }
    pkg=$(owner "$path") || { problem "$name: no package holds $path"; continue; }
    grep -qx "$pkg" <<<"$names" || problem "$name links $lib from $pkg, which Depends lacks ($depends)"
  done
done

# Every dependency, with its version, is one an installed package meets.
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  met=0
  IFS='|' read -ra choices <<<"$clause"
  for choice in "${choices[@]}"; do
    pkg=$(sed 's/(.*)//; s/[[:space:]]//g' <<<"$choice")
    installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' "$pkg" 2>/dev/null | awk '$1 == "ii" {print $2}')
    [ -n "$installed" ] || continue
    if [[ $choice =~ \(([<>=]+)[[:space:]]*([^\)]+)\) ]]; then
      op=${BASH_REMATCH[1]} need=${BASH_REMATCH[2]}
      case $op in '>=') op=ge ;; '<=') op=le ;; '>>') op=gt ;; '<<') op=lt ;; '=') op=eq ;; esac
      dpkg --compare-versions "$installed" "$op" "$need" || continue
    fi
    met=1
  done
  [ $met -eq 1 ] || problem "no installed package meets '${clause# }'"
done

if [ $problems -gt 0 ]; then
  echo "package: $problems problem(s) in $deb" >&2
  exit 1
fi
echo "package: $deb holds ${#programs[@]} programs, their pages and the examples; Depends: $depends"
