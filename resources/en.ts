<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AccountItem</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>AddProductForm</name>
    <message>
        <source>如何查看序列号</source>
        <translation>Where is the serial number?</translation>
    </message>
    <message>
        <source>添加附件</source>
        <translation>Add attachment</translation>
    </message>
    <message>
        <source>删除产品</source>
        <translation>Delete product</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Please choose</translation>
    </message>
    <message>
        <source>8或11位二维码序列号</source>
        <translation>8- or 11-character QR-code serial number</translation>
    </message>
    <message>
        <source>故障现象描述（购买凭证照片、故障现象视频/照片——请通过附件上传）</source>
        <translation>Describe the fault (receipts and photos or videos of the fault go in attachments)</translation>
    </message>
    <message>
        <source>维修产品型号：</source>
        <translation>Product model:</translation>
    </message>
    <message>
        <source>二维码序列号:</source>
        <translation>QR-code serial number:</translation>
    </message>
    <message>
        <source>故障类型</source>
        <translation>Fault type</translation>
    </message>
    <message>
        <source>故障现象描述</source>
        <translation>Fault description</translation>
    </message>
    <message>
        <source>购买店铺名称：</source>
        <translation>Shop:</translation>
    </message>
    <message>
        <source>购买时间:</source>
        <translation>Purchase time:</translation>
    </message>
    <message>
        <source>如有更换配件，需要退回旧的维修物料：</source>
        <translation>Return replaced parts:</translation>
    </message>
    <message>
        <source>附件</source>
        <translation>Attachments</translation>
    </message>
    <message>
        <source>1.送修产品信息</source>
        <translation>1. Product information</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>附件最多上传大小为50M，请注意上传文件大小!</source>
        <translation>Attachments may total at most 50 MB. Please check the file sizes!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>所有文件 (*.*);</source>
        <translation>All files (*.*);</translation>
    </message>
    <message>
        <source>序列号说明图片未下载，请联网后重新启动软件</source>
        <translation>The serial number picture has not been downloaded. Connect to the internet and restart the program.</translation>
    </message>
    <message>
        <source>附加诊断包</source>
        <translation>Attach diagnostics</translation>
    </message>
    <message>
        <source>日志、版本、遥控器信息和设置打包成一个文件，供售后分析问题（密码等机密信息已隐去）</source>
        <translation>Packs logs, versions, transmitter details and settings into one file for after-sales to look into a problem (passwords and other secrets are masked)</translation>
    </message>
    <message>
        <source>诊断包生成失败：%1</source>
        <translation>The diagnostics archive could not be created: %1</translation>
    </message>
</context>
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
    <name>FeedbackRequest</name>
    <message>
        <source>软件问题</source>
        <translation>Software problem</translation>
    </message>
    <message>
        <source>硬件问题</source>
        <translation>Hardware problem</translation>
    </message>
    <message>
        <source>体验改善建议</source>
        <translation>Experience improvement</translation>
    </message>
    <message>
        <source>特色功能建议</source>
        <translation>Feature suggestion</translation>
    </message>
    <message>
        <source>合作和建议</source>
        <translation>Cooperation and suggestions</translation>
    </message>
    <message>
        <source>其它</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>手机</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>邮箱</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>请选择型号!</source>
        <translation>Please choose the model!</translation>
    </message>
    <message>
        <source>请选择反馈问题类别!</source>
        <translation>Please choose a category!</translation>
    </message>
    <message>
        <source>请填写问题描述!</source>
        <translation>Please describe the problem!</translation>
    </message>
</context>
<context>
    <name>FeedbackSubmission</name>
    <message>
        <source>提交失败，请稍后再试!</source>
        <translation>Submission failed, please try again later!</translation>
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
    <name>InforForm</name>
    <message>
        <source>隐私政策</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>服务条款</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>如不同意以上协议，软件将无法提供服务</source>
        <translation>If you do not agree to the agreement above, the software cannot provide its service</translation>
    </message>
    <message>
        <source>不同意</source>
        <translation>Disagree</translation>
    </message>
    <message>
        <source>同意</source>
        <translation>Agree</translation>
    </message>
</context>
<context>
    <name>InitForm</name>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>正在连接服务器...</source>
        <translation>Connecting to the server...</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>离线模式</source>
        <translation>Offline mode</translation>
    </message>
    <message>
        <source>无法连接服务器，请检查网络后重试，或进入离线模式。</source>
        <translation>Cannot reach the server. Check the network and retry, or continue in offline mode.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>检测到有新版本发布，请升级后使用!</source>
        <translation>A new version has been released, please upgrade before use!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>下载最新安装包中</source>
        <translation>Downloading the latest installer</translation>
    </message>
    <message>
        <source>新版本安装包已保存到：
%1
请退出本程序后运行它完成升级。</source>
        <translation>The new installer was saved to:
%1
Quit this program, then run it to complete the upgrade.</translation>
    </message>
</context>
<context>
    <name>InputShowListForm</name>
    <message>
        <source>本地模型列表</source>
        <translation>Local model list</translation>
    </message>
    <message>
        <source>加载模型文件</source>
        <translation>Load model file</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>导 入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!</source>
        <translation>Refresh failed! Model export mode was not entered: no data received from the transmitter, timed out!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>加载导入模型</source>
        <translation>Loading models for import</translation>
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
    <message>
        <source>将模型文件（*.kvdll）中的模型写入遥控器。</source>
        <translation>Writes the models of a model file (*.kvdll) into the transmitter.</translation>
    </message>
    <message>
        <source>加载模型文件</source>
        <translation>Load model file</translation>
    </message>
    <message>
        <source>选择文件路径</source>
        <translation>Choose the file</translation>
    </message>
    <message>
        <source>Model File(*.kvdll)</source>
        <translation>Model File(*.kvdll)</translation>
    </message>
    <message>
        <source>打开模型文件...</source>
        <translation>Opening model file...</translation>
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
    <name>InputWidgetForm</name>
    <message>
        <source>模型导入</source>
        <translation>Model import</translation>
    </message>
    <message>
        <source>备选模型列表：</source>
        <translation>Candidate models:</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>重设</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>遥控模型列表：</source>
        <translation>Transmitter models:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>新名称</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>  → %1</source>
        <translation>  → %1</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>添加的模型数量大于遥控器支持导入模型数量，超出的部分添加无效!</source>
        <translation>More models were added than the transmitter can take; the excess is not added!</translation>
    </message>
    <message>
        <source>模型名称不能为空!</source>
        <translation>The model name must not be empty!</translation>
    </message>
    <message>
        <source>模型名称最长%1个字节（一个汉字占两个字节），请缩短名称!</source>
        <translation>A model name holds at most %1 bytes (a Chinese character takes two); please shorten the name!</translation>
    </message>
    <message>
        <source>模型名称含有遥控器无法显示的字符，请修改名称!</source>
        <translation>The model name contains characters the transmitter cannot show; please change the name!</translation>
    </message>
    <message>
        <source>空闲位置：%1   已选择导入：%2</source>
        <translation>Free positions: %1   Chosen for import: %2</translation>
    </message>
    <message>
        <source>模型导入...</source>
        <translation>Importing models...</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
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
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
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
    <name>OffineForm</name>
    <message>
        <source>&lt; 返回</source>
        <translation>&lt; Back</translation>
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
        <source>模型数据管理</source>
        <translation>Model management</translation>
    </message>
    <message>
        <source>离线模式：请选择左侧的模型导出或模型导入。</source>
        <translation>Offline mode: choose model export or model import on the left.</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>OnLineForm</name>
    <message>
        <source>登 录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>模型数据管理</source>
        <translation>Model management</translation>
    </message>
    <message>
        <source>在线模式</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>未检测到联机设备</source>
        <translation>No online device detected</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>OutPutWidgetForm</name>
    <message>
        <source>遥控器模型列表</source>
        <translation>Transmitter model list</translation>
    </message>
    <message>
        <source> 刷新模型列表</source>
        <translation> Refresh model list</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>导 出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>一个模型文件最多保存%1个模型，请减少勾选的模型!</source>
        <translation>A model file holds at most %1 models; please tick fewer models!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Choose where to save</translation>
    </message>
    <message>
        <source>Model File(*.kvdll)</source>
        <translation>Model File(*.kvdll)</translation>
    </message>
    <message>
        <source>模型导出...</source>
        <translation>Exporting models...</translation>
    </message>
</context>
<context>
    <name>OutputStartForm</name>
    <message>
        <source>模型导出</source>
        <translation>Model export</translation>
    </message>
    <message>
        <source>将遥控器中的模型备份为电脑上的模型文件（*.kvdll）。</source>
        <translation>Backs the transmitter&apos;s models up into a model file (*.kvdll) on the computer.</translation>
    </message>
    <message>
        <source>加载遥控器模型</source>
        <translation>Load the transmitter&apos;s models</translation>
    </message>
    <message>
        <source>加载模型数据...</source>
        <translation>Loading model data...</translation>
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
        <source>&lt; 返回首页</source>
        <translation>&lt; Back to home</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Log out</translation>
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
</context>
<context>
    <name>ProductWidgetForm</name>
    <message>
        <source>产品反馈</source>
        <translation>Product feedback</translation>
    </message>
    <message>
        <source>添加附件</source>
        <translation>Add attachment</translation>
    </message>
    <message>
        <source>提 交</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>提交成功!</source>
        <translation>Submitted!</translation>
    </message>
    <message>
        <source>请详细描述您遇到的问题或建议</source>
        <translation>Please describe your problem or suggestion in detail</translation>
    </message>
    <message>
        <source>硬件版本</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>其他版本</source>
        <translation>Other version</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Please choose</translation>
    </message>
    <message>
        <source>无附件</source>
        <translation>No attachments</translation>
    </message>
    <message>
        <source>反馈产品型号:</source>
        <translation>Product model:</translation>
    </message>
    <message>
        <source>版本信息:</source>
        <translation>Versions:</translation>
    </message>
    <message>
        <source>反馈问题类别:</source>
        <translation>Category:</translation>
    </message>
    <message>
        <source>问题描述:</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>附件:</source>
        <translation>Attachments:</translation>
    </message>
    <message>
        <source>希望回复联系方式:</source>
        <translation>Reply by:</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>附件最多上传大小为50M，请注意上传文件大小!</source>
        <translation>Attachments may total at most 50 MB. Please check the file sizes!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>所有文件 (*.*);</source>
        <translation>All files (*.*);</translation>
    </message>
    <message>
        <source>附件(%1)</source>
        <translation>Attachments (%1)</translation>
    </message>
    <message>
        <source>网络异常,请稍后再试!</source>
        <translation>Network error, please try again later!</translation>
    </message>
    <message>
        <source>提交中...</source>
        <translation>Submitting...</translation>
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
    <name>QLoginForm</name>
    <message>
        <source>邮箱号/(+86)手机号</source>
        <translation>E-mail / (+86) mobile number</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>Enter the verification code</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>s后重发</source>
        <translation>s until resend</translation>
    </message>
    <message>
        <source>登 录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>我已阅读并同意《隐私政策》,《服务条款》</source>
        <translation>I have read and agree to the Privacy Policy and the Terms of Service</translation>
    </message>
    <message>
        <source>离线模式</source>
        <translation>Offline mode</translation>
    </message>
    <message>
        <source>未注册账号登录将自动注册</source>
        <translation>An unregistered account is registered automatically at login</translation>
    </message>
    <message>
        <source>验证码登录</source>
        <translation>Log in with a verification code</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>网络异常,请稍后再试!</source>
        <translation>Network error, please try again later!</translation>
    </message>
    <message>
        <source>验证码已发送,请查看手机/邮箱!</source>
        <translation>Code sent, please check your phone or mailbox!</translation>
    </message>
    <message>
        <source>验证码错误!</source>
        <translation>Wrong verification code!</translation>
    </message>
    <message>
        <source>请输入正确信息，仍旧异常联系售后！</source>
        <translation>Please enter correct information; if it still fails, contact after-sales!</translation>
    </message>
    <message>
        <source>请阅读隐私协议并勾选！</source>
        <translation>Please read the privacy agreement and tick the box!</translation>
    </message>
    <message>
        <source>登录失败，服务器未接受该账号，请稍后再试！</source>
        <translation>Login failed: the server did not accept this account. Please try again later!</translation>
    </message>
    <message>
        <source>查看《隐私政策》与《服务条款》</source>
        <translation>View the Privacy Policy and the Terms of Service</translation>
    </message>
    <message>
        <source>协议文本尚未下载。连接网络并登录后，可在此查看最新的《隐私政策》和《服务条款》。</source>
        <translation>The agreement texts have not been downloaded yet. Once the network is connected and you have logged in, the latest Privacy Policy and Terms of Service can be read here.</translation>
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
    <name>ReceiverCheck</name>
    <message>
        <source>请关闭接收机再操作</source>
        <translation>Please switch the receiver off first</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>RepairRequest</name>
    <message>
        <source>其它问题</source>
        <translation>Other problem</translation>
    </message>
    <message>
        <source>声音异常</source>
        <translation>Sound problem</translation>
    </message>
    <message>
        <source>触摸不良</source>
        <translation>Touch problem</translation>
    </message>
    <message>
        <source>显示屏问题</source>
        <translation>Display problem</translation>
    </message>
    <message>
        <source>旋钮/开关/按键问题</source>
        <translation>Knob, switch or button problem</translation>
    </message>
    <message>
        <source>电池问题</source>
        <translation>Battery problem</translation>
    </message>
    <message>
        <source>天线问题</source>
        <translation>Antenna problem</translation>
    </message>
    <message>
        <source>通信异常</source>
        <translation>Communication problem</translation>
    </message>
    <message>
        <source>一年以内</source>
        <translation>Within a year</translation>
    </message>
    <message>
        <source>一年以上</source>
        <translation>Over a year</translation>
    </message>
    <message>
        <source>无购买凭证</source>
        <translation>No receipt</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>顺丰（到付）</source>
        <translation>SF Express (cash on delivery)</translation>
    </message>
    <message>
        <source>德邦（到付）</source>
        <translation>Deppon (cash on delivery)</translation>
    </message>
    <message>
        <source>其它（沟通客服）</source>
        <translation>Other (talk to customer service)</translation>
    </message>
    <message>
        <source>申报待确认</source>
        <translation>Declared, awaiting confirmation</translation>
    </message>
    <message>
        <source>待售后确认处理</source>
        <translation>Awaiting after-sales processing</translation>
    </message>
    <message>
        <source>请选择型号!</source>
        <translation>Please choose the model!</translation>
    </message>
    <message>
        <source>请填写二维码序列号!</source>
        <translation>Please enter the QR-code serial number!</translation>
    </message>
    <message>
        <source>请填写8或者11位二维码序列号!</source>
        <translation>Please enter an 8- or 11-character QR-code serial number!</translation>
    </message>
    <message>
        <source>请选择故障类型!</source>
        <translation>Please choose the fault type!</translation>
    </message>
    <message>
        <source>请填写购买店铺名称!</source>
        <translation>Please enter the shop!</translation>
    </message>
    <message>
        <source>请填写购买时间!</source>
        <translation>Please enter the purchase time!</translation>
    </message>
    <message>
        <source>请填写用户名!</source>
        <translation>Please enter the user name!</translation>
    </message>
    <message>
        <source>请填写正确的手机号!</source>
        <translation>Please enter a correct mobile number!</translation>
    </message>
    <message>
        <source>请填写微信!</source>
        <translation>Please enter the WeChat ID!</translation>
    </message>
    <message>
        <source>请填写收货人信息</source>
        <translation>Please enter the consignee information</translation>
    </message>
    <message>
        <source>请查看Korvex售后服务协议!</source>
        <translation>Please read the Korvex after-sales service agreement!</translation>
    </message>
</context>
<context>
    <name>RepairSubmission</name>
    <message>
        <source>提交失败，请稍后再试!</source>
        <translation>Submission failed, please try again later!</translation>
    </message>
    <message>
        <source>提交成功!</source>
        <translation>Submitted!</translation>
    </message>
</context>
<context>
    <name>RepairWidgetForm</name>
    <message>
        <source>维修申报</source>
        <translation>Repair request</translation>
    </message>
    <message>
        <source>维修查询</source>
        <translation>Repair query</translation>
    </message>
</context>
<context>
    <name>ReportWidgetForm</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>仅支持添加10个产品，更多产品请再次申报或联系客服!</source>
        <translation>At most 10 products per request. Declare more products in another request or contact customer service!</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>网络异常,请稍后再试!</source>
        <translation>Network error, please try again later!</translation>
    </message>
    <message>
        <source>提交成功!您的查询码为 %1 ，已通过短信发送至您的手机，可在“维修查询”中查看维修进度。</source>
        <translation>Submitted! Your query code is %1. It has been sent to your phone by SMS; follow the repair under &quot;Repair query&quot;.</translation>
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
    <name>SelectProductForm</name>
    <message>
        <source>我已经阅读并同意Korvex产品售后服务政策</source>
        <translation>I have read and accept the Korvex after-sales service policy</translation>
    </message>
    <message>
        <source>添加产品</source>
        <translation>Add product</translation>
    </message>
    <message>
        <source>删除产品</source>
        <translation>Delete product</translation>
    </message>
    <message>
        <source>提 交</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>查看售后服务政策</source>
        <translation>View service policy</translation>
    </message>
    <message>
        <source>提交成功!</source>
        <translation>Submitted!</translation>
    </message>
    <message>
        <source>(+86)手机号</source>
        <translation>(+86) mobile number</translation>
    </message>
    <message>
        <source>微信号</source>
        <translation>WeChat ID</translation>
    </message>
    <message>
        <source>QQ号</source>
        <translation>QQ number</translation>
    </message>
    <message>
        <source>例：张三 13800000000 广东省深圳市南山区科技园路1号</source>
        <translation>e.g. Zhang San 13800000000 No. 1 Keji Road, Nanshan, Shenzhen, Guangdong</translation>
    </message>
    <message>
        <source>2.送修人联系方式</source>
        <translation>2. Sender contact</translation>
    </message>
    <message>
        <source>3.收货人信息</source>
        <translation>3. Consignee</translation>
    </message>
    <message>
        <source>注：平台暂仅支持中国大陆地区提供返修服务，非中国大陆地区请优先联系卖家</source>
        <translation>Note: repairs are offered for mainland China only; elsewhere please contact your seller first</translation>
    </message>
    <message>
        <source>用户名:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>手机号:</source>
        <translation>Mobile:</translation>
    </message>
    <message>
        <source>微信号:</source>
        <translation>WeChat ID:</translation>
    </message>
    <message>
        <source>QQ号:</source>
        <translation>QQ number:</translation>
    </message>
    <message>
        <source>收件快递：</source>
        <translation>Return express:</translation>
    </message>
    <message>
        <source>收货人:</source>
        <translation>Consignee:</translation>
    </message>
    <message>
        <source>提交中...</source>
        <translation>Submitting...</translation>
    </message>
    <message>
        <source>售后服务政策文件未下载，请联网后重新启动软件</source>
        <translation>The service policy has not been downloaded. Connect to the internet and restart the program.</translation>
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
    <message>
        <source>无法打开视频播放器，请重新安装本程序。</source>
        <translation>The video player cannot be opened. Please reinstall this program.</translation>
    </message>
</context>
<context>
    <name>SelectWidgetForm</name>
    <message>
        <source>查询</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>请输入手机号/查询码</source>
        <translation>Mobile number or query code</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>产品型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>当前状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>进程</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>发货物流</source>
        <translation>Express</translation>
    </message>
    <message>
        <source>发货快递单号</source>
        <translation>Tracking number</translation>
    </message>
    <message>
        <source>网络异常,请稍后再试!</source>
        <translation>Network error, please try again later!</translation>
    </message>
    <message>
        <source>查询失败，请稍后再试!</source>
        <translation>Query failed, please try again later!</translation>
    </message>
    <message>
        <source>未查询到维修记录</source>
        <translation>No repair records found</translation>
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
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ShowProgressForm</name>
    <message>
        <source>维修流程</source>
        <translation>Repair process</translation>
    </message>
    <message>
        <source>申报维修</source>
        <translation>Declared</translation>
    </message>
    <message>
        <source>售后确认</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>已收货</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>维修中</source>
        <translation>Under repair</translation>
    </message>
    <message>
        <source>已发货</source>
        <translation>Shipped back</translation>
    </message>
    <message>
        <source>客户签收</source>
        <translation>Signed for</translation>
    </message>
</context>
<context>
    <name>ShowToopTipsForm</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>文件“%1”已存在，是否覆盖？</source>
        <translation>The file “%1” already exists. Replace it?</translation>
    </message>
    <message>
        <source>覆盖</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ShowWidgetForm</name>
    <message>
        <source>修改手机号</source>
        <translation>Change mobile number</translation>
    </message>
    <message>
        <source>修改邮箱</source>
        <translation>Change e-mail address</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>请输入手机号码+(86)</source>
        <translation>Enter the mobile number (+86)</translation>
    </message>
    <message>
        <source>请输入邮箱</source>
        <translation>Enter the e-mail address</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>Enter the verification code</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>网络异常,请稍后再试!</source>
        <translation>Network error, please try again later!</translation>
    </message>
    <message>
        <source>请输入正确的邮箱或者手机号</source>
        <translation>Please enter a correct e-mail address or mobile number</translation>
    </message>
    <message>
        <source>请输入正确信息，仍旧异常联系售后！</source>
        <translation>Please enter correct information; if it still fails, contact after-sales!</translation>
    </message>
    <message>
        <source>验证码已发送,请查看手机/邮箱!</source>
        <translation>Code sent, please check your phone or mailbox!</translation>
    </message>
    <message>
        <source>s后重发</source>
        <translation>s until resend</translation>
    </message>
    <message>
        <source>验证码错误!</source>
        <translation>Wrong verification code!</translation>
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
<context>
    <name>Widget01Form</name>
    <message>
        <source>基本资料</source>
        <translation>Basic information</translation>
    </message>
    <message>
        <source>账号:</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>微信：</source>
        <translation>WeChat:</translation>
    </message>
    <message>
        <source>手机：</source>
        <translation>Mobile:</translation>
    </message>
    <message>
        <source>QQ:</source>
        <translation>QQ:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>Facebook：</source>
        <translation>Facebook:</translation>
    </message>
    <message>
        <source>收货信息</source>
        <translation>Shipping address</translation>
    </message>
    <message>
        <source>例：张三 13800000000 某某省某某市某某路1号</source>
        <translation>e.g. Zhang San 13800000000 No. 1 Example Road, Example City</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>保存成功!</source>
        <translation>Saved!</translation>
    </message>
    <message>
        <source>保 存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>网络异常,请稍后再试!</source>
        <translation>Network error, please try again later!</translation>
    </message>
</context>
<context>
    <name>Widget03Form</name>
    <message>
        <source>系统版本</source>
        <translation>System version</translation>
    </message>
    <message>
        <source>当前软件版本：</source>
        <translation>Current software version: </translation>
    </message>
    <message>
        <source>导出诊断包</source>
        <translation>Save diagnostics</translation>
    </message>
    <message>
        <source>日志、版本、遥控器信息和设置打包成一个文件，供售后分析问题（密码等机密信息已隐去）</source>
        <translation>Packs logs, versions, transmitter details and settings into one file for after-sales to look into a problem (passwords and other secrets are masked)</translation>
    </message>
    <message>
        <source>保存诊断包</source>
        <translation>Save diagnostics archive</translation>
    </message>
    <message>
        <source>诊断包 (*.tar.gz)</source>
        <translation>Diagnostics archive (*.tar.gz)</translation>
    </message>
    <message>
        <source>正在生成诊断包…</source>
        <translation>Creating the diagnostics archive…</translation>
    </message>
    <message>
        <source>诊断包已保存到：%1</source>
        <translation>Diagnostics archive saved to: %1</translation>
    </message>
    <message>
        <source>诊断包保存失败：%1</source>
        <translation>The diagnostics archive could not be saved: %1</translation>
    </message>
</context>
</TS>
