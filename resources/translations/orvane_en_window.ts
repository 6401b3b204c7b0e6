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
    <name>MapSetDialog</name>
    <message>
        <source>地图设置</source>
        <translation>Map Settings</translation>
    </message>
    <message>
        <source>地图中心</source>
        <translation>Map Center</translation>
    </message>
    <message>
        <source>经度：</source>
        <translation>Longitude:</translation>
    </message>
    <message>
        <source>纬度：</source>
        <translation>Latitude:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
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
    <name>UpdStationRegisterDialog</name>
    <message>
        <source>端口号必须是0到65535之间的整数</source>
        <translation>Port must be a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>坐标必须是数字</source>
        <translation>Coordinates must be numbers</translation>
    </message>
    <message>
        <source>AddUpdClientInfo</source>
        <translation>AddUpdClientInfo</translation>
    </message>
    <message>
        <source>站点名称：</source>
        <translation>Station name:</translation>
    </message>
    <message>
        <source>天线名称：</source>
        <translation>Antenna name:</translation>
    </message>
    <message>
        <source>登录模式：</source>
        <translation>Login type:</translation>
    </message>
    <message>
        <source>数据类型：</source>
        <translation>Data model:</translation>
    </message>
    <message>
        <source>站点IP：</source>
        <translation>Ip:</translation>
    </message>
    <message>
        <source>站点端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>用户密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>源列表：</source>
        <translation>Source list:</translation>
    </message>
    <message>
        <source>站点B：</source>
        <translation>Station B:</translation>
    </message>
    <message>
        <source>站点L：</source>
        <translation>Station L:</translation>
    </message>
    <message>
        <source>站点H：</source>
        <translation>Station H:</translation>
    </message>
    <message>
        <source>站点VB：</source>
        <translation>Station VB:</translation>
    </message>
    <message>
        <source>站点VL：</source>
        <translation>Station VL:</translation>
    </message>
    <message>
        <source>站点VH：</source>
        <translation>Station VH:</translation>
    </message>
    <message>
        <source>站点DN：</source>
        <translation>Station DN:</translation>
    </message>
    <message>
        <source>站点DE：</source>
        <translation>Station DE:</translation>
    </message>
    <message>
        <source>站点DU：</source>
        <translation>Station DU:</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ntrip</source>
        <translation>Ntrip</translation>
    </message>
    <message>
        <source>Tcp</source>
        <translation>Tcp</translation>
    </message>
    <message>
        <source>BASE</source>
        <translation>BASE</translation>
    </message>
    <message>
        <source>EPH</source>
        <translation>EPH</translation>
    </message>
    <message>
        <source>SSR</source>
        <translation>SSR</translation>
    </message>
    <message>
        <source>请将信息填写完整 ! ! !</source>
        <translation>Please complete the information!!!</translation>
    </message>
</context>
<context>
    <name>PPPRAAddStationDialog</name>
    <message>
        <source>端口号必须是0到65535之间的整数</source>
        <translation>Port must be a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>坐标必须是数字</source>
        <translation>Coordinates must be numbers</translation>
    </message>
    <message>
        <source>PPPRA站点注册</source>
        <translation>PPPRA station registration</translation>
    </message>
    <message>
        <source>站点名称：</source>
        <translation>Station name:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>登录类型：</source>
        <translation>Login type:</translation>
    </message>
    <message>
        <source>经度：</source>
        <translation>Longitude:</translation>
    </message>
    <message>
        <source>纬度：</source>
        <translation>Latitude:</translation>
    </message>
    <message>
        <source>高度：</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ntrip</source>
        <translation>Ntrip</translation>
    </message>
    <message>
        <source>Tcp</source>
        <translation>Tcp</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>请将站点信息填写完整！！！</source>
        <translation>Please complete the station information!!!</translation>
    </message>
</context>
<context>
    <name>PPPRALoginDialog</name>
    <message>
        <source>端口号必须是0到65535之间的整数</source>
        <translation>Port must be a whole number from 0 to 65535</translation>
    </message>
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
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>请输入完整的登录信息</source>
        <translation>Please enter your completed login</translation>
    </message>
</context>
<context>
    <name>PPPRALogoutDialog</name>
    <message>
        <source>退出登录</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>是否退出PPPRA服务？</source>
        <translation>Are you sure to logout PPPRA Server?</translation>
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
</TS>
