<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>capture</name>
    <message>
        <source>静止中</source>
        <translation>Frozen</translation>
    </message>
    <message>
        <source>静止</source>
        <translation>Freeze</translation>
    </message>
    <message>
        <source>ZOVA-3 Capture Tool</source>
        <translation>ZOVA-3 Capture Tool</translation>
    </message>
    <message>
        <source>キャプチャー</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>BMP保存</source>
        <translation>Save BMP</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>キャプチャー画像</source>
        <translation>Captured picture</translation>
    </message>
    <message>
        <source>ZOVA-3 Capture 準備完了<byte value="xd"/>
キャプチャー操作中は本体やリモコンのボタンを操作しないでください。</source>
        <translation>ZOVA-3 Capture ready.<byte value="xd"/>
Do not press any key on the unit or the remote while capturing.</translation>
    </message>
    <message>
        <source>ZOVA-3 FPGA SELECTをB2にしてください。 <byte value="xd"/>
ZOVA-3と本アプリを再スタートしてください。</source>
        <translation>Set FPGA SELECT on the ZOVA-3 to B2,<byte value="xd"/>
then restart the ZOVA-3 and this program.</translation>
    </message>
    <message>
        <source>画面情報：水平SIZE= %1dot , 垂直SIZE= %2dot , RGB&#x3000;24bit</source>
        <translation>Picture: %1 x %2 dots, 24-bit RGB</translation>
    </message>
    <message>
        <source>入力映像が無いか、不適切です。</source>
        <translation>No video input, or the input cannot be captured.</translation>
    </message>
    <message>
        <source>ファイルを保存</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)</source>
        <translation>24-bit Bitmap (*.bmp)</translation>
    </message>
</context>
<context>
    <name>desktop</name>
    <message>
        <source>ZOVA-3は他のプログラムが使用中です。</source>
        <translation>The ZOVA-3 is in use by another program.</translation>
    </message>
    <message>
        <source>ZOVA-3は%1（プロセス %2）が使用中です。</source>
        <translation>The ZOVA-3 is in use by %1 (process %2).</translation>
    </message>
    <message>
        <source>上書きの確認</source>
        <translation>Confirm Replace</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
置き換えますか?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>desktop cli</name>
    <message>
        <source>%1: %2 (ZOVA3_DEVICE) is not a ZOVA-3 that can be used; nothing is sent to it
</source>
        <translation>%1: %2 (ZOVA3_DEVICE) is not a ZOVA-3 that can be used; nothing is sent to it
</translation>
    </message>
    <message>
        <source>%1: no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set)
</source>
        <translation>%1: no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set)
</translation>
    </message>
    <message>
        <source>%1: no display to show its window on (no X server at DISPLAY=%2)
</source>
        <translation>%1: no display to show its window on (no X server at DISPLAY=%2)
</translation>
    </message>
    <message>
        <source>Opens the ZOVA-3 adjustment tool: live adjustment of the unit&apos;s signal timing
(with timing data files), its remote-control keys, frame capture to BMP files
and a command-file load into its flash.
</source>
        <translation>Opens the ZOVA-3 adjustment tool: live adjustment of the unit&apos;s signal timing
(with timing data files), its remote-control keys, frame capture to BMP files
and a command-file load into its flash.
</translation>
    </message>
    <message>
        <source>Opens the ZOVA-3 updater: writes the images of an update package (*.z3b)
into the unit&apos;s flash, verifies each one, and starts the rewrite of its
microcontroller.
</source>
        <translation>Opens the ZOVA-3 updater: writes the images of an update package (*.z3b)
into the unit&apos;s flash, verifies each one, and starts the rewrite of its
microcontroller.
</translation>
    </message>
    <message>
        <source>Usage: %1 [--help | --version]
</source>
        <translation>Usage: %1 [--help | --version]
</translation>
    </message>
    <message>
        <source>The unit is looked for among the hidraw nodes, then among the virtual units
(zova3-sim). See %1(1).

  --help     print this text and exit
  --version  print the version and exit
</source>
        <translation>The unit is looked for among the hidraw nodes, then among the virtual units
(zova3-sim). See %1(1).

  --help     print this text and exit
  --version  print the version and exit
</translation>
    </message>
</context>
<context>
    <name>devicelink</name>
    <message>
        <source>access to the ZOVA-3 at %1 was denied; install the udev rule 60-zova3.rules and re-plug the unit, or log in at the seat</source>
        <translation>access to the ZOVA-3 at %1 was denied; install the udev rule 60-zova3.rules and re-plug the unit, or log in at the seat</translation>
    </message>
</context>
<context>
    <name>flash</name>
    <message>
        <source>ファイル オープン&#x3000;エラー</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>Chack sum=%1  Write OK  rom=%2 file=%3</source>
        <translation>Checksum=%1  Write OK  rom=%2 file=%3</translation>
    </message>
    <message>
        <source>Check sum=%1  Write OK  rom=%2 file=%3</source>
        <translation>Checksum=%1  Write OK  rom=%2 file=%3</translation>
    </message>
    <message>
        <source>Write error  rom=%1 file=%2</source>
        <translation>Write error  rom=%1 file=%2</translation>
    </message>
    <message>
        <source>Erace</source>
        <translation>Erasing</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>%1  Download</source>
        <translation>%1  Downloading</translation>
    </message>
    <message>
        <source>Download End</source>
        <translation>Download finished</translation>
    </message>
    <message>
        <source>check sum start</source>
        <translation>Verifying checksum</translation>
    </message>
    <message>
        <source>%1byte</source>
        <translation>%1 bytes</translation>
    </message>
</context>
<context>
    <name>microcontroller</name>
    <message>
        <source>ZOVA-3 CPU書き込み</source>
        <translation>ZOVA-3 CPU Write</translation>
    </message>
    <message>
        <source>マイコン書き込みボタンを押してください。
マイコン書き込み中はZOVA-3の電源を切らないでください
。
</source>
        <translation>Press Write CPU.
Do not switch off the ZOVA-3 while its CPU is being written.
</translation>
    </message>
    <message>
        <source>マイコン&#x3000;書き込み</source>
        <translation>Write CPU</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>案内</source>
        <translation>Instructions</translation>
    </message>
    <message>
        <source>ZOVA-3のLEDが点滅終了するまでお待ちください。
点滅終了後、本ソフトを終了してください。</source>
        <translation>Wait until the ZOVA-3 LED stops blinking.
Then exit this program.</translation>
    </message>
    <message>
        <source>ZOVA-3のマイコン書き込みの開始</source>
        <translation>Starting the ZOVA-3&apos;s CPU write</translation>
    </message>
</context>
<context>
    <name>remote</name>
    <message>
        <source>電源</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>サイズ %1</source>
        <translation>Size %1</translation>
    </message>
    <message>
        <source>音量 %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>ミキサ %1</source>
        <translation>Mixer %1</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Up left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Up right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Down left</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Down right</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>上/左</source>
        <translation>Up/Left</translation>
    </message>
    <message>
        <source>下/右</source>
        <translation>Down/Right</translation>
    </message>
    <message>
        <source>ZOVA-3&#x3000;リモコン</source>
        <translation>ZOVA-3 Remote</translation>
    </message>
    <message>
        <source>入力切替</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>カーソル</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>ヘッドホン</source>
        <translation>Headphones</translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Vol</translation>
    </message>
    <message>
        <source>ミキサ</source>
        <translation>Mixer</translation>
    </message>
    <message>
        <source>ステータス</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>PC/AV</source>
        <translation>PC/AV</translation>
    </message>
    <message>
        <source>ビデオ1</source>
        <translation>Video 1</translation>
    </message>
    <message>
        <source>ビデオ2</source>
        <translation>Video 2</translation>
    </message>
    <message>
        <source>S入力1</source>
        <translation>S-Video 1</translation>
    </message>
    <message>
        <source>S入力2</source>
        <translation>S-Video 2</translation>
    </message>
    <message>
        <source>D入力1</source>
        <translation>D-In 1</translation>
    </message>
    <message>
        <source>D入力2</source>
        <translation>D-In 2</translation>
    </message>
    <message>
        <source>D入力3</source>
        <translation>D-In 3</translation>
    </message>
    <message>
        <source>ゲーム</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>PCinP</source>
        <translation>PCinP</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>ガイド</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>静止</source>
        <translation>Freeze</translation>
    </message>
    <message>
        <source>PCマッチ</source>
        <translation>PC Match</translation>
    </message>
    <message>
        <source>アスペクト</source>
        <translation>Aspect</translation>
    </message>
    <message>
        <source>メニュー</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>AV</source>
        <translation>AV</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
</context>
<context>
    <name>remote headphones</name>
    <message>
        <source>ラウド</source>
        <translation>Loud</translation>
    </message>
    <message>
        <source>消音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Down</translation>
    </message>
</context>
<context>
    <name>timing</name>
    <message>
        <source>入力信号タイミング</source>
        <translation>Input timing</translation>
    </message>
    <message>
        <source>入力信号Clamp</source>
        <translation>Input clamp</translation>
    </message>
    <message>
        <source>出力同期タイミング</source>
        <translation>Output sync timing</translation>
    </message>
    <message>
        <source>出力信号タイミング</source>
        <translation>Output timing</translation>
    </message>
    <message>
        <source>ZOVA-3 入出力映像タイミングDataを保存</source>
        <translation>Save ZOVA-3 Timing Data</translation>
    </message>
    <message>
        <source>ZOVA-3 入出力映像タイミングDataを読込</source>
        <translation>Load ZOVA-3 Timing Data</translation>
    </message>
    <message>
        <source>入出力映像信号調整</source>
        <translation>Video Timing</translation>
    </message>
    <message>
        <source>data save</source>
        <translation>Save data</translation>
    </message>
    <message>
        <source>data load</source>
        <translation>Load data</translation>
    </message>
    <message>
        <source>256 バイトより短いです</source>
        <translation>shorter than 256 bytes</translation>
    </message>
    <message>
        <source>12 ビットの値が 4095 を超えています</source>
        <translation>a 12-bit value above 4095</translation>
    </message>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>大きすぎます</source>
        <translation>too large</translation>
    </message>
    <message>
        <source>読み込めません</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>%1 は 0 から %2 までです</source>
        <translation>%1 takes 0 to %2</translation>
    </message>
    <message>
        <source>%1 は使えません：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>timing profiles</name>
    <message>
        <source>プロファイルを保存</source>
        <translation>Save Profile</translation>
    </message>
    <message>
        <source>プロファイル %1 はすでにあります。置き換えますか?</source>
        <translation>Profile %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>タイミングプロファイル</source>
        <translation>Timing profiles</translation>
    </message>
    <message>
        <source>名前:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>名前を付けて保存...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>名前の変更...</source>
        <translation>Rename...</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>プロファイルの名前を変更</source>
        <translation>Rename Profile</translation>
    </message>
    <message>
        <source>プロファイルの削除</source>
        <translation>Delete Profile</translation>
    </message>
    <message>
        <source>プロファイル %1 を削除しますか?</source>
        <translation>Delete profile %1?</translation>
    </message>
    <message>
        <source>入力に合うもの</source>
        <translation>Match input</translation>
    </message>
    <message>
        <source>%1 (入力に合う)</source>
        <translation>%1 (matches the input)</translation>
    </message>
</context>
<context>
    <name>trace</name>
    <message>
        <source>no &quot;format&quot;: &quot;zova3-trace&quot; field</source>
        <translation>no &quot;format&quot;: &quot;zova3-trace&quot; field</translation>
    </message>
    <message>
        <source>its &quot;version&quot; field is not MAJOR.MINOR</source>
        <translation>its &quot;version&quot; field is not MAJOR.MINOR</translation>
    </message>
    <message>
        <source>the trace is in format %1.%2, newer than this program reads (%3.x); a newer zova3 reads it</source>
        <translation>the trace is in format %1.%2, newer than this program reads (%3.x); a newer zova3 reads it</translation>
    </message>
    <message>
        <source>its &quot;interface&quot; field lacks path, vendor, product, version or a length</source>
        <translation>its &quot;interface&quot; field lacks path, vendor, product, version or a length</translation>
    </message>
    <message>
        <source>no &quot;e&quot; field</source>
        <translation>no &quot;e&quot; field</translation>
    </message>
    <message>
        <source>no &quot;t&quot; field with its time in microseconds</source>
        <translation>no &quot;t&quot; field with its time in microseconds</translation>
    </message>
    <message>
        <source>its &quot;data&quot; field is not a report in hexadecimal</source>
        <translation>its &quot;data&quot; field is not a report in hexadecimal</translation>
    </message>
    <message>
        <source>an input report needs &quot;n&quot; (at least its bytes) and &quot;wait&quot;</source>
        <translation>an input report needs &quot;n&quot; (at least its bytes) and &quot;wait&quot;</translation>
    </message>
    <message>
        <source>a timed-out read needs &quot;wait&quot;</source>
        <translation>a timed-out read needs &quot;wait&quot;</translation>
    </message>
    <message>
        <source>a found unit needs path, vendor, product, version and both lengths</source>
        <translation>a found unit needs path, vendor, product, version and both lengths</translation>
    </message>
    <message>
        <source>unknown event &quot;%1&quot; in its &quot;e&quot; field</source>
        <translation>unknown event &quot;%1&quot; in its &quot;e&quot; field</translation>
    </message>
    <message>
        <source>line %1 is not a trace event: %2</source>
        <translation>line %1 is not a trace event: %2</translation>
    </message>
    <message>
        <source>line %1 is not a trace header: %2</source>
        <translation>line %1 is not a trace header: %2</translation>
    </message>
    <message>
        <source>not one JSON object</source>
        <translation>not one JSON object</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>an empty trace: no header line</source>
        <translation>an empty trace: no header line</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>cannot read %1</translation>
    </message>
</context>
<context>
    <name>unit</name>
    <message>
        <source>ZOVA-3との接続が切れました。</source>
        <translation>ZOVA-3 disconnected.</translation>
    </message>
    <message>
        <source>ZOVA-3から応答がありません。</source>
        <translation>ZOVA-3 is not responding.</translation>
    </message>
    <message>
        <source>%1 へのアクセスが拒否されました。</source>
        <translation>Access to %1 denied.</translation>
    </message>
</context>
<context>
    <name>vsadjust</name>
    <message>
        <source>ファイルを開く</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>ZOVA-3 映像信号調整TOOL Ver 1.11</source>
        <translation>ZOVA-3 Video Adjustment Tool Ver 1.11</translation>
    </message>
    <message>
        <source>接続状態</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>zova cmd&#x3000;load</source>
        <translation>Load commands</translation>
    </message>
    <message>
        <source>入出力映像信号調整</source>
        <translation>Video timing</translation>
    </message>
    <message>
        <source>リモートコントロール</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>キャプチャー</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>ＺＯＶＡ－３&#x3000;No&#x3000;Ｃｏｎｎｅｃｔ</source>
        <translation>ZOVA-3 not connected.</translation>
    </message>
    <message>
        <source>ＺＯＶＡ－３&#x3000;No&#x3000;Ｃｏｎｎｅｃｔ&#x3000;%1</source>
        <translation>ZOVA-3 not connected. %1</translation>
    </message>
    <message>
        <source>ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ</source>
        <translation>ZOVA-3 connected.</translation>
    </message>
    <message>
        <source>ZOVA-3のフラッシュへの書き込み：%1</source>
        <translation>Writing %1 into the ZOVA-3&apos;s flash</translation>
    </message>
    <message>
        <source>Intel HEX形式のファイルです。何も書き込んでいません。</source>
        <translation>An Intel HEX file: nothing was written.</translation>
    </message>
    <message>
        <source>ファイルが空です。何も書き込んでいません。</source>
        <translation>The file is empty: nothing was written.</translation>
    </message>
    <message>
        <source>ファイルが64KiB（65536バイト）を超えています。0xF8000のファームウェアを上書きするため、何も書き込んでいません。</source>
        <translation>The file is larger than 64 KiB (65536 bytes) and would overwrite the firmware at 0xF8000: nothing was written.</translation>
    </message>
</context>
<context>
    <name>vsupdate</name>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>File not found.</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>Not a regular file.</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます。</source>
        <translation>File too large.</translation>
    </message>
    <message>
        <source>ファイルが空です。</source>
        <translation>File is empty.</translation>
    </message>
    <message>
        <source>ファイルの形式が正しくありません。</source>
        <translation>Invalid file format.</translation>
    </message>
    <message>
        <source>書き込み中にファイルが変わりました。</source>
        <translation>File changed while being written.</translation>
    </message>
    <message>
        <source>ファイルを読み込めません。</source>
        <translation>Cannot read the file.</translation>
    </message>
    <message>
        <source>テキストファイルではありません。</source>
        <translation>Not a text file.</translation>
    </message>
    <message>
        <source>引用符が閉じていません。</source>
        <translation>Unclosed quotation mark.</translation>
    </message>
    <message>
        <source>パッケージのフォルダの外にあります。</source>
        <translation>Outside the package folder.</translation>
    </message>
    <message>
        <source>アドレスが正しくありません。</source>
        <translation>Invalid address.</translation>
    </message>
    <message>
        <source>ZOVA-3の電源を切らないでください。</source>
        <translation>Do not switch off the ZOVA-3.</translation>
    </message>
    <message>
        <source>ZOVA-3 アップデート&#x3000;ツール&#x3000;Ver1.21</source>
        <translation>ZOVA-3 Update Tool Ver1.21</translation>
    </message>
    <message>
        <source>アップデート</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>進行状況</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>ZOVA-3を認識できません。</source>
        <translation>ZOVA-3 not found.</translation>
    </message>
    <message>
        <source>ZOVA-3の電源を入れて本ソフトを再起動してください。</source>
        <translation>Switch on the ZOVA-3 and connect it; it is found when it appears.</translation>
    </message>
    <message>
        <source>ZOVA-3を認識しました。</source>
        <translation>ZOVA-3 connected.</translation>
    </message>
    <message>
        <source>正常接続されています。</source>
        <translation>Connection OK.</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>アップデート&#x3000;正常終了</source>
        <translation>Update complete</translation>
    </message>
    <message>
        <source>書き込みエラーが発生しました。</source>
        <translation>A write error occurred.</translation>
    </message>
    <message>
        <source>%1番目: %2&#x3000;何も書き込んでいません。</source>
        <translation>Entry %1: %2 Nothing was written.</translation>
    </message>
    <message>
        <source>書き込むものがありません。</source>
        <translation>Nothing to write.</translation>
    </message>
    <message>
        <source>種類「%1」が正しくありません。</source>
        <translation>Unknown kind &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1番目 %2</source>
        <translation>entry %1 %2</translation>
    </message>
    <message>
        <source>完了：%1&#x3000;中断：%2&#x3000;ZOVA-3の電源を切らず、接続したままにしてください。同じパッケージをもう一度実行すると、すべてのイメージを書き直します。</source>
        <translation>Completed: %1  Cut: %2  Keep the ZOVA-3 switched on and connected. Running the same update package again rewrites every image.</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>ZOVA-3のアップデート：%1</source>
        <translation>Updating the ZOVA-3: %1</translation>
    </message>
    <message>
        <source>項目が足りません。</source>
        <translation>Incomplete entry: a kind, a file and an address are needed.</translation>
    </message>
</context>
</TS>
