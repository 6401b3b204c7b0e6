<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>DisplayWidget</name>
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
        <source>发送数据速度</source>
        <translation>Transimit speed</translation>
    </message>
    <message>
        <source>数据累计发送量</source>
        <translation>Data transmit</translation>
    </message>
    <message>
        <source>累计时长</source>
        <translation>Total time</translation>
    </message>
    <message>
        <source>基站坐标(B)</source>
        <translation>Base Latitude</translation>
    </message>
    <message>
        <source>基站坐标(L)</source>
        <translation>Base longitude</translation>
    </message>
    <message>
        <source>基站坐标(H)</source>
        <translation>Base Height</translation>
    </message>
    <message>
        <source>移动站数量</source>
        <translation>Rover Num</translation>
    </message>
    <message>
        <source>上线时刻</source>
        <translation>Online time</translation>
    </message>
    <message>
        <source>下线时刻</source>
        <translation>Logout time</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>移动站坐标(B)</source>
        <translation>Rover Latitude</translation>
    </message>
    <message>
        <source>移动站坐标(L)</source>
        <translation>Rover longitude</translation>
    </message>
    <message>
        <source>移动站坐标(H)</source>
        <translation>Rover Height</translation>
    </message>
    <message>
        <source>用户角色</source>
        <translation>User Role</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>注册时间</source>
        <translation>Registration time</translation>
    </message>
    <message>
        <source>联系人</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>联系电话</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>邮箱</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>QQ号</source>
        <translation>Skype</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Organization</translation>
    </message>
    <message>
        <source>站点编号</source>
        <translation>Station id</translation>
    </message>
    <message>
        <source>数据模式</source>
        <translation>Data Model</translation>
    </message>
    <message>
        <source>登录类型</source>
        <translation>Login type</translation>
    </message>
    <message>
        <source>ip</source>
        <translation>Ip</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>源列表</source>
        <translation>Sourcelist</translation>
    </message>
    <message>
        <source>接受速度</source>
        <translation>Accept speed</translation>
    </message>
    <message>
        <source>是否在线</source>
        <translation>Online state</translation>
    </message>
    <message>
        <source>站点 B</source>
        <translation>Station B</translation>
    </message>
    <message>
        <source>站点 L</source>
        <translation>Station L</translation>
    </message>
    <message>
        <source>站点 H</source>
        <translation>Station H</translation>
    </message>
    <message>
        <source>站点 VB</source>
        <translation>Station VB</translation>
    </message>
    <message>
        <source>站点 VL</source>
        <translation>Station VL</translation>
    </message>
    <message>
        <source>站点 VH</source>
        <translation>Station VH</translation>
    </message>
    <message>
        <source>站点 DN</source>
        <translation>Station DN</translation>
    </message>
    <message>
        <source>站点 DE</source>
        <translation>Station DE</translation>
    </message>
    <message>
        <source>站点 DU</source>
        <translation>Station DU</translation>
    </message>
    <message>
        <source>在线时长</source>
        <translation>Online time</translation>
    </message>
    <message>
        <source>站点名</source>
        <translation>Station name</translation>
    </message>
    <message>
        <source>超级用户</source>
        <translation>Super User</translation>
    </message>
    <message>
        <source>普通用户</source>
        <translation>General User</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>请选择要修改的用户！！！</source>
        <translation>Please choose one item!!!</translation>
    </message>
    <message>
        <source>您选择了多个用户， 请选择一个！！！</source>
        <translation>Please choose only one user! </translation>
    </message>
    <message>
        <source>请选择一条记录!   </source>
        <translation>Please choose one item!    </translation>
    </message>
    <message>
        <source>您选择了多条记录， 请选择一条!   </source>
        <translation>Please choose one item!    </translation>
    </message>
</context>
</TS>
