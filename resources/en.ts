<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>DeviceHotPlug</name>
    <message>
        <source>找到遥控器 %1，但没有打开设备节点 %2 的权限。请将 udev 规则 packaging/udev/70-korvex-transmitter.rules 复制到 /etc/udev/rules.d/，执行 “udevadm control --reload-rules”，然后重新插入遥控器。</source>
        <translation>Transmitter %1 was found, but there is no permission to open its device node %2. Copy the udev rule packaging/udev/70-korvex-transmitter.rules to /etc/udev/rules.d/, run “udevadm control --reload-rules” and plug the transmitter in again.</translation>
    </message>
    <message>
        <source>找到遥控器 %1，但无法打开，程序会继续尝试。</source>
        <translation>Transmitter %1 was found but cannot be opened; the program keeps trying.</translation>
    </message>
</context>
<context>
    <name>FAQuestionWidgetForm</name>
    <message>
        <source>输入关键字搜索问题</source>
        <translation>Search the questions</translation>
    </message>
    <message>
        <source>搜 索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>问题分类</source>
        <translation>Topics</translation>
    </message>
    <message>
        <source>问题解答</source>
        <translation>Answer</translation>
    </message>
</context>
<context>
    <name>GetOutPutListThread</name>
    <message>
        <source>未接收到遥控器返回数据，等待超时!</source>
        <translation>No data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>请关闭接收机再操作</source>
        <translation>Please switch the receiver off first</translation>
    </message>
</context>
<context>
    <name>GeterUpdateMustThread</name>
    <message>
        <source>未接收到遥控器返回数据，等待超时!</source>
        <translation>No data received from the transmitter, timed out!</translation>
    </message>
</context>
<context>
    <name>GeterUpdateThread01</name>
    <message>
        <source>未接收到遥控器返回数据，等待超时!</source>
        <translation>No data received from the transmitter, timed out!</translation>
    </message>
</context>
<context>
    <name>GeterUpdateThreadBase</name>
    <message>
        <source>发射机异常，请检查设备正常再试!</source>
        <translation>Transmitter error. Please check the device and try again!</translation>
    </message>
    <message>
        <source>更新失败！固件文件不存在、无法读取或为空，请重新下载固件后再试!</source>
        <translation>Update failed! The firmware file is missing, unreadable or empty. Please download the firmware again and retry!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：未接收到数据返回!</source>
        <translation>Update failed! Please try again. Reason: no data received!</translation>
    </message>
    <message>
        <source>更新成功</source>
        <translation>Update successful</translation>
    </message>
    <message>
        <source>升级失败!</source>
        <translation>Upgrade failed!</translation>
    </message>
    <message>
        <source>请让接收机进入强制更新状态再试!</source>
        <translation>Please put the receiver into forced update mode and try again!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：接收机状态返回异常!</source>
        <translation>Update failed! Please try again. Reason: the receiver reported an abnormal state!</translation>
    </message>
</context>
<context>
    <name>InputShowListForm</name>
    <message>
        <source>导入模型列表</source>
        <translation>Models to import</translation>
    </message>
</context>
<context>
    <name>InputStartThread</name>
    <message>
        <source>加载模型文件失败:读取文件失败!</source>
        <translation>Failed to load the model file: the file could not be read!</translation>
    </message>
    <message>
        <source>请关闭接收机再操作</source>
        <translation>Please switch the receiver off first</translation>
    </message>
    <message>
        <source>未接收到遥控器返回数据，等待超时!</source>
        <translation>No data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>导出失败！未接收到遥控器返回数据，等待超时!</source>
        <translation>Export failed! No data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Failed to open the file</translation>
    </message>
    <message>
        <source>导入的数据来自支持的其他型号设备,确定导入?</source>
        <translation>The data comes from another supported device model. Import it anyway?</translation>
    </message>
    <message>
        <source>导入的数据来自不支持的其他型号设备,请重新选择支持的数据!</source>
        <translation>The data comes from an unsupported device model. Please choose supported data!</translation>
    </message>
</context>
<context>
    <name>InputStartWidget</name>
    <message>
        <source>模型导入</source>
        <translation>Model import</translation>
    </message>
</context>
<context>
    <name>InputThread</name>
    <message>
        <source>USB线已断开，请检查连接</source>
        <translation>The USB cable is disconnected, please check the connection</translation>
    </message>
    <message>
        <source>未接收到遥控器返回数据，等待超时!</source>
        <translation>No data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>导入失败!</source>
        <translation>Import failed!</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Import successful</translation>
    </message>
    <message>
        <source>加载模型文件失败:读取文件失败!</source>
        <translation>Failed to load the model file: the file could not be read!</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>首页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>联机设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>售后维修</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>常见问题</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>产品反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>My account</translation>
    </message>
    <message>
        <source>个人资料</source>
        <translation>Personal data</translation>
    </message>
    <message>
        <source>系统版本</source>
        <translation>System version</translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation>Contact us</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>模拟设备</source>
        <translation>Simulated device</translation>
    </message>
    <message>
        <source>模拟设备：虚拟发射机代替 USB 设备，不会写入任何真实设备</source>
        <translation>Simulated device: a virtual transmitter stands in for USB; nothing is written to a real device</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>程序重新启动失败，请手动重新打开程序。</source>
        <translation>The program could not be restarted. Please start it again yourself.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>网络异常，请保证网络是否正常!</source>
        <translation>Network error, please make sure the network is working!</translation>
    </message>
</context>
<context>
    <name>ModelBackup</name>
    <message>
        <source>模型备份失败：%1</source>
        <translation>Model backup failed: %1</translation>
    </message>
    <message>
        <source>无法创建备份文件夹</source>
        <translation>cannot create the backup folder</translation>
    </message>
    <message>
        <source>读取模型列表失败</source>
        <translation>reading the model list failed</translation>
    </message>
    <message>
        <source>导出模型失败</source>
        <translation>exporting the models failed</translation>
    </message>
</context>
<context>
    <name>OutPutWidgetForm</name>
    <message>
        <source>导出模型列表</source>
        <translation>Models to export</translation>
    </message>
</context>
<context>
    <name>OutputStartForm</name>
    <message>
        <source>模型导出</source>
        <translation>Model export</translation>
    </message>
</context>
<context>
    <name>OutputThread</name>
    <message>
        <source>USB线已断开，请检查连接</source>
        <translation>The USB cable is disconnected, please check the connection</translation>
    </message>
    <message>
        <source>数据意外错误，请重新导出!</source>
        <translation>Unexpected data error, please export again!</translation>
    </message>
    <message>
        <source>请关闭接收机再操作!</source>
        <translation>Please switch the receiver off first!</translation>
    </message>
    <message>
        <source>未接收到遥控器返回数据，等待超时!</source>
        <translation>No data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!</source>
        <translation>Refresh failed! Model export mode was not entered: no data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>通信超时，请重启遥控器再试！超时后USB通信数据会出错，重启才可修复此错误！</source>
        <translation>Communication timed out. Please restart the transmitter and try again! After a time-out the USB data is corrupted until the transmitter restarts!</translation>
    </message>
    <message>
        <source>模型导出失败！原因：导出数据不完整!</source>
        <translation>Model export failed! Reason: the exported data is incomplete!</translation>
    </message>
    <message>
        <source>导出模型文件成功</source>
        <translation>Model file exported successfully</translation>
    </message>
</context>
<context>
    <name>PersoonlyClassForm</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>My account</translation>
    </message>
    <message>
        <source>个人资料</source>
        <translation>Personal data</translation>
    </message>
    <message>
        <source>系统版本</source>
        <translation>System version</translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation>Contact us</translation>
    </message>
</context>
<context>
    <name>ProductWidgetForm</name>
    <message>
        <source>产品反馈</source>
        <translation>Product feedback</translation>
    </message>
</context>
<context>
    <name>ProgressForm</name>
    <message>
        <source>请确保范围内有且仅有一个预设型号接收机处于更新状态！</source>
        <translation>Make sure that exactly one receiver of the chosen model is in update mode within range!</translation>
    </message>
    <message>
        <source>固件更新失败，请重新连接设备后再试！</source>
        <translation>The firmware update failed. Please reconnect the device and try again!</translation>
    </message>
    <message>
        <source>接收机更新失败，请检查接收机后再试！</source>
        <translation>The receiver update failed. Please check the receiver and try again!</translation>
    </message>
    <message>
        <source>读取模型列表失败，请重新连接设备后再试！</source>
        <translation>Reading the model list failed. Please reconnect the device and try again!</translation>
    </message>
    <message>
        <source>模型导出失败！</source>
        <translation>Model export failed!</translation>
    </message>
    <message>
        <source>打开模型文件失败！</source>
        <translation>Opening the model file failed!</translation>
    </message>
    <message>
        <source>获取设备信息失败，请重新连接设备后再试！</source>
        <translation>Reading the device information failed. Please reconnect the device and try again!</translation>
    </message>
    <message>
        <source>模型导入失败！</source>
        <translation>Model import failed!</translation>
    </message>
    <message>
        <source>操作失败！</source>
        <translation>The operation failed!</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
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
    <name>QDevicesWidgetForm</name>
    <message>
        <source>固件更新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>模型导出</source>
        <translation>Model export</translation>
    </message>
    <message>
        <source>模型导入</source>
        <translation>Model import</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>设备正忙，请稍后再试</source>
        <translation>The device is busy, please try again in a moment</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>请关闭接收机再操作</source>
        <translation>Please switch the receiver off first</translation>
    </message>
</context>
<context>
    <name>QGifWidgetForm</name>
    <message>
        <source>更新帮助</source>
        <translation>Update help</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>无法显示此动画</source>
        <translation>This animation cannot be shown</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>QHomeWidgetForm</name>
    <message>
        <source>首页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>未检测到联机设备，请将设备连接电脑再试！</source>
        <translation>No connected device found. Please connect the device to the computer and try again!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>未检测到设备</source>
        <translation>No device detected</translation>
    </message>
    <message>
        <source>产品介绍</source>
        <translation>Products</translation>
    </message>
    <message>
        <source>教学视频</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>设备管理</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>售后维修</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>常见问题</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>联机设备设置</source>
        <translation>Device settings</translation>
    </message>
    <message>
        <source>USB断开，更新可能失败</source>
        <translation>USB disconnected, the update may fail</translation>
    </message>
    <message>
        <source>USB线已断开，请检查连接</source>
        <translation>USB cable disconnected, please check the connection</translation>
    </message>
</context>
<context>
    <name>QVideoWidgetForm</name>
    <message>
        <source>更新帮助</source>
        <translation>Update help</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>无法播放此视频：%1</source>
        <translation>This video cannot be played: %1</translation>
    </message>
</context>
<context>
    <name>RepairWidgetForm</name>
    <message>
        <source>售后维修</source>
        <translation>Repair service</translation>
    </message>
</context>
<context>
    <name>ScreenshotRenderer</name>
    <message>
        <source>V1.1.0：新增模型复制功能。</source>
        <translation>V1.1.0: adds model copying.</translation>
    </message>
</context>
<context>
    <name>SelectUpdateForm</name>
    <message>
        <source>下载文件中</source>
        <translation>Downloading file</translation>
    </message>
    <message>
        <source>固件列表</source>
        <translation>Firmware list</translation>
    </message>
    <message>
        <source>更新说明</source>
        <translation>Update notes</translation>
    </message>
    <message>
        <source>确定更新</source>
        <translation>Confirm update</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Cancel update</translation>
    </message>
    <message>
        <source>下载说明书</source>
        <translation>Download manual</translation>
    </message>
    <message>
        <source> 更新帮助</source>
        <translation> Update help</translation>
    </message>
    <message>
        <source>1. 更新前请确认设备硬件是否兼容此版本。</source>
        <translation>1. Before updating, make sure the device hardware is compatible with this version.</translation>
    </message>
    <message>
        <source>2. 更新前请先备份模型数据，防止更新出错造成模型数据损失。</source>
        <translation>2. Back up the model data before updating, so that a failed update does not lose it.</translation>
    </message>
    <message>
        <source>3. 建议更新前先下载详细的软件版本更新记录查看后再确定更新。</source>
        <translation>3. We recommend downloading and reading the detailed change log before confirming the update.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>请先选择固件...</source>
        <translation>Please select a firmware first...</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>此版本没有说明书</source>
        <translation>This release has no manual</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Choose save path</translation>
    </message>
    <message>
        <source>说明书已保存到：%1</source>
        <translation>The manual was saved to: %1</translation>
    </message>
    <message>
        <source>此版本没有更新帮助</source>
        <translation>This release has no update help</translation>
    </message>
    <message>
        <source>不支持的帮助文件：%1</source>
        <translation>Unsupported help file: %1</translation>
    </message>
</context>
<context>
    <name>SendorUpdateThread</name>
    <message>
        <source>更新失败！内部固件文件过大（%1 字节），最大为 %2 字节!</source>
        <translation>Update failed! The internal firmware file is too large (%1 bytes); the maximum is %2 bytes!</translation>
    </message>
    <message>
        <source>更新失败！固件文件不存在、无法读取或为空，请重新下载固件后再试!</source>
        <translation>Update failed! The firmware file is missing, unreadable or empty. Please download the firmware again and retry!</translation>
    </message>
    <message>
        <source>更新失败！外部flash固件文件过大（%1 字节），最大为 %2 字节!</source>
        <translation>Update failed! The external flash firmware file is too large (%1 bytes); the maximum is %2 bytes!</translation>
    </message>
    <message>
        <source>更新失败！外部flash固件文件不存在或无法读取，请重新下载固件后再试!</source>
        <translation>Update failed! The external flash firmware file is missing or unreadable. Please download the firmware again and retry!</translation>
    </message>
    <message>
        <source>进入固件更新模式失败！未接收到遥控器的数据返回！请重新进行更新操作!</source>
        <translation>Could not enter firmware update mode! No data received from the transmitter. Please start the update again!</translation>
    </message>
    <message>
        <source>清除固件失败，请重新进行更新操作!</source>
        <translation>Erasing the firmware failed, please start the update again!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：未接收到固件数据返回!</source>
        <translation>Update failed! Please try again. Reason: no firmware data acknowledgement received!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：CRC校验错误!</source>
        <translation>Update failed! Please try again. Reason: CRC check error!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：未接收到CRC校验数据返回!</source>
        <translation>Update failed! Please try again. Reason: no CRC check data received!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：未接收到擦除外部flash数据返回!</source>
        <translation>Update failed! Please try again. Reason: no reply to the external flash erase!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：未接收到写入外部flash数据返回!</source>
        <translation>Update failed! Please try again. Reason: no reply to the external flash write!</translation>
    </message>
    <message>
        <source>更新失败! 请重试! 失败原因：CRC32校验错误!</source>
        <translation>Update failed! Please try again. Reason: CRC32 check error!</translation>
    </message>
    <message>
        <source>更新失败！请重试！失败原因：未接收到CRC32校验数据返回!</source>
        <translation>Update failed! Please try again. Reason: no CRC32 check data received!</translation>
    </message>
    <message>
        <source>更新成功</source>
        <translation>Update successful</translation>
    </message>
</context>
<context>
    <name>ShowGifWidget</name>
    <message>
        <source>下载更新文件中</source>
        <translation>Downloading update files</translation>
    </message>
    <message>
        <source>网络不好/服务器繁忙时下载时间较长，请耐心等待!
您也可以尝试</source>
        <translation>Downloads take longer on a poor network or when the server is busy, please be patient!
You can also try</translation>
    </message>
    <message>
        <source>取消下载！</source>
        <translation>Cancel download!</translation>
    </message>
    <message>
        <source>请选择要更新的文件...</source>
        <translation>Please choose the files to update...</translation>
    </message>
    <message>
        <source>获取文件失败，请检查网络</source>
        <translation>Failed to get the files, please check the network</translation>
    </message>
    <message>
        <source>网络异常，请保证网络是否正常!</source>
        <translation>Network error, please make sure the network is working!</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>未完成的文件：%1</source>
        <translation>Files not completed: %1</translation>
    </message>
</context>
<context>
    <name>UpdateWidgetForm</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>升级固件会重写模型数据，请先备份模型数据再操作!</source>
        <translation>Updating the firmware rewrites the model data. Please back up the models first!</translation>
    </message>
    <message>
        <source>去更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>去备份</source>
        <translation>Back up</translation>
    </message>
    <message>
        <source>发射机更新中...</source>
        <translation>Updating the transmitter...</translation>
    </message>
    <message>
        <source>固件更新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>对码/强制更新</source>
        <translation>Bind / forced update</translation>
    </message>
    <message>
        <source>刷新设备</source>
        <translation>Refresh device</translation>
    </message>
    <message>
        <source>强制更新</source>
        <translation>Forced update</translation>
    </message>
    <message>
        <source>更新前自动备份模型</source>
        <translation>Back up models before updating</translation>
    </message>
    <message>
        <source>发射机</source>
        <translation>Transmitter</translation>
    </message>
    <message>
        <source>型号：</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>硬件：</source>
        <translation>Hardware:</translation>
    </message>
    <message>
        <source>UID：</source>
        <translation>UID:</translation>
    </message>
    <message>
        <source>固件：</source>
        <translation>Firmware:</translation>
    </message>
    <message>
        <source>高频固件：</source>
        <translation>RF firmware:</translation>
    </message>
    <message>
        <source>高频模块：</source>
        <translation>RF module:</translation>
    </message>
    <message>
        <source>高频库：</source>
        <translation>RF library:</translation>
    </message>
    <message>
        <source>发射ID：</source>
        <translation>Transmitter ID:</translation>
    </message>
    <message>
        <source>高频头</source>
        <translation>RF module</translation>
    </message>
    <message>
        <source>接收机</source>
        <translation>Receiver</translation>
    </message>
    <message>
        <source>接收ID：</source>
        <translation>Receiver ID:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>请关闭接收机再操作</source>
        <translation>Please switch the receiver off first</translation>
    </message>
    <message>
        <source>下载更新文件中</source>
        <translation>Downloading update files</translation>
    </message>
    <message>
        <source>下载未完成，未开始更新</source>
        <translation>The download did not complete; the update was not started</translation>
    </message>
    <message>
        <source>固件文件“%1”缺失、为空或超出大小限制，未开始更新。</source>
        <translation>The firmware file &quot;%1&quot; is missing, empty or too large; the update was not started.</translation>
    </message>
    <message>
        <source>自动备份模型失败，未开始更新：%1
如需继续，可取消勾选“更新前自动备份模型”。</source>
        <translation>The automatic model backup failed; the update was not started: %1
To go on anyway, untick &quot;Back up models before updating&quot;.</translation>
    </message>
    <message>
        <source>备份模型中...</source>
        <translation>Backing up models...</translation>
    </message>
    <message>
        <source>模型已备份到：%1</source>
        <translation>Models backed up to: %1</translation>
    </message>
    <message>
        <source>高频头更新中...</source>
        <translation>Updating the RF module...</translation>
    </message>
    <message>
        <source>未开启高频头/高频故障，请检查再试!</source>
        <translation>The RF module is off or faulty, please check and try again!</translation>
    </message>
    <message>
        <source>未检测到桥接设备，可执行强制更新!   执行强制更新请确保预设接收机处于强制状态!</source>
        <translation>No linked receiver found; a forced update is possible!   For a forced update, put the chosen receiver into its forced-update state!</translation>
    </message>
    <message>
        <source>稍后再试</source>
        <translation>Try later</translation>
    </message>
    <message>
        <source>接收机强制更新中...</source>
        <translation>Forced receiver update running...</translation>
    </message>
    <message>
        <source>接收机更新中...</source>
        <translation>Updating the receiver...</translation>
    </message>
    <message>
        <source>获取设备信息中...</source>
        <translation>Reading device information...</translation>
    </message>
    <message>
        <source>设备正忙，请稍后再试</source>
        <translation>The device is busy, please try again in a moment</translation>
    </message>
</context>
</TS>
