<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>KYVShellClass</name>
    <message>
        <source>Orvane</source>
        <translation>Orvane</translation>
    </message>
</context>
<context>
    <name>KYVShell</name>
    <message>
        <source>未登录</source>
        <translation>Not logined</translation>
    </message>
    <message>
        <source>已登录</source>
        <translation>Logined</translation>
    </message>
</context>
<context>
    <name>DisplayWidget</name>
    <message>
        <source>基站</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>地图</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>UPD服务</source>
        <translation>UPDServer</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Prev</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>基站总数:</source>
        <translation>Total of the base:</translation>
    </message>
    <message>
        <source>移动站总数:</source>
        <translation>Total of the rover:</translation>
    </message>
    <message>
        <source>服务总数:</source>
        <translation>Server count:</translation>
    </message>
    <message>
        <source>站点总数:</source>
        <translation>Station Count:</translation>
    </message>
    <message>
        <source>总页数:</source>
        <translation>Total pages:</translation>
    </message>
    <message>
        <source>当前页数:</source>
        <translation>Current page:</translation>
    </message>
    <message>
        <source>移动站</source>
        <translation>Rover</translation>
    </message>
    <message>
        <source>停止基站</source>
        <translation>Stop base</translation>
    </message>
    <message>
        <source>浏览移动站</source>
        <translation>Browse Rover</translation>
    </message>
    <message>
        <source>停止移动站</source>
        <translation>Stop rover</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除基站</source>
        <translation>Remove base</translation>
    </message>
    <message>
        <source>加入白名单</source>
        <translation>Add to white list</translation>
    </message>
    <message>
        <source>加入黑名单</source>
        <translation>Add to black list</translation>
    </message>
    <message>
        <source>添加站点</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>修改站点</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>删除站点</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>停止站点</source>
        <translation>Stop </translation>
    </message>
    <message>
        <source>连接站点</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>连接所有站点</source>
        <translation>Connect all</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1sec</translation>
    </message>
    <message>
        <source>无效状态</source>
        <translation>Inactive State</translation>
    </message>
    <message>
        <source>单点解</source>
        <translation>Single Point Solution</translation>
    </message>
    <message>
        <source>浮动解</source>
        <translation>Float Solution</translation>
    </message>
    <message>
        <source>固定解</source>
        <translation>Fixed Solution</translation>
    </message>
    <message>
        <source>未知状态</source>
        <translation>Unknown State</translation>
    </message>
    <message>
        <source>在线</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>下线</source>
        <translation>Offline</translation>
    </message>
</context>
<context>
    <name>RemoteLoginDialog</name>
    <message>
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>IP地址：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>密码：  </source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LoginOutDialog</name>
    <message>
        <source>退出登录</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>是否退出登录？</source>
        <translation>Are you sure to logout?</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>RestartServerDialog</name>
    <message>
        <source>重启服务</source>
        <translation>Restart Service</translation>
    </message>
    <message>
        <source>是否重启服务？</source>
        <translation>Restart service?</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>AboutSoftDialog</name>
    <message>
        <source>关于软件</source>
        <translation>About Software</translation>
    </message>
    <message>
        <source>软件名称</source>
        <translation>Software Name</translation>
    </message>
    <message>
        <source>Orvane</source>
        <translation>Orvane</translation>
    </message>
    <message>
        <source>客户端版本</source>
        <translation>Client Version</translation>
    </message>
    <message>
        <source>服务端版本</source>
        <translation>Server Version</translation>
    </message>
    <message>
        <source>Orvane GNSS 改正数服务客户端</source>
        <translation>Orvane GNSS correction service client</translation>
    </message>
</context>
<context>
    <name>LocalLoginDialog</name>
    <message>
        <source>本地登录</source>
        <translation>Local login</translation>
    </message>
</context>
<context>
    <name>UserRegisterDialog</name>
    <message>
        <source>注册用户</source>
        <translation>Register user info</translation>
    </message>
</context>
<context>
    <name>UserModifyDialog</name>
    <message>
        <source>修改用户</source>
        <translation>Modify user info</translation>
    </message>
</context>
<context>
    <name>UserDeleteDialog</name>
    <message>
        <source>删除用户</source>
        <translation>Delete user</translation>
    </message>
</context>
<context>
    <name>CasterConfigDialog</name>
    <message>
        <source>配置服务</source>
        <translation>Configurate service</translation>
    </message>
</context>
<context>
    <name>UpdStationRegisterDialog</name>
    <message>
        <source>AddUpdClientInfo</source>
        <translation>AddUpdClientInfo</translation>
    </message>
</context>
<context>
    <name>PPPRAAddStationDialog</name>
    <message>
        <source>PPPRA站点注册</source>
        <translation>PPPRA station registration</translation>
    </message>
</context>
<context>
    <name>PPPRALoginDialog</name>
    <message>
        <source>登录</source>
        <translation>Login</translation>
    </message>
</context>
<context>
    <name>PPPRALogoutDialog</name>
    <message>
        <source>退出登录</source>
        <translation>Logout</translation>
    </message>
</context>
</TS>
