<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CasterConfigDialog</name>
    <message>
        <source>配置服务</source>
        <translation>Configurate service</translation>
    </message>
    <message>
        <source>协议类型：</source>
        <translation>Protocal:</translation>
    </message>
    <message>
        <source>Ntrip1.0</source>
        <translation>Ntrip1.0</translation>
    </message>
    <message>
        <source>端口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>基站自动下线时间(秒)：</source>
        <translation>Base auto logout(sec):</translation>
    </message>
    <message>
        <source>基站匿名登录</source>
        <translation>Base anonymous</translation>
    </message>
    <message>
        <source>移动站匿名登录</source>
        <translation>Rover anonymous</translation>
    </message>
    <message>
        <source>检查登录设备品牌</source>
        <translation>Check device brand</translation>
    </message>
    <message>
        <source>播发NEAREST</source>
        <translation>Broadcast NEAREST</translation>
    </message>
    <message>
        <source>同一账号多用户登录</source>
        <translation>Multi-login per account</translation>
    </message>
    <message>
        <source>登录限制个数：</source>
        <translation>Login limit:</translation>
    </message>
    <message>
        <source>日志存储设置</source>
        <translation>Log storage</translation>
    </message>
    <message>
        <source>用户GGA文件存储</source>
        <translation>Store user GGA files</translation>
    </message>
    <message>
        <source>GGA文件保留天数</source>
        <translation>GGA file days</translation>
    </message>
    <message>
        <source>软件日志保留天数</source>
        <translation>Software log days</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>端口号不能为空</source>
        <translation>Port number can not be empty</translation>
    </message>
    <message>
        <source>基站自动下线时间不能为空</source>
        <translation>Auto offline time of base station can not be empty</translation>
    </message>
    <message>
        <source>端口号必须是1到65535之间的整数</source>
        <translation>Port must be a whole number from 1 to 65535</translation>
    </message>
    <message>
        <source>基站自动下线时间必须是整数</source>
        <translation>Auto offline time of base station must be a whole number</translation>
    </message>
    <message>
        <source>保留天数必须是非负整数</source>
        <translation>Retention days must be a whole number, 0 or more</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
</context>
</TS>
