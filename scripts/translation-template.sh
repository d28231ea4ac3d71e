#!/usr/bin/env bash
# The translations' template and catalogues under po/.
#   write: makes po/wrenfold.pot from the texts the sources mark (tr, trFormat, trPlural,
#          translatable) and those of the launcher entry and the metadata (data/*.in), and merges
#          it into every po/LANG.po;
#   check: fails when the template misses a marked text or keeps one no source marks, when a
#          catalogue leaves a text untranslated or fuzzy, or when a translation drops or adds a
#          {placeholder}.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}

extract() {
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output="$1" --language=C++ --from-code=UTF-8 --add-location=file \
      --keyword= --keyword=tr --keyword=trFormat:1 --keyword=trPlural:1,2 --keyword=translatable \
      --add-comments=Translators: --package-name=wrenfold --msgid-bugs-address=https://www.wrenfold.example/bugs/
  # The launcher entry's texts and the metadata's (read by the AppStream rules gettext finds) join in.
  xgettext --join-existing --output="$1" --add-location=file --language=Desktop data/*.desktop.in
  xgettext --join-existing --output="$1" --add-location=file data/*.metainfo.xml.in
}

languages() {
  grep -v '^#' po/LINGUAS
}

case "$mode" in
  write)
    extract po/wrenfold.pot
    for language in $(languages); do
      [ -f "po/$language.po" ] ||
        msginit --no-translator --locale="$language" --input=po/wrenfold.pot --output-file="po/$language.po"
      msgmerge --quiet --update --backup=none --no-fuzzy-matching "po/$language.po" po/wrenfold.pot
    done
    ;;
  check)
    fresh=$(mktemp)
    trap 'rm -f "$fresh"' EXIT
    extract "$fresh"
    status=0
    msgcmp --use-untranslated po/wrenfold.pot "$fresh" ||
      { echo "po/wrenfold.pot misses texts the sources mark: run scripts/translation-template.sh write" >&2; status=1; }
    msgcmp --use-untranslated "$fresh" po/wrenfold.pot ||
      { echo "po/wrenfold.pot keeps texts no source marks: run scripts/translation-template.sh write" >&2; status=1; }
    for language in $(languages); do
      msgfmt --check --output-file=/dev/null "po/$language.po" || status=1
      msgcmp "po/$language.po" po/wrenfold.pot || { echo "po/$language.po is not complete" >&2; status=1; }
      msgcmp --use-untranslated po/wrenfold.pot "po/$language.po" ||
        { echo "po/$language.po keeps texts the template no longer has" >&2; status=1; }
      # Each translation keeps its English text's placeholders, no more and no fewer.
      msgexec --input="po/$language.po" bash -c '
        names() { grep -o "{[A-Za-z_]*}" | LC_ALL=C sort -u || true; }
        [ -z "$MSGEXEC_MSGID" ] && exit 0
        want=$(printf %s "$MSGEXEC_MSGID" | names); got=$(names)
        [ "$want" = "$got" ] || { echo "placeholders differ: \"$MSGEXEC_MSGID\" has [$want], its translation [$got]" >&2; exit 1; }
      ' > /dev/null || status=1
    done
    exit "$status"
    ;;
  *)
    echo "usage: $0 write|check" >&2
    exit 2
    ;;
esac
