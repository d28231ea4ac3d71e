#!/bin/sh
# Writes the man page of every program from its --help and --version into OUT_DIR, so the pages
# say exactly what the programs do. After changing a program's options, run it on the build tree
# and commit the pages: scripts/man-pages.sh build/default data/man
set -eu
build=$1
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
page() {
    help2man --no-info --no-discard-stderr --section=1 --include="$here/data/man/exit-status.h2m" \
        --name="$2" --output="$out/$(basename "$1").1" "$build/$1"
}
page wrenfold "phonics readers for young children"
page tools/bucket/wrenfold-bucket "build a reader library's storage bucket and built-in assets"
page tools/art/wrenfold-art "draw the pictures of the app and of a reader library"
page tools/cloud/wrenfold-cloud "local stand-in for the app's remote services"
