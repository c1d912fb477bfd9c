#!/usr/bin/env bash
# Compiler launcher: every compile goes through ccache. A precompiled header
# embeds the folders it was built in, so its bytes differ between build
# folders and ccache, which hashes the header, would miss in every new
# folder. After building one, this writes beside it a checksum of what the
# header is made of (the compiler, its flags with our folders taken out, and
# the content of every file it read); ccache hashes that checksum instead
# (pch_external_checksum).
# Usage: compile_launcher.sh <source dir> <build dir> <compiler> <args...>
set -euo pipefail
source_dir=$1 build_dir=$2
shift 2

emits_pch=false output="" depfile=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -emit-pch) emits_pch=true ;;
    -o) output=${args[i + 1]} ;;
    -MF) depfile=${args[i + 1]} ;;
  esac
done

if ! $emits_pch; then
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_PCH_EXTSUM=true CCACHE_BASEDIR=$source_dir CCACHE_NOHASHDIR=true
  exec ccache "$@"
fi

# The header itself is never taken from the cache: it must embed this
# folder's paths.
"$@"
[ -n "$output" ] && [ -n "$depfile" ] || exit 0
normalise() { sed -e "s#$build_dir#@BUILD#g" -e "s#$source_dir#@SOURCE#g"; }
# The depfile lists every file the header read, after its target.
mapfile -t inputs < <(sed -e 's/\\$//' -e 's/^[^:]*: //' "$depfile" | tr ' ' '\n' | grep -v '^$')
{
  "$1" --version
  printf '%s\n' "${args[@]:1}" | normalise
  for f in "${inputs[@]}"; do
    case "$f" in
      "$source_dir"/* | "$build_dir"/*) echo "$f" | normalise; normalise <"$f" | sha256sum ;;
    esac
  done
  printf '%s\n' "${inputs[@]}" | grep -v -e "^$source_dir/" -e "^$build_dir/" | xargs -r sha256sum
} | sha256sum | cut -d' ' -f1 >"$output.sum"
