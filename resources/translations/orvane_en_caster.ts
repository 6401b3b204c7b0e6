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
        <source>%1 未启动：其记录无法写入 %2 或 %3（%4）。</source>
        <translation>%1 was not started: its record could be written neither in %2 nor in %3 (%4).</translation>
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
<context>
    <name>PortLineRewrite</name>
    <message>
        <source>端口 %2 不是1到65535之间的整数，服务配置文件 %1 的端口行未改写。</source>
        <translation>Port %2 is not a whole number from 1 to 65535; the port line of the service's configuration file %1 was not written.</translation>
    </message>
    <message>
        <source>找不到服务配置文件 %1，端口行未改写。</source>
        <translation>The service's configuration file %1 was not found; its port line was not written.</translation>
    </message>
    <message>
        <source>无法读取服务配置文件 %1（%2），端口行未改写。</source>
        <translation>Cannot read the service's configuration file %1 (%2); its port line was not written.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的第8行不是端口行，文件保持原样。</source>
        <translation>Line 8 of the service's configuration file %1 is not the port line; the file was left as it was.</translation>
    </message>
    <message>
        <source>无法打开服务配置文件 %1 进行写入（%2），文件保持原样。</source>
        <translation>Cannot open the service's configuration file %1 for writing (%2); the file was left as it was.</translation>
    </message>
    <message>
        <source>无法保存服务配置文件 %1 的新内容副本（文件旁：%2；%3：%4），文件保持原样。</source>
        <translation>Cannot keep a copy of the new text of the service's configuration file %1 (beside it: %2; in %3: %4); the file was left as it was.</translation>
    </message>
    <message>
        <source>改写期间服务配置文件 %1 被改动，第8行已不是端口行，文件保持原样。</source>
        <translation>The service's configuration file %1 changed while its port line was rewritten and line 8 is no longer the port line; the file was left as it was.</translation>
    </message>
    <message>
        <source>改写期间服务配置文件 %1 在 %2 次重试中一再被改动或替换，文件保持原样。</source>
        <translation>The service's configuration file %1 was changed or replaced again at each of %2 tries while its port line was rewritten; the file was left as it was.</translation>
    </message>
    <message>
        <source>磁盘空间不足，无法安全改写服务配置文件 %1（可用 %2 字节，需要 %3 字节），文件保持原样。</source>
        <translation>Too little free space to rewrite the service's configuration file %1 safely (%2 bytes free, %3 needed); the file was left as it was.</translation>
    </message>
    <message>
        <source>没有空间容纳服务配置文件 %1 的更长内容（%2），文件保持原样。</source>
        <translation>No room for the longer text of the service's configuration file %1 (%2); the file was left as it was.</translation>
    </message>
    <message>
        <source>无法为服务配置文件 %1 的更长内容预留空间（%2），文件保持原样。</source>
        <translation>Cannot reserve space for the longer text of the service's configuration file %1 (%2); the file was left as it was.</translation>
    </message>
    <message>
        <source>写入服务配置文件 %1 失败（%2），已恢复原内容。</source>
        <translation>Writing the service's configuration file %1 failed (%2); its old text was written back.</translation>
    </message>
    <message>
        <source>写入服务配置文件 %1 时在第 %2 行（第 %3 字节）中断（%4），且无法恢复原内容（%5）。完整的新内容保存在 %6。</source>
        <translation>Writing the service's configuration file %1 broke off in line %2, at byte %3 (%4), and its old text could not be written back (%5). The whole new text is kept in %6.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的新内容已完整写入，但将文件截断到新长度失败（%2），且无法恢复原内容（%3）。完整的新内容保存在 %4。</source>
        <translation>The whole new text of the service's configuration file %1 was written, but cutting the file to its length failed (%2), and its old text could not be written back (%3). The whole new text is kept in %4.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的新内容已完整写入，但同步到磁盘失败（%2），且无法恢复原内容（%3）。完整的新内容保存在 %4。</source>
        <translation>The whole new text of the service's configuration file %1 was written, but syncing it to the disk failed (%2), and its old text could not be written back (%3). The whole new text is kept in %4.</translation>
    </message>
    <message>
        <source>改写期间服务配置文件 %1 被改动，%2 次重试中其内容都不是服务写出的完整内容，文件保持原样。</source>
        <translation>The service's configuration file %1 changed while its port line was rewritten, and what it held at each of %2 tries was not a whole text of the service; the file was left as it was.</translation>
    </message>
    <message>
        <source>该文件被改动，其现有内容不是服务写出的完整内容</source>
        <translation>it changed, and what it now holds is not a whole text of the service</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的端口行已写入，但随后该文件被改动或替换，且新内容副本无法更新为重新改写的内容（%2）；该文件可能不是有效的内容。%3 仍完整保存着在该文件较早内容上改写端口行后的内容。</source>
        <translation>The port line of the service's configuration file %1 was written, but then it changed, or was replaced, and the copy could not take the port line made again on it (%2); the file may not hold a valid text. %3 still holds, whole, the port line written on an earlier text of the file.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的端口行已写入，但随后服务读取的路径 %2 被删除，该处已没有文件。完整的新内容保存在 %3。</source>
        <translation>The port line of the service's configuration file %1 was written, but then the path the service reads, %2, was removed: there is no file there now. The whole new text is kept in %3.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的端口行已写入，但随后服务读取的路径 %2 成为指向 %4 的链接，无法打开（%5）。完整的新内容保存在 %3。</source>
        <translation>The port line of the service's configuration file %1 was written, but then the path the service reads, %2, is a link to %4 that cannot be opened (%5). The whole new text is kept in %3.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的端口行已写入，但随后无法打开服务读取的路径 %2 上的文件（%4）。完整的新内容保存在 %3。</source>
        <translation>The port line of the service's configuration file %1 was written, but then the file at the path the service reads, %2, cannot be opened (%4). The whole new text is kept in %3.</translation>
    </message>
    <message>
        <source>服务配置文件 %1 的端口行已写入，但随后%2；该文件可能不是有效的内容。完整的新内容保存在 %3。</source>
        <translation>The port line of the service's configuration file %1 was written, but then %2; the file may not hold a valid text. The whole new text is kept in %3.</translation>
    </message>
    <message>
        <source>无法再次打开或读取该文件（%1）</source>
        <translation>it could not be opened or read again (%1)</translation>
    </message>
    <message>
        <source>该文件被改动或替换，第8行已不是端口行</source>
        <translation>it changed, or was replaced, and line 8 is no longer the port line</translation>
    </message>
    <message>
        <source>该文件在 %1 次重试中一再被改动或替换</source>
        <translation>it changed, or was replaced, again at each of %1 tries</translation>
    </message>
    <message>
        <source>该文件被改动或替换，且磁盘空间不足，无法再次写入（可用 %1 字节，需要 %2 字节）</source>
        <translation>it changed, or was replaced, and there was too little free space to write it again (%1 bytes free, %2 needed)</translation>
    </message>
    <message>
        <source>该文件被改动或替换，且无法为其更长内容预留空间（%1）</source>
        <translation>it changed, or was replaced, and blocks for its longer text could not be reserved (%1)</translation>
    </message>
    <message>
        <source>该文件被改动或替换，再次写入失败（%1），已恢复该次写入前的内容</source>
        <translation>it changed, or was replaced, and writing it again failed (%1); what it held before that write is written back</translation>
    </message>
</context>
<context>
    <name>RetentionSettings</name>
    <message>
        <source>无法将保留天数保存到 %1（%2）。</source>
        <translation>The retention days could not be saved to %1 (%2).</translation>
    </message>
    <message>
        <source>无法将保留天数保存到 %1（%2），以下清理程序未启动：%3。</source>
        <translation>The retention days could not be saved to %1 (%2); these purge programs were not started: %3.</translation>
    </message>
    <message>
        <source>无法将日志存储设置（关闭）保存到 %1（%2），但清理程序已停止。</source>
        <translation>Log storage could not be saved as off to %1 (%2), although its purge programs were stopped.</translation>
    </message>
</context>
</TS>
