<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>web</name>
    <message>
        <source>ZOVA-3に接続</source>
        <translation>Connect to the ZOVA-3</translation>
    </message>
    <message>
        <source>入出力映像信号調整を閉じる</source>
        <translation>Close video timing</translation>
    </message>
    <message>
        <source>トレースをダウンロード</source>
        <translation>Download the trace</translation>
    </message>
    <message>
        <source>このブラウザーはZOVA-3と通信できません（WebHIDがありません）。パソコンのChrome、Edge、Operaで開いてください。</source>
        <translation>This browser cannot talk to the ZOVA-3 (it has no WebHID). Open the page in Chrome, Edge or Opera on a computer.</translation>
    </message>
    <message>
        <source>リモコンのキー</source>
        <translation>Remote keys</translation>
    </message>
    <message>
        <source>プロファイルを読み込む...</source>
        <translation>Import profile...</translation>
    </message>
    <message>
        <source>プロファイルを書き出す</source>
        <translation>Export profile</translation>
    </message>
    <message>
        <source>PNG保存</source>
        <translation>Save PNG</translation>
    </message>
    <message>
        <source>キャプチャーを停止しました。</source>
        <translation>Capture stopped.</translation>
    </message>
    <message>
        <source>ZOVA-3はキャプチャーできません。FPGA SELECTをB2にして、ZOVA-3を再スタートしてください。</source>
        <translation>The ZOVA-3 cannot capture. Set its FPGA SELECT to B2, then restart the ZOVA-3.</translation>
    </message>
</context>
</TS>
