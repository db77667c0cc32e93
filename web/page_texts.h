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

inline constexpr std::array<page_text, 10> page_texts{{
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
}};

}  // namespace web
