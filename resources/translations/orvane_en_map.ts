<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>SiteWidget</name>
    <message>
        <source> 基 站</source>
        <translation>Base Station</translation>
    </message>
    <message>
        <source> 移 动 站</source>
        <translation>Rover Station</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>查询站点</source>
        <translation>Query Station</translation>
    </message>
</context>
</TS>
