<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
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
</TS>
