<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>UserRegisterDialog</name>
    <message>
        <source>注册用户</source>
        <translation>Register user info</translation>
    </message>
    <message>
        <source>用户类型：</source>
        <translation>User type:</translation>
    </message>
    <message>
        <source>用户名：  </source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>密码：    </source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>联系人：  </source>
        <translation>Contact Person:</translation>
    </message>
    <message>
        <source>联系电话：</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>邮箱：    </source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>QQ：      </source>
        <translation>Skype:</translation>
    </message>
    <message>
        <source>单位：    </source>
        <translation>Organization:</translation>
    </message>
    <message>
        <source>用户角色：</source>
        <translation>User Role:</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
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
        <source>普通用户</source>
        <translation>General User</translation>
    </message>
    <message>
        <source>超级用户</source>
        <translation>Super User</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>注册成功</source>
        <translation>Register Success</translation>
    </message>
    <message>
        <source>注册失败</source>
        <translation>Register Failed</translation>
    </message>
    <message>
        <source>请输入用户名！！！</source>
        <translation>Please input user name!!!</translation>
    </message>
    <message>
        <source>请输入密码！！！</source>
        <translation>Please input your password!!!</translation>
    </message>
    <message>
        <source>激活期限必须是非负整数</source>
        <translation>Activation period must be a whole number, 0 or more</translation>
    </message>
</context>
<context>
    <name>UserModifyDialog</name>
    <message>
        <source>修改用户</source>
        <translation>Modify user info</translation>
    </message>
    <message>
        <source>用户类型：</source>
        <translation>User type:</translation>
    </message>
    <message>
        <source>用户ID：  </source>
        <translation>User ID:</translation>
    </message>
    <message>
        <source>用户名：  </source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>密码：    </source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>联系人：  </source>
        <translation>Contact Person:</translation>
    </message>
    <message>
        <source>联系电话：</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>邮箱：    </source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>QQ：      </source>
        <translation>Skype:</translation>
    </message>
    <message>
        <source>单位：    </source>
        <translation>Organization:</translation>
    </message>
    <message>
        <source>用户角色：</source>
        <translation>User Role:</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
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
        <source>普通用户</source>
        <translation>General User</translation>
    </message>
    <message>
        <source>超级用户</source>
        <translation>Super User</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation>Modified Success</translation>
    </message>
    <message>
        <source>修改失败</source>
        <translation>Modified Failed</translation>
    </message>
</context>
<context>
    <name>UserDeleteDialog</name>
    <message>
        <source>删除用户</source>
        <translation>Delete user</translation>
    </message>
    <message>
        <source>是否删除此用户？</source>
        <translation>Whether to delete this user?</translation>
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
    <name>LocalLoginDialog</name>
    <message>
        <source>本地登录</source>
        <translation>Local login</translation>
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
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Logout</translation>
    </message>
</context>
<context>
    <name>StationBWListDialog</name>
    <message>
        <source>基站黑白名单管理</source>
        <translation>Base Station Black/White Lists</translation>
    </message>
    <message>
        <source>白名单</source>
        <translation>White list</translation>
    </message>
    <message>
        <source>黑名单</source>
        <translation>Black list</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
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
        <source>黑白名单过长，无法发送</source>
        <translation>The lists are too long to send</translation>
    </message>
</context>
</TS>
