// The texts only the browser page shows, in Japanese like the windows' own;
// translated in context "web". Everything else the page says is the windows'
// words, taken from their catalogues when the page is built.
#pragma once

#include <array>
#include <string_view>

#include "devicelink/texts.h"

namespace web {

struct page_text {
    std::string_view id;    // what the page's script asks for
    std::string_view text;  // the source text
};

inline constexpr std::array<page_text, 22> page_texts{{
    {"connect", QT_TRANSLATE_NOOP("web", "ZOVA-3に接続")},
    {"timing_close", QT_TRANSLATE_NOOP("web", "入出力映像信号調整を閉じる")},
    {"trace_download", QT_TRANSLATE_NOOP("web", "トレースをダウンロード")},
    {"no_webhid", QT_TRANSLATE_NOOP("web",
                                    "このブラウザーはZOVA-3と通信できません（WebHIDがありません）。"
                                    "パソコンのChrome、Edge、Operaで開いてください。")},
    {"remote_keys", QT_TRANSLATE_NOOP("web", "リモコンのキー")},
    {"profile_import", QT_TRANSLATE_NOOP("web", "プロファイルを読み込む...")},
    {"profile_export", QT_TRANSLATE_NOOP("web", "プロファイルを書き出す")},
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
