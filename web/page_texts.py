#!/usr/bin/env python3
"""Writes the page's text table (texts.js) from the Qt Linguist catalogues.

Every catalogue gives each of its texts in two languages: its source language
and its translation. The page looks a text up by its context and source text,
as the programs do, and gets it in the page's language. Only the contexts the
page shows are taken.

The page's scripts ask for the windows' texts by their source text; every
such literal tr('context', 'source') in them must be in the table in both
languages, or the build fails here rather than the page showing a Japanese
text in English.

Usage: page_texts.py OUT.js SCRIPT.js... CATALOGUE.ts...
"""
import json
import re
import sys
import xml.etree.ElementTree as ElementTree

# What the page shows: the main window, the timing window and its profiles, the capture
# window, the flash download's lines, the remote, the lost-unit text, the remote's key faces,
# the update window and its microcontroller write dialog, and the page's own texts.
CONTEXTS = {
    "vsadjust",
    "timing",
    "timing profiles",
    "capture",
    "flash",
    "remote",
    "remote headphones",
    "unit",
    "remote keys",
    "vsupdate",
    "microcontroller",
    "web",
}
LANGUAGES = ("en", "ja")


def text_of(element):
    # A carriage return is kept in a catalogue as <byte value="xd"/>.
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            parts.append(chr(int(child.get("value").lstrip("x"), 16)))
        parts.append(child.tail or "")
    return "".join(parts)


def missing_texts(script_path, table):
    with open(script_path, encoding="utf-8") as script:
        asked = re.findall(r"\btr\('([^']+)', '([^']+)'\)", script.read())
    return [
        f"{script_path}: no text for {context}: {source}"
        for context, source in asked
        if any(context + "\u0004" + source not in table[language] for language in LANGUAGES)
    ]


def main(out_path, scripts, catalogues):
    table = {language: {} for language in LANGUAGES}
    # A context that zova3's catalogue shares with the windows' (the flash
    # download's lines) holds the same source text in both: the page speaks
    # with the windows' words, so the catalogues written in Japanese come last
    # and their texts win.
    roots = [ElementTree.parse(path).getroot() for path in catalogues]
    roots.sort(key=lambda root: root.get("sourcelanguage", "en")[:2] == "ja")
    for root in roots:
        source_language = root.get("sourcelanguage", "en")[:2]
        language = root.get("language", "")[:2]
        if source_language not in table or language not in table:
            continue
        for context in root.iter("context"):
            name = context.findtext("name")
            if name not in CONTEXTS:
                continue
            for message in context.iter("message"):
                translation = message.find("translation")
                if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete"):
                    continue
                source = text_of(message.find("source"))
                key = name + "\u0004" + source
                table[source_language][key] = source
                table[language][key] = text_of(translation)
    problems = [problem for script in scripts for problem in missing_texts(script, table)]
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// Generated from the catalogues in translations/ by web/page_texts.py; edit those instead.\n")
        out.write("const zova_texts = ")
        json.dump(table, out, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
        out.write(";\n")
    return 0


if __name__ == "__main__":
    inputs = sys.argv[2:]
    sys.exit(main(sys.argv[1], [i for i in inputs if i.endswith(".js")], [i for i in inputs if not i.endswith(".js")]))
