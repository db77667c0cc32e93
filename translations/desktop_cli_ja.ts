<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>desktop</name>
    <message>
        <source>上書きの確認</source>
        <translation>上書きの確認</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
置き換えますか?</source>
        <translation>%1 は既に存在します。
置き換えますか?</translation>
    </message>
    <message>
        <source>ZOVA-3は他のプログラムが使用中です。</source>
        <translation>ZOVA-3は他のプログラムが使用中です。</translation>
    </message>
    <message>
        <source>ZOVA-3は%1（プロセス %2）が使用中です。</source>
        <translation>ZOVA-3は%1（プロセス %2）が使用中です。</translation>
    </message>
</context>
<context>
    <name>desktop cli</name>
    <message>
        <source>%1: %2 (ZOVA3_DEVICE) is not a ZOVA-3 that can be used; nothing is sent to it
</source>
        <translation>%1: %2 (ZOVA3_DEVICE) は使える ZOVA-3 ではありません。何も送りません
</translation>
    </message>
    <message>
        <source>%1: no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set)
</source>
        <translation>%1: ウィンドウを表示する画面がありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)
</translation>
    </message>
    <message>
        <source>%1: no display to show its window on (no X server at DISPLAY=%2)
</source>
        <translation>%1: ウィンドウを表示する画面がありません (DISPLAY=%2 に X サーバーがありません)
</translation>
    </message>
    <message>
        <source>Opens the ZOVA-3 adjustment tool: live adjustment of the unit&apos;s signal timing
(with timing data files), its remote-control keys, frame capture to BMP files
and a command-file load into its flash.
</source>
        <translation>ZOVA-3 の調整ツールを開きます: 信号タイミングの調整 (タイミングデータファイル
の保存と読込を含む)、リモコンのキー、画面のキャプチャーと BMP ファイルへの保存、
コマンドファイルのフラッシュへの書き込み。
</translation>
    </message>
    <message>
        <source>Opens the ZOVA-3 updater: writes the images of an update package (*.z3b)
into the unit&apos;s flash, verifies each one, and starts the rewrite of its
microcontroller.
</source>
        <translation>ZOVA-3 のアップデートツールを開きます: アップデートパッケージ (*.z3b) の
イメージを ZOVA-3 のフラッシュに書き込んで一つずつ確認し、マイコンの
書き換えを始めます。
</translation>
    </message>
    <message>
        <source>Usage: %1 [--help | --version]
</source>
        <translation>使い方: %1 [--help | --version]
</translation>
    </message>
    <message>
        <source>The unit is looked for among the hidraw nodes, then among the virtual units
(zova3-sim). See %1(1).

  --help     print this text and exit
  --version  print the version and exit
</source>
        <translation>ZOVA-3 は hidraw ノードの中から、次に仮想ユニット (zova3-sim) の中から
探します。%1(1) を参照してください。

  --help     この説明を表示して終了
  --version  バージョンを表示して終了
</translation>
    </message>
</context>
<context>
    <name>devicelink</name>
    <message>
        <source>access to the ZOVA-3 at %1 was denied; install the udev rule 60-zova3.rules and re-plug the unit, or log in at the seat</source>
        <translation>%1 の ZOVA-3 へのアクセスが拒否されました。udev ルール 60-zova3.rules をインストールして ZOVA-3 を挿し直すか、この端末の前でログインしてください</translation>
    </message>
</context>
<context>
    <name>flash</name>
    <message>
        <source>ファイル オープン&#x3000;エラー</source>
        <translation>ファイル オープン&#x3000;エラー</translation>
    </message>
    <message>
        <source>Erace</source>
        <translation>Erace</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>%1  Download</source>
        <translation>%1  Download</translation>
    </message>
    <message>
        <source>Download End</source>
        <translation>Download End</translation>
    </message>
    <message>
        <source>check sum start</source>
        <translation>check sum start</translation>
    </message>
    <message>
        <source>%1byte</source>
        <translation>%1byte</translation>
    </message>
</context>
<context>
    <name>trace</name>
    <message>
        <source>no &quot;format&quot;: &quot;zova3-trace&quot; field</source>
        <translation>&quot;format&quot;: &quot;zova3-trace&quot; の欄がありません</translation>
    </message>
    <message>
        <source>its &quot;version&quot; field is not MAJOR.MINOR</source>
        <translation>&quot;version&quot; の欄が 主.副 の形ではありません</translation>
    </message>
    <message>
        <source>the trace is in format %1.%2, newer than this program reads (%3.x); a newer zova3 reads it</source>
        <translation>このトレースは形式 %1.%2 で、このプログラムが読める形式 (%3.x) より新しいです。新しい zova3 なら読めます</translation>
    </message>
    <message>
        <source>its &quot;interface&quot; field lacks path, vendor, product, version or a length</source>
        <translation>&quot;interface&quot; の欄に path、vendor、product、version、長さのどれかがありません</translation>
    </message>
    <message>
        <source>no &quot;e&quot; field</source>
        <translation>&quot;e&quot; の欄がありません</translation>
    </message>
    <message>
        <source>no &quot;t&quot; field with its time in microseconds</source>
        <translation>時刻 (マイクロ秒) の &quot;t&quot; の欄がありません</translation>
    </message>
    <message>
        <source>its &quot;data&quot; field is not a report in hexadecimal</source>
        <translation>&quot;data&quot; の欄が 16 進のレポートではありません</translation>
    </message>
    <message>
        <source>an input report needs &quot;n&quot; (at least its bytes) and &quot;wait&quot;</source>
        <translation>入力レポートには &quot;n&quot; (少なくともそのバイト数) と &quot;wait&quot; が必要です</translation>
    </message>
    <message>
        <source>a timed-out read needs &quot;wait&quot;</source>
        <translation>タイムアウトした読み込みには &quot;wait&quot; が必要です</translation>
    </message>
    <message>
        <source>a found unit needs path, vendor, product, version and both lengths</source>
        <translation>見つかったユニットには path、vendor、product、version と両方の長さが必要です</translation>
    </message>
    <message>
        <source>unknown event &quot;%1&quot; in its &quot;e&quot; field</source>
        <translation>&quot;e&quot; の欄の &quot;%1&quot; は知らないイベントです</translation>
    </message>
    <message>
        <source>line %1 is not a trace event: %2</source>
        <translation>%1 行目はトレースのイベントではありません: %2</translation>
    </message>
    <message>
        <source>line %1 is not a trace header: %2</source>
        <translation>%1 行目はトレースのヘッダーではありません: %2</translation>
    </message>
    <message>
        <source>not one JSON object</source>
        <translation>一つの JSON オブジェクトではありません</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>%1 行目: %2</translation>
    </message>
    <message>
        <source>an empty trace: no header line</source>
        <translation>空のトレースです: ヘッダーの行がありません</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 を読み込めません</translation>
    </message>
</context>
<context>
    <name>unit</name>
    <message>
        <source>ZOVA-3との接続が切れました。</source>
        <translation>ZOVA-3との接続が切れました。</translation>
    </message>
    <message>
        <source>ZOVA-3から応答がありません。</source>
        <translation>ZOVA-3から応答がありません。</translation>
    </message>
    <message>
        <source>%1 へのアクセスが拒否されました。</source>
        <translation>%1 へのアクセスが拒否されました。</translation>
    </message>
</context>
</TS>
