#!/usr/bin/env bash
# Installs the build into a prefix inside the build tree and uses it the way
# a user and an outside program would:
#  - the public headers under include/orvela and a pkg-config file per
#    library, with which a small client is compiled (as C and as C++) and run
#    from a folder of its own;
#  - the tools, run from another folder, containers included;
#  - a manual page for every installed program;
#  - the sensor file made on first use; and what removing the files of the
#    install manifest leaves.
#
# Usage: install_test.sh BUILD_DIR C_COMPILER CXX_COMPILER [FLAG...]
# (FLAGs go to both compilers: the sanitizer build's, whose libraries expect a
# program built with them.)
set -euo pipefail
build=$(cd "$1" && pwd)
cc=$2
cxx=$3
shift 3
flags=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$build/install-test
rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix=$work/prefix
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Installing one component writes install_manifest_Unspecified.txt, so the
# install_manifest.txt of the user's own install stays as it was.
if ! cmake --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi
cp "$build/install_manifest_Unspecified.txt" "$work/manifest.txt"
bin=$prefix/bin

# Headers and pkg-config files.
for header in tavio.h tavio_codes.h kepr.h eu.h export.h; do
  [ -f "$prefix/include/orvela/$header" ] || fail "no header include/orvela/$header"
done
pc=$(dirname "$(find "$prefix" -name tavio.pc | head -n 1)")
for library in tavio kepr eu; do
  [ -f "$pc/$library.pc" ] || fail "no pkg-config file $library.pc"
done
export PKG_CONFIG_PATH=$pc
# A C program links with the C compiler; with sanitizer flags, with the C++
# one, whose runtime holds the checks the libraries were built with.
c_linker=$cc
[ ${#flags[@]} -eq 0 ] || c_linker=$cxx
if client_flags=$(pkg-config --cflags --libs tavio kepr eu); then
  # shellcheck disable=SC2086 # the flags are words
  { "$cc" -std=c99 -Wall -Wextra -Werror "${flags[@]}" $(pkg-config --cflags tavio kepr eu) \
      -c "$here/installed_client.c" -o "$work/client_c.o" &&
    "$c_linker" "${flags[@]}" "$work/client_c.o" $(pkg-config --libs tavio kepr eu) -o "$work/client_c"; } ||
    fail "the client does not compile as C"
  # shellcheck disable=SC2086
  "$cxx" -x c++ -std=c++20 -Wall -Wextra -Werror "${flags[@]}" "$here/installed_client.c" $client_flags \
    -o "$work/client_cxx" || fail "the client does not compile as C++"
  for client in client_c client_cxx; do
    [ -x "$work/$client" ] || continue
    (cd "$work/elsewhere" && "$work/$client" "$work/elsewhere") || fail "$client does not run"
  done
else
  fail "pkg-config --cflags --libs tavio kepr eu"
fi
# Reading a container with a polynomial channel made the default sensor file.
[ -f "$prefix/program_files/sensor.xml" ] || fail "no sensor file program_files/sensor.xml after first use"

# The tools from another folder, containers included.
(
  cd "$work/elsewhere"
  "$bin/tavio-demo" run.dat 2 >/dev/null
  "$bin/tavio-translate" run.dat run.kepr KEPR >/dev/null 2>&1
  "$bin/tavio-info" run.kepr 2>/dev/null | grep -q "KEPR container"
) || fail "the tools do not work from another folder"

# A manual page for every installed program.
programs=0
for program in "$bin"/*; do
  name=$(basename "$program")
  case $name in *.so | *.jar | *.txt) continue ;; esac
  [ -x "$program" ] || continue
  programs=$((programs + 1))
  page=$prefix/share/man/man1/$name.1
  if [ ! -f "$page" ]; then
    fail "no manual page share/man/man1/$name.1"
  elif ! grep -qi "^\.TH \"*$name" "$page" || ! grep -q "^\.SH NAME" "$page"; then
    fail "share/man/man1/$name.1 is not the manual page of $name"
  fi
done
[ "$programs" -gt 0 ] || fail "no programs installed"

# Removing the files of the manifest leaves only the sensor file the
# programs made, and empty folders.
xargs -d '\n' rm -f -- <"$work/manifest.txt"
left=$(cd "$prefix" && find . -type f -o -type l | sort)
[ "$left" = "./program_files/sensor.xml" ] || fail "removing the manifest's files leaves: $left"

if [ "$failures" -gt 0 ]; then
  echo "install_test: $failures failure(s); the install is kept in $work" >&2
  exit 1
fi
rm -rf "$work"
echo "install_test: ok"
