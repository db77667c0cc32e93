// The texts only the browser page shows, in Japanese like the windows' own;
// translated in context "web". Everything else the page says is the windows'
// words, taken from their catalogues when the page is built.
#pragma once

#include <array>
#include <string_view>

#include "devicelink/texts.h"

namespace web {

// Pairs a key with a source text. QT_TRANSLATE_NOOP marks each literal for extraction into the
// "web" context of the translation catalogue and yields the literal unchanged. Both views
// therefore point at string literals, which stay valid for the whole program.
struct page_text {
    // Each id in the table below is distinct, so a key names exactly one text; keep new ones
    // unique.
    std::string_view id;    // what the page's script asks for
    // Qt keys translations by context and source text, so editing this Japanese text orphans the
    // translations made for the old wording.
    std::string_view text;  // the source text
};

// The count 48 must equal the number of entries. With fewer entries the rest would be empty pairs,
// and more would not compile. Adjacent literals join at compile time, so each split text is one
// string. Texts carrying %1 to %7 are templates whose numbered markers every translation must
// keep; update_entry_plan, for example, uses seven.
inline constexpr std::array<page_text, 48> page_texts{{
    {"connect", QT_TRANSLATE_NOOP("web", "ZOVA-3に接続")},
    {"timing_close", QT_TRANSLATE_NOOP("web", "入出力映像信号調整を閉じる")},
    {"trace_download", QT_TRANSLATE_NOOP("web", "トレースをダウンロード")},
    {"no_webhid", QT_TRANSLATE_NOOP("web",
                                    "このブラウザーはZOVA-3と通信できません（WebHIDがありません）。"
                                    "パソコンのChrome、Edge、Operaで開いてください。")},
    {"remote_keys", QT_TRANSLATE_NOOP("web", "リモコンのキー")},
    {"profile_import", QT_TRANSLATE_NOOP("web", "プロファイルを読み込む...")},
    {"profile_export", QT_TRANSLATE_NOOP("web", "プロファイルを書き出す")},
    {"capture_png", QT_TRANSLATE_NOOP("web", "PNG保存")},
    {"capture_stopped", QT_TRANSLATE_NOOP("web", "キャプチャーを停止しました。")},
    {"capture_not_ready", QT_TRANSLATE_NOOP("web",
                                            "ZOVA-3はキャプチャーできません。FPGA SELECTをB2にして、"
                                            "ZOVA-3を再スタートしてください。")},
    {"plug_in",
     QT_TRANSLATE_NOOP("web", "ZOVA-3をパソコンのUSB端子につないでから、「ZOVA-3に接続」を押してください。")},
    {"insecure", QT_TRANSLATE_NOOP("web",
                                   "このページは安全でない接続（http://"
                                   "）で開かれているため、ブラウザーはZOVA-3との通信（WebHID）を許しません。https:// "
                                   "のアドレスか、このパソコンの localhost で開いてください。")},
    {"denied", QT_TRANSLATE_NOOP(
                   "web", "ZOVA-3は見つかりましたが、システムがこのブラウザーにZOVA-3を開くことを許しませんでした。")},
    {"denied_linux",
     QT_TRANSLATE_NOOP("web",
                       "Linuxでは、udevのルールで許されたユーザーだけがZOVA-"
                       "3を開けます。Debianパッケージが入れるルールは、このパソコンにログインしている人にだけ、ZOVA-"
                       "3だけを開くことを許します。パッケージを入れていないときは、次の2つのコマンドでそのルールを置き"
                       "、ZOVA-3をつなぎ直してください。")},
    {"no_answer",
     QT_TRANSLATE_NOOP("web",
                       "電源とケーブルを確かめ、ZOVA-3をつなぎ直してから、もう一度「ZOVA-3に接続」を押してください。")},
    {"choose_unit", QT_TRANSLATE_NOOP("web", "ZOVA-3が複数あります。使うものを一覧から選んでください。")},
    {"unit_list", QT_TRANSLATE_NOOP("web", "使うZOVA-3")},
    {"unit_choose", QT_TRANSLATE_NOOP("web", "（選んでください）")},
    {"unit_rename", QT_TRANSLATE_NOOP("web", "名前を付ける...")},
    {"unit_rename_prompt", QT_TRANSLATE_NOOP("web", "このZOVA-3の名前（空にすると名前を消します）")},
    {"unit_forget", QT_TRANSLATE_NOOP("web", "このZOVA-3を忘れる")},
    {"unit_add", QT_TRANSLATE_NOOP("web", "ほかのZOVA-3を追加...")},
    {"copy", QT_TRANSLATE_NOOP("web", "コマンドをコピー")},
    {"copied", QT_TRANSLATE_NOOP("web", "コピーしました。")},
    {"trial", QT_TRANSLATE_NOOP("web", "ZOVA-3なしで試す")},
    {"trial_banner",
     QT_TRANSLATE_NOOP("web",
                       "試用中：ZOVA-3はつながっていません。ページは、ページの中にあるZOVA-3の模型と通信しています。")},
    {"trial_end", QT_TRANSLATE_NOOP("web", "試用を終える")},
    {"trial_title", QT_TRANSLATE_NOOP("web", "【試用】")},
    {"language", QT_TRANSLATE_NOOP("web", "言語")},
    {"version", QT_TRANSLATE_NOOP("web", "バージョン %1")},
    {"new_version", QT_TRANSLATE_NOOP("web", "新しいバージョンのページがあります。")},
    {"new_version_busy",
     QT_TRANSLATE_NOOP("web", "新しいバージョンのページがあります。書き込みが終わると再読み込みできます。")},
    {"new_version_reload", QT_TRANSLATE_NOOP("web", "再読み込みして使う")},
    {"update_heading", QT_TRANSLATE_NOOP("web", "ファームウェアのアップデート")},
    {"update_files", QT_TRANSLATE_NOOP("web", "パッケージとイメージを選ぶ...")},
    {"update_folder", QT_TRANSLATE_NOOP("web", "フォルダーを選ぶ...")},
    {"update_drop", QT_TRANSLATE_NOOP("web", "パッケージとイメージは、ここにドロップすることもできます。")},
    {"update_one_package",
     QT_TRANSLATE_NOOP("web", "アップデートパッケージ（.z3b）を一つ、イメージと一緒に選んでください。")},
    {"update_missing", QT_TRANSLATE_NOOP("web", "見つからないファイル：%1　追加してください。")},
    {"update_entry_plan", QT_TRANSLATE_NOOP("web", "%1番目 %2 %3：%4-%5、%6バイト、約%7秒")},
    {"update_total", QT_TRANSLATE_NOOP("web", "合計：%1バイト、約%2秒")},
    {"update_entry_progress", QT_TRANSLATE_NOOP("web", "このイメージ")},
    {"update_sum", QT_TRANSLATE_NOOP("web", "%1番目 %2：ZOVA-3のサム %3、ファイルのサム %4")},
    {"update_what", QT_TRANSLATE_NOOP("web", "ZOVA-3をアップデートしています。")},
    {"keep_front", QT_TRANSLATE_NOOP("web", "書き込みが終わるまで、このタブを前面に置いたままにしてください。")},
    {"unit_back", QT_TRANSLATE_NOOP("web", "ZOVA-3が戻りました。")},
    {"in_use_tab", QT_TRANSLATE_NOOP("web", "ZOVA-3は別のタブが使用中です。")},
    {"rerun", QT_TRANSLATE_NOOP("web", "同じパッケージをもう一度書き込む")},
}};

}  // namespace web
