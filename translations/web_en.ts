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
    <message>
        <source>ZOVA-3をパソコンのUSB端子につないでから、「ZOVA-3に接続」を押してください。</source>
        <translation>Plug the ZOVA-3 into the computer&apos;s USB port, then press “Connect to the ZOVA-3”.</translation>
    </message>
    <message>
        <source>このページは安全でない接続（http://）で開かれているため、ブラウザーはZOVA-3との通信（WebHID）を許しません。https:// のアドレスか、このパソコンの localhost で開いてください。</source>
        <translation>This page was opened over an insecure connection (http://), so the browser does not let it talk to the ZOVA-3 (WebHID). Open it at an https:// address, or at localhost on this computer.</translation>
    </message>
    <message>
        <source>ZOVA-3は見つかりましたが、システムがこのブラウザーにZOVA-3を開くことを許しませんでした。</source>
        <translation>The ZOVA-3 was found, but the system did not let this browser open it.</translation>
    </message>
    <message>
        <source>Linuxでは、udevのルールで許されたユーザーだけがZOVA-3を開けます。Debianパッケージが入れるルールは、このパソコンにログインしている人にだけ、ZOVA-3だけを開くことを許します。パッケージを入れていないときは、次の2つのコマンドでそのルールを置き、ZOVA-3をつなぎ直してください。</source>
        <translation>On Linux, only a user whom a udev rule allows may open the ZOVA-3. The rule the Debian package installs lets the person logged in at this computer open the ZOVA-3, and nothing else. Without the package, these two commands put that rule in place; then plug the ZOVA-3 in again.</translation>
    </message>
    <message>
        <source>電源とケーブルを確かめ、ZOVA-3をつなぎ直してから、もう一度「ZOVA-3に接続」を押してください。</source>
        <translation>Check the power and the cable, plug the ZOVA-3 in again, then press “Connect to the ZOVA-3” once more.</translation>
    </message>
    <message>
        <source>ZOVA-3が複数あります。使うものを一覧から選んでください。</source>
        <translation>More than one ZOVA-3 is available. Choose the one to use from the list.</translation>
    </message>
    <message>
        <source>使うZOVA-3</source>
        <translation>ZOVA-3 to use</translation>
    </message>
    <message>
        <source>（選んでください）</source>
        <translation>(choose one)</translation>
    </message>
    <message>
        <source>名前を付ける...</source>
        <translation>Name...</translation>
    </message>
    <message>
        <source>このZOVA-3の名前（空にすると名前を消します）</source>
        <translation>A name for this ZOVA-3 (empty removes the name)</translation>
    </message>
    <message>
        <source>このZOVA-3を忘れる</source>
        <translation>Forget this unit</translation>
    </message>
    <message>
        <source>ほかのZOVA-3を追加...</source>
        <translation>Add another ZOVA-3...</translation>
    </message>
    <message>
        <source>コマンドをコピー</source>
        <translation>Copy the commands</translation>
    </message>
    <message>
        <source>コピーしました。</source>
        <translation>Copied.</translation>
    </message>
    <message>
        <source>ZOVA-3なしで試す</source>
        <translation>Try without a unit</translation>
    </message>
    <message>
        <source>試用中：ZOVA-3はつながっていません。ページは、ページの中にあるZOVA-3の模型と通信しています。</source>
        <translation>Trial: no ZOVA-3 is connected. The page is talking to a model of the ZOVA-3 inside the page.</translation>
    </message>
    <message>
        <source>試用を終える</source>
        <translation>End the trial</translation>
    </message>
    <message>
        <source>【試用】</source>
        <translation>[Trial]</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>バージョン %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>新しいバージョンのページがあります。</source>
        <translation>A new version of the page is ready.</translation>
    </message>
    <message>
        <source>新しいバージョンのページがあります。書き込みが終わると再読み込みできます。</source>
        <translation>A new version of the page is ready. It can be reloaded once the write has ended.</translation>
    </message>
    <message>
        <source>再読み込みして使う</source>
        <translation>Reload to use it</translation>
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
