# The catalogues, one file per catalogue and language, named
# <catalogue>_<language>.ts (catalogues.list says what each translates). The
# programs embed them and the page takes its words from them; the translations
# check fails while a catalogue in this folder is missing here.
set(ZOVA_CATALOGUE_FILES desktop_cli_ja.ts web_en.ts windows_en.ts zova3_ja.ts)
list(TRANSFORM ZOVA_CATALOGUE_FILES PREPEND ${CMAKE_CURRENT_LIST_DIR}/ OUTPUT_VARIABLE ZOVA_CATALOGUE_PATHS)
