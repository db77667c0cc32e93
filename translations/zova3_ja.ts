<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>cli</name>
    <message>
        <source>%1 %2, started %3</source>
        <translation>%1 %2、開始 %3</translation>
    </message>
    <message>
        <source>unit %1  %2:%3 version %4  in %5 out %6</source>
        <translation>ZOVA-3 %1  %2:%3 バージョン %4  入力 %5 出力 %6</translation>
    </message>
    <message>
        <source>no unit found</source>
        <translation>ZOVA-3 が見つかりません</translation>
    </message>
    <message>
        <source>%1  unit lost</source>
        <translation>%1  接続が切れました</translation>
    </message>
    <message>
        <source>%1  found %2</source>
        <translation>%1  %2 を見つけました</translation>
    </message>
    <message>
        <source>%1 exchanges</source>
        <translation>やりとり %1 回</translation>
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
        <source>Chack sum=%1  Write OK  rom=%2 file=%3</source>
        <translation>Chack sum=%1  Write OK  rom=%2 file=%3</translation>
    </message>
    <message>
        <source>Check sum=%1  Write OK  rom=%2 file=%3</source>
        <translation>Check sum=%1  Write OK  rom=%2 file=%3</translation>
    </message>
    <message>
        <source>Write error  rom=%1 file=%2</source>
        <translation>Write error  rom=%1 file=%2</translation>
    </message>
</context>
<context>
    <name>input files</name>
    <message>
        <source>ok</source>
        <translation>問題なし</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>読み込めません</translation>
    </message>
    <message>
        <source>shorter than 256 bytes</source>
        <translation>256 バイトより短いです</translation>
    </message>
    <message>
        <source>a 12-bit value above 4095</source>
        <translation>12 ビットの値が 4095 を超えています</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>大きすぎます</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空です</translation>
    </message>
    <message>
        <source>not an Intel HEX file</source>
        <translation>Intel HEX ファイルではありません</translation>
    </message>
    <message>
        <source>changed while it was being written</source>
        <translation>書き込み中に変わりました</translation>
    </message>
</context>
<context>
    <name>remote keys</name>
    <message>
        <source>Status</source>
        <translation>ステータス</translation>
    </message>
    <message>
        <source>PC/AV</source>
        <translation>PC/AV</translation>
    </message>
    <message>
        <source>Video 1</source>
        <translation>ビデオ1</translation>
    </message>
    <message>
        <source>Video 2</source>
        <translation>ビデオ2</translation>
    </message>
    <message>
        <source>S-Video 1</source>
        <translation>S入力1</translation>
    </message>
    <message>
        <source>S-Video 2</source>
        <translation>S入力2</translation>
    </message>
    <message>
        <source>D-In 1</source>
        <translation>D入力1</translation>
    </message>
    <message>
        <source>D-In 2</source>
        <translation>D入力2</translation>
    </message>
    <message>
        <source>D-In 3</source>
        <translation>D入力3</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>ゲーム</translation>
    </message>
    <message>
        <source>PCinP</source>
        <translation>PCinP</translation>
    </message>
    <message>
        <source>Size Small</source>
        <translation>サイズ 小</translation>
    </message>
    <message>
        <source>Size Large</source>
        <translation>サイズ 大</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>ガイド</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>静止</translation>
    </message>
    <message>
        <source>PC Match</source>
        <translation>PCマッチ</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>アスペクト</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>メニュー</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Loud</source>
        <translation>ラウド</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>消音</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>音量 大</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>音量 小</translation>
    </message>
    <message>
        <source>Mixer AV</source>
        <translation>ミキサ AV</translation>
    </message>
    <message>
        <source>Mixer PC</source>
        <translation>ミキサ PC</translation>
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
    <name>zova3</name>
    <message>
        <source>option %1 takes no value</source>
        <translation>オプション %1 は値をとりません</translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation>オプション %1 には値が必要です</translation>
    </message>
    <message>
        <source>option --address given twice</source>
        <translation>オプション --address が二度指定されました</translation>
    </message>
    <message>
        <source>option -o given twice</source>
        <translation>オプション -o が二度指定されました</translation>
    </message>
    <message>
        <source>not a flash address (0 to 0xFFFFFF): %1</source>
        <translation>フラッシュのアドレス (0 から 0xFFFFFF) ではありません: %1</translation>
    </message>
    <message>
        <source>option --json belongs to timing show, not timing %1</source>
        <translation>オプション --json は timing show のもので、timing %1 では使えません</translation>
    </message>
    <message>
        <source>not NAME=VALUE: %1</source>
        <translation>名前=値 の形ではありません: %1</translation>
    </message>
    <message>
        <source>unknown timing command: %1</source>
        <translation>timing のコマンドではありません: %1</translation>
    </message>
    <message>
        <source>not a key of the remote: %1</source>
        <translation>リモコンのキーではありません: %1</translation>
    </message>
    <message>
        <source>capture needs -o FILE</source>
        <translation>capture には -o ファイル が必要です</translation>
    </message>
    <message>
        <source>every HID interface looked at, in discovery order,
and which one would be used or why not</source>
        <translation>調べた HID インターフェースを順に一覧し、
どれを使うか、使わない理由を示します</translation>
    </message>
    <message>
        <source>the start-up check: does a unit answer?</source>
        <translation>起動時の確認: ZOVA-3 が応答するか</translation>
    </message>
    <message>
        <source>run an update package, stopping at the first
failure; --mcu-write then starts the
microcontroller write</source>
        <translation>アップデートパッケージを実行します。最初の失敗で
止まります。--mcu-write を付けると続けて
マイコン書き込みを始めます</translation>
    </message>
    <message>
        <source>the unit&apos;s timing area into a 257-byte file</source>
        <translation>ZOVA-3 のタイミング領域を 257 バイトのファイルに保存</translation>
    </message>
    <message>
        <source>a timing file into the unit</source>
        <translation>タイミングファイルを ZOVA-3 に読み込み</translation>
    </message>
    <message>
        <source>change timing parameters (h2pos, clamp_width, ...)</source>
        <translation>タイミングパラメーターを変更 (h2pos, clamp_width, ...)</translation>
    </message>
    <message>
        <source>press remote keys, by name or by code
(decimal or 0x hexadecimal: zova3 key 12 0x4B)</source>
        <translation>リモコンのキーを名前かコードで押します
(10 進か 0x 付き 16 進: zova3 key 12 0x4B)</translation>
    </message>
    <message>
        <source>hold the unit&apos;s picture, or let it run live</source>
        <translation>ZOVA-3 の映像を静止、または静止を解除</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>コマンドがありません</translation>
    </message>
    <message>
        <source>unknown command: %1</source>
        <translation>コマンドではありません: %1</translation>
    </message>
    <message>
        <source>option %1 does not belong to %2</source>
        <translation>オプション %1 は %2 では使えません</translation>
    </message>
    <message>
        <source>
Remote keys (name, code, face on the remote):
</source>
        <translation>
リモコンのキー (名前、コード、リモコンの表示):
</translation>
    </message>
    <message>
        <source>the ZOVA-3 cannot capture: set its FPGA SELECT to B2, then restart it</source>
        <translation>ZOVA-3 はキャプチャーできません。FPGA SELECT を B2 にして ZOVA-3 を再スタートしてください</translation>
    </message>
    <message>
        <source>picture %1 x %2, 24-bit RGB</source>
        <translation>画面 %1 x %2、RGB 24 ビット</translation>
    </message>
    <message>
        <source>capture</source>
        <translation>キャプチャー</translation>
    </message>
    <message>
        <source>capture interrupted; %1 not written</source>
        <translation>キャプチャーを中断しました。%1 は書いていません</translation>
    </message>
    <message>
        <source>the ZOVA-3 stopped answering during the read-out; %1 not written</source>
        <translation>読み出し中に ZOVA-3 が応答しなくなりました。%1 は書いていません</translation>
    </message>
    <message>
        <source>no input picture, or one whose size cannot be captured</source>
        <translation>入力映像が無いか、不適切です</translation>
    </message>
    <message>
        <source>%1: cannot be written</source>
        <translation>%1: 書き込めません</translation>
    </message>
    <message>
        <source>picture saved to %1</source>
        <translation>画面を %1 に保存しました</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation>フォルダがありません</translation>
    </message>
    <message>
        <source>its folder is not a folder</source>
        <translation>置き場所がフォルダではありません</translation>
    </message>
    <message>
        <source>no permission to write in its folder</source>
        <translation>フォルダに書き込む権限がありません</translation>
    </message>
    <message>
        <source>%1: cannot be written: %2</source>
        <translation>%1: 書き込めません: %2</translation>
    </message>
    <message>
        <source>the ZOVA-3 at %1 does not answer</source>
        <translation>%1 の ZOVA-3 が応答しません</translation>
    </message>
    <message>
        <source>no ZOVA-3 found (zova3 list shows the interfaces looked at)</source>
        <translation>ZOVA-3 が見つかりません (調べたインターフェースは zova3 list で見られます)</translation>
    </message>
    <message>
        <source>the connection to the ZOVA-3 was lost</source>
        <translation>ZOVA-3 との接続が切れました</translation>
    </message>
    <message>
        <source>%1: the ZOVA-3 never reported its check sum ready</source>
        <translation>%1: ZOVA-3 がチェックサムの準備完了を返しませんでした</translation>
    </message>
    <message>
        <source>ZOVA-3, would be used</source>
        <translation>ZOVA-3、これを使います</translation>
    </message>
    <message>
        <source>not a ZOVA-3</source>
        <translation>ZOVA-3 ではありません</translation>
    </message>
    <message>
        <source>ZOVA-3, no permission to open it</source>
        <translation>ZOVA-3、開く権限がありません</translation>
    </message>
    <message>
        <source>ZOVA-3, unusable (reports too short or unreadable)</source>
        <translation>ZOVA-3、使えません (レポートが短いか読めません)</translation>
    </message>
    <message>
        <source>ZOVA-3, not needed (an earlier one is used)</source>
        <translation>ZOVA-3、不要 (先に見つかったものを使います)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>no HID interfaces found</source>
        <translation>HID インターフェースが見つかりません</translation>
    </message>
    <message>
        <source>reports unknown</source>
        <translation>レポート長不明</translation>
    </message>
    <message>
        <source>in %1 out %2</source>
        <translation>入力 %1 出力 %2</translation>
    </message>
    <message>
        <source>ZOVA-3 answers at %1</source>
        <translation>%1 の ZOVA-3 が応答しました</translation>
    </message>
    <message>
        <source>key %1 (0x%2) sent</source>
        <translation>キー %1 (0x%2) を送りました</translation>
    </message>
    <message>
        <source>picture frozen</source>
        <translation>映像を静止しました</translation>
    </message>
    <message>
        <source>picture live</source>
        <translation>映像の静止を解除しました</translation>
    </message>
    <message>
        <source>the ZOVA-3 stopped answering while its timing area was read</source>
        <translation>タイミング領域の読み出し中に ZOVA-3 が応答しなくなりました</translation>
    </message>
    <message>
        <source>timing area saved to %1</source>
        <translation>タイミング領域を %1 に保存しました</translation>
    </message>
    <message>
        <source>%1: %2, unchanged</source>
        <translation>%1: %2、変更なし</translation>
    </message>
    <message>
        <source>not a timing parameter: %1</source>
        <translation>タイミングパラメーターではありません: %1</translation>
    </message>
    <message>
        <source>%1 takes 0 to %2, not %3</source>
        <translation>%1 は 0 から %2 までです (%3 は使えません)</translation>
    </message>
    <message>
        <source>timing area loaded from %1</source>
        <translation>タイミング領域を %1 から読み込みました</translation>
    </message>
    <message>
        <source>too large for an update package</source>
        <translation>アップデートパッケージとしては大きすぎます</translation>
    </message>
    <message>
        <source>not a text file</source>
        <translation>テキストファイルではありません</translation>
    </message>
    <message>
        <source>a quoted field has no closing quote</source>
        <translation>引用符が閉じていません</translation>
    </message>
    <message>
        <source>writing the package: do not switch the ZOVA-3 off</source>
        <translation>パッケージを書き込んでいます。ZOVA-3 の電源を切らないでください</translation>
    </message>
    <message>
        <source>%1 %2 at %3</source>
        <translation>%1 %2 を %3 に</translation>
    </message>
    <message>
        <source>update failed; the entries after the failed one were not written</source>
        <translation>アップデートに失敗しました。失敗した項目より後は書き込んでいません</translation>
    </message>
    <message>
        <source>update completed</source>
        <translation>アップデート&#x3000;正常終了</translation>
    </message>
    <message>
        <source>the package wrote no microcontroller program, so the microcontroller write was not started</source>
        <translation>パッケージにマイコンのプログラムがなかったので、マイコン書き込みは始めていません</translation>
    </message>
    <message>
        <source>interrupted: the microcontroller write was not started</source>
        <translation>中断しました。マイコン書き込みは始めていません</translation>
    </message>
    <message>
        <source>microcontroller write started: wait until the ZOVA-3&apos;s LED stops blinking, and do not switch it off</source>
        <translation>マイコン書き込みを始めました。ZOVA-3 の LED が点滅を終えるまで待ち、電源を切らないでください</translation>
    </message>
    <message>
        <source>when the LED has stopped blinking, the update is complete</source>
        <translation>LED の点滅が終われば、アップデートは完了です</translation>
    </message>
    <message>
        <source>Ctrl-C never cuts an image short, and by default not the package either:
the images of a package belong together. The first Ctrl-C says so and the
update goes on to its end. A second Ctrl-C stops it after the image being
written, leaving the unit half updated: no further entry is written, and
zova3 exits with status 130, naming the entries that were written.
</source>
        <translation>Ctrl-C でイメージの書き込みが途中で切れることはなく、通常はパッケージも最後まで
書き込みます。パッケージのイメージは組で使うものだからです。最初の Ctrl-C ではその旨を
表示して最後まで続けます。2 回目の Ctrl-C では書き込み中のイメージを終えたところで止め、
ZOVA-3 は一部だけ更新された状態になります。以降の項目は書き込まず、書き込んだ項目を
示して終了ステータス 130 で終わります。
</translation>
    </message>
    <message>
        <source>read one frame out of the unit into FILE, in the
format its extension names (.bmp: 24-bit BMP,
.png, .jpg, ...); the picture is live again
afterwards, or stays frozen with --freeze-only</source>
        <translation>ZOVA-3 から 1 画面を読み出し、拡張子の形式で FILE に
保存します (.bmp: 24 ビット BMP、.png、.jpg など)。
その後映像の静止を解除します。--freeze-only では
静止したままにします</translation>
    </message>
    <message>
        <source>the shell completion script</source>
        <translation>シェルの補完スクリプト</translation>
    </message>
    <message>
        <source>%1=%2: not a number</source>
        <translation>%1=%2: 数値ではありません</translation>
    </message>
    <message>
        <source>options -q and -v exclude each other</source>
        <translation>オプション -q と -v は同時に使えません</translation>
    </message>
    <message>
        <source>Usage:
</source>
        <translation>使い方:
</translation>
    </message>
    <message>
        <source>
Timing parameters (any case; decimal or 0x hexadecimal, each up to its
maximum):
</source>
        <translation>
タイミングパラメーター (大文字小文字を問わず、10 進か 0x 付き 16 進、
それぞれの最大値まで):
</translation>
    </message>
    <message>
        <source>
Timing parameters (timing set NAME=VALUE, any case, decimal or 0x hexadecimal):
</source>
        <translation>
タイミングパラメーター (timing set 名前=値、大文字小文字を問わず、10 進か 0x 付き 16 進):
</translation>
    </message>
    <message>
        <source>%1: cannot write .%2 pictures; the extension names the format: %3</source>
        <translation>%1: .%2 の画像は書けません。拡張子で形式を選びます: %3</translation>
    </message>
    <message>
        <source>%1 looks like an Intel HEX file: loading it would write its text into flash. Write HEX images with an update package (zova3 update), or give --raw to load the file as it is</source>
        <translation>%1 は Intel HEX ファイルのようです。読み込むとその文字がそのままフラッシュに書き込まれます。HEX イメージはアップデートパッケージで書き込むか (zova3 update)、そのまま書き込むには --raw を付けてください</translation>
    </message>
    <message>
        <source>%1 (zova3 %2--help shows the usage)</source>
        <translation>%1 (使い方は zova3 %2--help で見られます)</translation>
    </message>
    <message>
        <source>update stopped by Ctrl-C; the unit is half updated. Written: %1</source>
        <translation>Ctrl-C でアップデートを止めました。ZOVA-3 は一部だけ更新されています。書き込んだもの: %1</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>update --check sends nothing, so it takes no --mcu-write</source>
        <translation>update --check は何も送らないので --mcu-write は使えません</translation>
    </message>
    <message>
        <source>check the package whole without a unit and print
its plan: entries, flash ranges, frames, time</source>
        <translation>ZOVA-3 なしでパッケージ全体を確認し、計画を表示します:
項目、フラッシュの範囲、フレーム数、時間</translation>
    </message>
    <message>
        <source>
Exit status:
  0  success
  1  the operation failed (verification, refused file, unit lost)
  2  usage error
  3  no unit (none found, or the one found does not answer)
  4  the unit is in use by another program (vsadjust, vsupdate, zova3);
     nothing was sent
  130  update stopped by a second Ctrl-C after the image being written

Ctrl-C during update: the first says that the update runs to its end; a
second stops it after the image being written (zova3 update --help).
</source>
        <translation>
終了ステータス:
  0  成功
  1  操作に失敗 (確認の不一致、受け付けないファイル、接続切れ)
  2  使い方の誤り
  3  ZOVA-3 がない (見つからないか、応答しない)
  4  ZOVA-3 を別のプログラム (vsadjust、vsupdate、zova3) が使用中;
     何も送っていません
  130  2 回目の Ctrl-C で、書き込み中のイメージの後でアップデートを止めた

アップデート中の Ctrl-C: 1 回目は最後まで続けることを知らせ、2 回目は
書き込み中のイメージの後で止めます (zova3 update --help)。
</translation>
    </message>
    <message>
        <source>not inside the package&apos;s folder</source>
        <translation>パッケージのフォルダの外にあります</translation>
    </message>
    <message>
        <source>entry %1 (%2 %3): %4; nothing was written</source>
        <translation>%1 番目の項目 (%2 %3): %4。何も書き込んでいません</translation>
    </message>
    <message>
        <source>%1 %2, %3 bytes in %4 data frames, about %5 on a full-speed link</source>
        <translation>%1 %2、%3 バイトを %4 データフレームで、フルスピードのリンクで約 %5</translation>
    </message>
    <message>
        <source>image</source>
        <translation>イメージ</translation>
    </message>
    <message>
        <source>images</source>
        <translation>イメージ</translation>
    </message>
    <message>
        <source>entry %1: %2 %3 by %4: erases %5-%6, writes %7-%8, %9 bytes in %10 data frames, about %11</source>
        <translation>%1 番目: %2 %3 を %4 で: %5-%6 を消去、%7-%8 に書き込み、%9 バイトを %10 データフレームで、約 %11</translation>
    </message>
    <message>
        <source>total: %1</source>
        <translation>合計: %1</translation>
    </message>
    <message>
        <source>nothing to write</source>
        <translation>書き込むものがありません</translation>
    </message>
    <message>
        <source>plan: %1</source>
        <translation>計画: %1</translation>
    </message>
    <message>
        <source>the ZOVA-3 at %1 is in use by another program</source>
        <translation>%1 の ZOVA-3 は別のプログラムが使用中です</translation>
    </message>
    <message>
        <source>the ZOVA-3 at %1 is in use by %2, process %3</source>
        <translation>%1 の ZOVA-3 は %2 (プロセス %3) が使用中です</translation>
    </message>
    <message>
        <source>a recorded session (--record, ZOVA3_RECORD), one
line per exchange with command names and fields</source>
        <translation>記録したセッション (--record、ZOVA3_RECORD) を、やりとり
ごとに 1 行、コマンド名と内容で表示します</translation>
    </message>
    <message>
        <source>option %1 given twice</source>
        <translation>オプション %1 が二度指定されました</translation>
    </message>
    <message>
        <source>Usage: zova3 [--record FILE] [--device PATH] COMMAND [OPTIONS]
Drives a ZOVA-3 video scan converter from the command line, with the same
frames, pacing and checks as vsadjust and vsupdate.

Commands:
</source>
        <translation>使い方: zova3 [--record ファイル] [--device パス] コマンド [オプション]
ZOVA-3 映像スキャンコンバーターをコマンドラインから操作します。vsadjust や
vsupdate と同じフレーム、同じ間隔、同じ確認で送ります。

コマンド:
</translation>
    </message>
    <message>
        <source>%1 is not a ZOVA-3 that can be used; nothing was sent (zova3 list shows what it is)</source>
        <translation>%1 は使える ZOVA-3 ではありません。何も送っていません (zova3 list で何かがわかります)</translation>
    </message>
    <message>
        <source>  serial %1</source>
        <translation>  シリアル %1</translation>
    </message>
    <message>
        <source>the flash write runs to its end first</source>
        <translation>フラッシュへの書き込みを最後まで終えてから止めます</translation>
    </message>
    <message>
        <source>the update runs to its end; a second Ctrl-C stops it after the image being written, leaving the unit half updated</source>
        <translation>アップデートは最後まで続けます。もう一度 Ctrl-C を押すと書き込み中のイメージの後で止め、ZOVA-3 は一部だけ更新された状態になります</translation>
    </message>
    <message>
        <source>stopping after the image being written</source>
        <translation>書き込み中のイメージの後で止めます</translation>
    </message>
    <message>
        <source>  --record FILE                  before the command: write a trace of everything
                                 exchanged with the unit (also ZOVA3_RECORD=FILE)
</source>
        <translation>  --record FILE                  コマンドの前に: ZOVA-3 とのやりとりをすべて
                                 トレースに書き込む (ZOVA3_RECORD=FILE でも可)
</translation>
    </message>
    <message>
        <source>  --device PATH                  before the command: use this unit (a hidraw node
                                 or a virtual unit&apos;s socket; also ZOVA3_DEVICE)
</source>
        <translation>  --device PATH                  コマンドの前に: この ZOVA-3 を使う (hidraw ノード
                                 か仮想ユニットのソケット、ZOVA3_DEVICE でも可)
</translation>
    </message>
    <message>
        <source>  -q, --quiet                    errors only
</source>
        <translation>  -q, --quiet                    エラーだけを表示
</translation>
    </message>
    <message>
        <source>  -v, --verbose                  also one line per exchange with the unit, on
                                 stderr
</source>
        <translation>  -v, --verbose                  ZOVA-3 とのやりとりも 1 回 1 行で標準エラーに
                                 表示
</translation>
    </message>
    <message>
        <source>
Options:
  -h, --help                     this text; zova3 COMMAND --help: that
                                 command&apos;s usage alone
  --version                      the program&apos;s version
</source>
        <translation>
オプション:
  -h, --help                     この説明。zova3 コマンド --help ではその
                                 コマンドの使い方だけ
  --version                      プログラムのバージョン
</translation>
    </message>
    <message>
        <source>unknown kind</source>
        <translation>不明な種類です</translation>
    </message>
    <message>
        <source>incomplete: an entry is a kind, a file and an address</source>
        <translation>項目が足りません: 各項目は種類・ファイル・アドレスの三つです</translation>
    </message>
    <message>
        <source>no sleep inhibitor (%1): the computer may sleep during the write</source>
        <translation>スリープ抑止なし (%1): 書き込み中にコンピューターがスリープすることがあります</translation>
    </message>
    <message>
        <source>writing %1 into the ZOVA-3&apos;s flash</source>
        <translation>%1 を ZOVA-3 のフラッシュに書き込み中</translation>
    </message>
    <message>
        <source>entry %1 (%2 %3)</source>
        <translation>%1 番目の項目 (%2 %3)</translation>
    </message>
    <message>
        <source>completed: %1</source>
        <translation>完了: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>cut: %1; its part of the flash is erased or half written</source>
        <translation>中断: %1。その部分のフラッシュは消去されたか、途中まで書き込まれています</translation>
    </message>
    <message>
        <source>keep the ZOVA-3 switched on and connected until it is updated</source>
        <translation>アップデートが終わるまで ZOVA-3 の電源を切らず、接続したままにしてください</translation>
    </message>
    <message>
        <source>running the same package again rewrites every image: zova3 update %1</source>
        <translation>同じパッケージをもう一度実行すると、すべてのイメージを書き直します: zova3 update %1</translation>
    </message>
    <message>
        <source>updating the ZOVA-3 from %1</source>
        <translation>%1 で ZOVA-3 をアップデート中</translation>
    </message>
    <message>
        <source>starting the ZOVA-3&apos;s microcontroller write</source>
        <translation>ZOVA-3 のマイコン書き込みを開始</translation>
    </message>
    <message>
        <source>
Options of every command:
</source>
        <translation>
どのコマンドにも使えるオプション:
</translation>
    </message>
    <message>
        <source>usage error</source>
        <translation>使い方の誤り</translation>
    </message>
    <message>
        <source>no ZOVA-3 found</source>
        <translation>ZOVA-3 が見つかりません</translation>
    </message>
    <message>
        <source>the ZOVA-3 is in use by another program</source>
        <translation>ZOVA-3 は他のプログラムが使用中です</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>中断されました</translation>
    </message>
    <message>
        <source>the operation failed</source>
        <translation>操作に失敗しました</translation>
    </message>
    <message>
        <source>this text, or the usage of one command</source>
        <translation>この説明、または一つのコマンドの使い方</translation>
    </message>
    <message>
        <source>no key of the remote has the code %1</source>
        <translation>コード %1 のキーはリモコンにありません</translation>
    </message>
    <message>
        <source>%1 and %2 hold the same fourteen parameters</source>
        <translation>%1 と %2 の十四のパラメーターは同じです</translation>
    </message>
    <message>
        <source>%1 and %2 differ in %3 of the fourteen parameters</source>
        <translation>%1 と %2 は十四のパラメーターのうち %3 個が違います</translation>
    </message>
    <message>
        <source>the ZOVA-3</source>
        <translation>ZOVA-3</translation>
    </message>
    <message>
        <source>the fourteen timing parameters of the unit, or of
a timing file without a unit</source>
        <translation>ZOVA-3 の十四のタイミングパラメーター、または
ZOVA-3 なしでタイミングファイルのもの</translation>
    </message>
    <message>
        <source>compare a timing file with another, or with the
unit, parameter by parameter: exit 0 when they are
equal, 1 when they differ</source>
        <translation>タイミングファイルを別のファイルまたは ZOVA-3 と
パラメーターごとに比べる: 同じなら終了コード 0、
違えば 1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an address in the flash (&amp;H0 to &amp;HFFFFFF)</source>
        <translation>&quot;%1&quot; はフラッシュのアドレスではありません (&amp;H0 から &amp;HFFFFFF)</translation>
    </message>
    <message>
        <source>the microcontroller write is still to be started: run the update again with --mcu-write, which writes every image again first</source>
        <translation>マイコン書き込みがまだです。--mcu-write を付けてアップデートをもう一度実行してください。その際すべてのイメージをもう一度書き込んでから始めます</translation>
    </message>
    <message>
        <source>usage: zova3 %1</source>
        <translation>使い方: zova3 %1</translation>
    </message>
    <message>
        <source>  --json                         the report as one JSON document on stdout
                                 (list, check, timing show, update, load,
                                 capture); a failure as {&quot;error&quot;: ...}
</source>
        <translation>  --json                         結果を 1 つの JSON 文書として標準出力に
                                 (list, check, timing show, update, load,
                                 capture)。失敗は {&quot;error&quot;: ...} として
</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes: a command file at 0xE8000 may hold at most 65536 (64 KiB), or it would overwrite the firmware at 0xF8000; nothing was sent</source>
        <translation>%1 は %2 バイトあります。0xE8000 に書くコマンドファイルは 65536 バイト (64 KiB) までです。超えると 0xF8000 のファームウェアを上書きします。何も送っていません</translation>
    </message>
    <message>
        <source>%1 from 0x%2 would overwrite the firmware (0xF8000 to 0xFFFFF, or the short image at 0x1F1000); nothing was sent. Give --overwrite-firmware to write it there anyway</source>
        <translation>0x%2 からの %1 はファームウェア (0xF8000～0xFFFFF、または 0x1F1000 のショートイメージ) を上書きします。何も送っていません。それでも書き込むには --overwrite-firmware を付けてください</translation>
    </message>
    <message>
        <source>write a command file into flash (default 0xE8000)
and verify it; a file that looks like Intel HEX
is refused unless --raw is given, and one that
would reach the firmware (0xF8000 to 0xFFFFF,
0x1F1000) unless --overwrite-firmware is given</source>
        <translation>コマンドファイルをフラッシュに書き込んで確認します
(既定のアドレスは 0xE8000)。Intel HEX らしいファイルは
--raw を付けない限り、ファームウェア (0xF8000～0xFFFFF、
0x1F1000) に届くファイルは --overwrite-firmware を
付けない限り書き込みません</translation>
    </message>
    <message>
        <source>parameter</source>
        <translation>パラメーター</translation>
    </message>
    <message>
        <source>option --note given twice</source>
        <translation>オプション --note が二度指定されました</translation>
    </message>
    <message>
        <source>usage: zova3 timing show|save|load|set|diff|profile ...</source>
        <translation>使い方: zova3 timing show|save|load|set|diff|profile ...</translation>
    </message>
    <message>
        <source>option --note belongs to timing profile save, not timing %1</source>
        <translation>オプション --note は timing profile save のもので、timing %1 では使えません</translation>
    </message>
    <message>
        <source>the saved timing profiles, with the input size
each was tuned for</source>
        <translation>保存したタイミングプロファイルと、それぞれを
調整した入力の大きさ</translation>
    </message>
    <message>
        <source>the unit&apos;s timing area as a named profile</source>
        <translation>ZOVA-3 のタイミング領域を名前つきプロファイルに保存</translation>
    </message>
    <message>
        <source>a profile into the unit, as timing load does</source>
        <translation>プロファイルを timing load と同じように ZOVA-3 に読み込む</translation>
    </message>
    <message>
        <source>the fourteen timing parameters of a profile</source>
        <translation>プロファイルの十四のタイミングパラメーター</translation>
    </message>
    <message>
        <source>compare a profile with another, or with the unit</source>
        <translation>プロファイルを別のプロファイルまたは ZOVA-3 と比べる</translation>
    </message>
    <message>
        <source>give a profile another name</source>
        <translation>プロファイルの名前を変える</translation>
    </message>
    <message>
        <source>delete a profile</source>
        <translation>プロファイルを削除する</translation>
    </message>
    <message>
        <source>a timing file as a profile</source>
        <translation>タイミングファイルをプロファイルにする</translation>
    </message>
    <message>
        <source>a profile as a 257-byte timing file</source>
        <translation>プロファイルを 257 バイトのタイミングファイルに書く</translation>
    </message>
    <message>
        <source>the profiles tuned for the input picture the unit
reports now</source>
        <translation>ZOVA-3 がいま報告する入力画像に合わせて調整した
プロファイル</translation>
    </message>
    <message>
        <source>profile %1 is damaged and was left out (%2)</source>
        <translation>プロファイル %1 は壊れているので除きました(%2)</translation>
    </message>
    <message>
        <source>no profile named %1; there are no profiles</source>
        <translation>%1 という名前のプロファイルはありません。プロファイルは一つもありません</translation>
    </message>
    <message>
        <source>no profile named %1; profiles: %2</source>
        <translation>%1 という名前のプロファイルはありません。プロファイル: %2</translation>
    </message>
    <message>
        <source>a profile named %1 exists already</source>
        <translation>%1 という名前のプロファイルはすでにあります</translation>
    </message>
    <message>
        <source>profile %1 is damaged: its timing data cannot be loaded</source>
        <translation>プロファイル %1 は壊れています: タイミングデータを読み込めません</translation>
    </message>
    <message>
        <source>not a profile name: %1 (a name is some text without control characters)</source>
        <translation>プロファイルの名前になりません: %1(名前は制御文字を含まない文字列です)</translation>
    </message>
    <message>
        <source>timing area saved as profile %1, tuned for input %2</source>
        <translation>タイミング領域をプロファイル %1 に保存しました(入力 %2 用)</translation>
    </message>
    <message>
        <source>timing area saved as profile %1</source>
        <translation>タイミング領域をプロファイル %1 に保存しました</translation>
    </message>
    <message>
        <source>timing area loaded from profile %1</source>
        <translation>プロファイル %1 からタイミング領域を読み込みました</translation>
    </message>
    <message>
        <source>profile %1 is now %2</source>
        <translation>プロファイル %1 の名前を %2 にしました</translation>
    </message>
    <message>
        <source>profile %1 removed</source>
        <translation>プロファイル %1 を削除しました</translation>
    </message>
    <message>
        <source>%1 imported as profile %2</source>
        <translation>%1 をプロファイル %2 として取り込みました</translation>
    </message>
    <message>
        <source>profile %1 exported to %2</source>
        <translation>プロファイル %1 を %2 に書き出しました</translation>
    </message>
    <message>
        <source>the ZOVA-3 reports no input signal</source>
        <translation>ZOVA-3 は入力信号がないと報告しています</translation>
    </message>
    <message>
        <source>no profile was tuned for input %1</source>
        <translation>入力 %1 用に調整したプロファイルはありません</translation>
    </message>
    <message>
        <source>tuned for input %1:</source>
        <translation>入力 %1 用に調整したプロファイル:</translation>
    </message>
    <message>
        <source>usage: zova3 timing profile list|save|apply|show|diff|rename|remove|import|export|match ...</source>
        <translation>使い方: zova3 timing profile list|save|apply|show|diff|rename|remove|import|export|match ...</translation>
    </message>
    <message>
        <source>option --json belongs to timing profile list, show and match, not timing profile %1</source>
        <translation>オプション --json は timing profile list、show、match のもので、timing profile %1 では使えません</translation>
    </message>
    <message>
        <source>option --note belongs to timing profile save, not timing profile %1</source>
        <translation>オプション --note は timing profile save のもので、timing profile %1 では使えません</translation>
    </message>
</context>
</TS>
