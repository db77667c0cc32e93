/*
 * Maps each file fault, package fault and entry refusal to a Japanese source text marked with
 * QT_TRANSLATE_NOOP in the "vsupdate" context. The mark lets translation tools collect the text,
 * while the function itself returns the untranslated pointer. Cases without words of their own
 * break out of the switch and take the text after it. package_cause hands faults of the file
 * itself over to file_cause through file_fault_of.
 */
#include "package/causes.h"

#include "devicelink/texts.h"

namespace package {

const char* file_cause(files::file_fault fault)
{
    switch (fault) {
    case files::file_fault::missing:
        return QT_TRANSLATE_NOOP("vsupdate", "ファイルが見つかりません。");
    case files::file_fault::not_regular:
        return QT_TRANSLATE_NOOP("vsupdate", "通常のファイルではありません。");
    case files::file_fault::too_large:
        return QT_TRANSLATE_NOOP("vsupdate", "ファイルが大きすぎます。");
    case files::file_fault::empty:
        return QT_TRANSLATE_NOOP("vsupdate", "ファイルが空です。");
    case files::file_fault::malformed:
        return QT_TRANSLATE_NOOP("vsupdate", "ファイルの形式が正しくありません。");
    case files::file_fault::changed:
        return QT_TRANSLATE_NOOP("vsupdate", "書き込み中にファイルが変わりました。");
    // none and unreadable, like any value outside the enum, get the generic "cannot read the file"
    // text below.
    case files::file_fault::none:
    case files::file_fault::unreadable:
        break;
    }
    return QT_TRANSLATE_NOOP("vsupdate", "ファイルを読み込めません。");
}

const char* package_cause(package_fault fault)
{
    switch (fault) {
    case package_fault::not_text:
        return QT_TRANSLATE_NOOP("vsupdate", "テキストファイルではありません。");
    case package_fault::unterminated_quote:
        return QT_TRANSLATE_NOOP("vsupdate", "引用符が閉じていません。");
    case package_fault::nothing_to_write:
        return QT_TRANSLATE_NOOP("vsupdate", "書き込むものがありません。");
    case package_fault::none:
    case package_fault::missing:
    case package_fault::not_regular:
    case package_fault::too_large:
    case package_fault::unreadable:
        break;
    }
    // too_large becomes file_fault::too_large and gets that text. none becomes file_fault::none
    // and so gets the unreadable text, and value_or covers a content fault that file_fault_of maps
    // to nothing.
    return file_cause(file_fault_of(fault).value_or(files::file_fault::unreadable));
}

const char* refusal_cause(entry_refusal refusal)
{
    switch (refusal) {
    case entry_refusal::outside_folder:
        return QT_TRANSLATE_NOOP("vsupdate", "パッケージのフォルダの外にあります。");
    case entry_refusal::bad_address:
        // bad_address shares the text after the switch with any unlisted value.
        break;
    case entry_refusal::unknown_kind:
        return QT_TRANSLATE_NOOP("vsupdate", "種類「%1」が正しくありません。");
    case entry_refusal::incomplete:
        return QT_TRANSLATE_NOOP("vsupdate", "項目が足りません。");
    }
    return QT_TRANSLATE_NOOP("vsupdate", "アドレスが正しくありません。");
}

}  // namespace package
