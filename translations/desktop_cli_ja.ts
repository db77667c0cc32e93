<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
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
</TS>
