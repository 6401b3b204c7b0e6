<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>DisplayWidget</name>
    <message>
        <source>移动站速度</source>
        <translation>Rover Speed</translation>
    </message>
    <message>
        <source>用户</source>
        <translation>User</translation>
    </message>
    <message>
        <source>PPP-RTK站点</source>
        <translation>PPP-RTK Station</translation>
    </message>
    <message>
        <source>PPP-RTK用户</source>
        <translation>PPP-RTK User</translation>
    </message>
    <message>
        <source>挂载点</source>
        <translation>Mount point</translation>
    </message>
    <message>
        <source>在线状态</source>
        <translation>States</translation>
    </message>
    <message>
        <source>在线和下线</source>
        <translation>All</translation>
    </message>
    <message>
        <source>移动站用户名</source>
        <translation>Rover user name</translation>
    </message>
    <message>
        <source>用户类型</source>
        <translation>User type</translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>基站用户</source>
        <translation>Base user</translation>
    </message>
    <message>
        <source>移动站用户</source>
        <translation>Rover user</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>站点名称</source>
        <translation>Station name</translation>
    </message>
    <message>
        <source>经度</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>纬度</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>用户数</source>
        <translation>User number</translation>
    </message>
    <message>
        <source>距离基站位置</source>
        <translation>Distance to base</translation>
    </message>
    <message>
        <source>数据接收量</source>
        <translation>Data received</translation>
    </message>
    <message>
        <source>使用卫星数</source>
        <translation>Satellites used</translation>
    </message>
</context>
</TS>
