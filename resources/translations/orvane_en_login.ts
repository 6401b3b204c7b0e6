<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>超级用户</source>
        <translation> Super User</translation>
    </message>
    <message>
        <source>普通用户</source>
        <translation> General User</translation>
    </message>
    <message>
        <source>登录成功!</source>
        <translation> login successful!</translation>
    </message>
    <message>
        <source>登录失败!</source>
        <translation> login failed!</translation>
    </message>
    <message>
        <source>登录响应超时,登录失败！</source>
        <translation>Login timeout,login failed!</translation>
    </message>
    <message>
        <source>退出登录成功!</source>
        <translation> logout successful!</translation>
    </message>
    <message>
        <source>退出登录失败!</source>
        <translation> logout failure!</translation>
    </message>
    <message>
        <source>退出登录响应超时,退出登录失败！</source>
        <translation>Logout timeout, logout failed!</translation>
    </message>
    <message>
        <source>PPPRA用户  </source>
        <translation>PPPRA user</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>登录成功</source>
        <translation>login successful</translation>
    </message>
    <message>
        <source>登录失败</source>
        <translation>Login failed</translation>
    </message>
    <message>
        <source>登录响应超时</source>
        <translation>Login timeout</translation>
    </message>
    <message>
        <source>退出登录成功</source>
        <translation>Logout successful</translation>
    </message>
    <message>
        <source>退出登录失败</source>
        <translation>Logout failure</translation>
    </message>
    <message>
        <source>停止基站成功</source>
        <translation>Stop base station success</translation>
    </message>
    <message>
        <source>停止基站出错</source>
        <translation>Stop base station error</translation>
    </message>
    <message>
        <source>停止移动站成功</source>
        <translation>Stop rover station success</translation>
    </message>
    <message>
        <source>停止移动站出错</source>
        <translation>Stop rover station error</translation>
    </message>
    <message>
        <source>注册成功</source>
        <translation>Register success</translation>
    </message>
    <message>
        <source>数据库未打开,注册失败</source>
        <translation>Database was not open,register falied</translation>
    </message>
    <message>
        <source>该类型的用户名已经存在，注册失败</source>
        <translation>Register failed, user name existed</translation>
    </message>
    <message>
        <source>注册失败</source>
        <translation>Register failed</translation>
    </message>
    <message>
        <source>查找到 %1 条记录</source>
        <translation>Find %1 records</translation>
    </message>
    <message>
        <source>无符合条件的记录</source>
        <translation>No record</translation>
    </message>
    <message>
        <source>数据库未打开</source>
        <translation>Database was not open</translation>
    </message>
    <message>
        <source>查询错误</source>
        <translation>Query error</translation>
    </message>
    <message>
        <source>修改用户信息时-OK</source>
        <translation>Modified user information successed</translation>
    </message>
    <message>
        <source>修改用户信息时—无符合条件的记录</source>
        <translation>Modified user information failed -- no record</translation>
    </message>
    <message>
        <source>修改用户信息时-数据库未打开</source>
        <translation>Modified user information failed -- database not open</translation>
    </message>
    <message>
        <source>修改用户信息时-查询错误</source>
        <translation>Modified user information failed -- query error</translation>
    </message>
    <message>
        <source>删除用户信息时-OK</source>
        <translation>Delete user information successed</translation>
    </message>
    <message>
        <source>删除用户信息时-未打开数据库</source>
        <translation>Delete user information failed -- database not open</translation>
    </message>
    <message>
        <source>获取服务配置信息成功</source>
        <translation>Get service configure information successed</translation>
    </message>
    <message>
        <source>获取服务配置信息失败</source>
        <translation>Get service configure infomation failed</translation>
    </message>
    <message>
        <source>服务配置信息保存成功</source>
        <translation>Service configure information saved successful</translation>
    </message>
    <message>
        <source>服务配置信息写配置文件失败</source>
        <translation>Service configure information write to file failed</translation>
    </message>
    <message>
        <source>服务配置信息保存错误</source>
        <translation>Service configure information saved error</translation>
    </message>
    <message>
        <source>成功获取KYVServer版本号</source>
        <translation>Successfully acquired KYVServer version</translation>
    </message>
    <message>
        <source>获取KYVServer版本号失败</source>
        <translation>get KYV Server version number failed</translation>
    </message>
    <message>
        <source>基站 </source>
        <translation>Base station </translation>
    </message>
    <message>
        <source>移动站 </source>
        <translation>Rover station </translation>
    </message>
    <message>
        <source> 上线</source>
        <translation> online</translation>
    </message>
    <message>
        <source> 下线</source>
        <translation> offline</translation>
    </message>
    <message>
        <source>,挂载点为 </source>
        <translation>,mount point </translation>
    </message>
    <message>
        <source> 自动下线</source>
        <translation>automatic offline</translation>
    </message>
    <message>
        <source>服务登录中...</source>
        <translation>Logging in to the service...</translation>
    </message>
    <message>
        <source>与服务断开连接，尝试登录...</source>
        <translation>Disconnected from the service, logging in again...</translation>
    </message>
    <message>
        <source>重启服务中...</source>
        <translation>Restarting the service...</translation>
    </message>
    <message>
        <source>更新黑白名单</source>
        <translation>Update black and white lists</translation>
    </message>
    <message>
        <source>更新黑白名单成功</source>
        <translation>Black and white lists updated</translation>
    </message>
</context>
</TS>
