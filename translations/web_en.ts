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
        <source>ファームウェアのアップデート</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>パッケージとイメージを選ぶ...</source>
        <translation>Choose the package and its images...</translation>
    </message>
    <message>
        <source>フォルダーを選ぶ...</source>
        <translation>Choose a folder...</translation>
    </message>
    <message>
        <source>パッケージとイメージは、ここにドロップすることもできます。</source>
        <translation>You can also drop the package and its images here.</translation>
    </message>
    <message>
        <source>アップデートパッケージ（.z3b）を一つ、イメージと一緒に選んでください。</source>
        <translation>Choose one update package (.z3b) together with its images.</translation>
    </message>
    <message>
        <source>見つからないファイル：%1&#x3000;追加してください。</source>
        <translation>Missing: %1. Add it.</translation>
    </message>
    <message>
        <source>%1番目 %2 %3：%4-%5、%6バイト、約%7秒</source>
        <translation>Entry %1: %2 %3 at %4-%5, %6 bytes, about %7 s</translation>
    </message>
    <message>
        <source>合計：%1バイト、約%2秒</source>
        <translation>Total: %1 bytes, about %2 s</translation>
    </message>
    <message>
        <source>このイメージ</source>
        <translation>This image</translation>
    </message>
    <message>
        <source>%1番目 %2：ZOVA-3のサム %3、ファイルのサム %4</source>
        <translation>Entry %1 %2: the ZOVA-3&apos;s sum %3, the file&apos;s sum %4</translation>
    </message>
    <message>
        <source>ZOVA-3をアップデートしています。</source>
        <translation>Updating the ZOVA-3.</translation>
    </message>
    <message>
        <source>書き込みが終わるまで、このタブを前面に置いたままにしてください。</source>
        <translation>Keep this tab in front until the write has ended.</translation>
    </message>
    <message>
        <source>ZOVA-3が戻りました。</source>
        <translation>The ZOVA-3 is back.</translation>
    </message>
    <message>
        <source>ZOVA-3は別のタブが使用中です。</source>
        <translation>The ZOVA-3 is in use by another tab.</translation>
    </message>
    <message>
        <source>同じパッケージをもう一度書き込む</source>
        <translation>Write the same package again</translation>
    </message>
</context>
</TS>
