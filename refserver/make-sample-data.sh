#!/usr/bin/env bash
# Generates the sample data set of korvex-refserver: catalogue files,
# product-ID lists, pictures, documents, firmware images and the server's
# settings. Output is deterministic, so regenerating changes nothing unless
# this script changed.
#
#   refserver/make-sample-data.sh [OUTDIR]     (default: refserver/data)
#
# Needs: bash, iconv, ImageMagick (convert), openssl, python3 and, for the
# help video, gst-launch-1.0 with the base and good plugin sets.
# Catalogue INI files are GB2312, ModelInPut.txt and the CSV lists UTF-8.
# "@BASE@" in .ini/.txt/.csv files is replaced by the server's base address
# ("http://127.0.0.1:PORT/") when they are served.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/data}"
for tool in iconv convert openssl python3 gst-launch-1.0; do
    command -v "$tool" >/dev/null || { echo "make-sample-data: $tool is required" >&2; exit 1; }
done

rm -rf "$out/files"
mkdir -p "$out/files/catalogue" "$out/files/pictures" "$out/files/firmware" "$out/files/docs" "$out/files/installer"
cat_dir="$out/files/catalogue"
B='@BASE@files'

# --- helpers ----------------------------------------------------------------

# gb2312 NAME: stdin (UTF-8) -> catalogue/NAME in GB2312; fails on any
# character outside GB2312, which is what the client's codec could not read.
gb2312() { iconv -f UTF-8 -t GB2312 > "$cat_dir/$1"; }
utf8() { cat > "$cat_dir/$1"; }

# bytes FILE SIZE LABEL [VERSION]: a readable header line, then deterministic
# pseudo-random bytes (AES-CTR keystream keyed by the label). An internal
# image names its VERSION in the header ("KORVEX-FW-VERSION:a.b.c"), which is
# what the virtual transmitter reports after it has started the image.
bytes() {
    local file=$1 size=$2 label=$3 version=${4:-} key header
    key=$(printf '%s' "$label" | openssl dgst -md5 -r | cut -c1-32)
    if [ -n "$version" ]; then
        header=$(printf 'KORVEX-IMAGE %s KORVEX-FW-VERSION:%s\n' "$label" "$version")
    else
        header=$(printf 'KORVEX-IMAGE %s\n' "$label")
    fi
    {
        printf '%s' "$header"
        head -c $((size - ${#header})) /dev/zero |
            openssl enc -aes-128-ctr -nosalt -K "$key" -iv 00000000000000000000000000000000
    } > "$file"
}

# png FILE WxH COLOUR TEXT: a flat picture with a caption; no time stamps.
png() {
    convert -size "$2" "gradient:$3-#10203a" -fill white -pointsize "${5:-22}" -gravity center \
        -annotate 0 "$4" -strip -define png:exclude-chunks=date,time "$1"
}

# pdf FILE TITLE LINE...: a minimal one-page PDF written by hand.
pdf() {
    local file=$1 title=$2; shift 2
    local stream="BT /F1 18 Tf 50 780 Td ($title) Tj ET" y=740 line
    for line in "$@"; do
        stream+=" BT /F1 11 Tf 50 $y Td ($line) Tj ET"
        y=$((y - 18))
    done
    local objs=(
        "<< /Type /Catalog /Pages 2 0 R >>"
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>"
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
        "<< /Length ${#stream} >>
stream
$stream
endstream"
    )
    local body="%PDF-1.4"$'\n' offsets=() i
    for i in "${!objs[@]}"; do
        offsets+=("${#body}")
        body+="$((i + 1)) 0 obj"$'\n'"${objs[$i]}"$'\n'"endobj"$'\n'
    done
    local xref=${#body}
    body+="xref"$'\n'"0 $(( ${#objs[@]} + 1 ))"$'\n'"0000000000 65535 f "$'\n'
    for i in "${offsets[@]}"; do body+="$(printf '%010d 00000 n ' "$i")"$'\n'; done
    body+="trailer"$'\n'"<< /Size $(( ${#objs[@]} + 1 )) /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
    printf '%s' "$body" > "$file"
}

# --- firmware images, documents, installer ----------------------------------
fw="$out/files/firmware"
bytes "$fw/KX-8_V1.1.0.bin"       40960  "KX-8 V1.1.0 internal" 1.1.0
bytes "$fw/KX-8_V1.1.0_res.bin"   131072 "KX-8 V1.1.0 external"
bytes "$fw/KX-8_V1.0.3.bin"       38912  "KX-8 V1.0.3 internal" 1.0.3
bytes "$fw/KX-8_V1.0.3_res.bin"   98304  "KX-8 V1.0.3 external"
bytes "$fw/KX-8_V0.9.8.bin"       36864  "KX-8 V0.9.8 internal" 0.9.8
bytes "$fw/KX-12_V2.0.1.bin"      49152  "KX-12 V2.0.1 internal" 2.0.1
bytes "$fw/KX-12_V2.0.1_res.bin"  163840 "KX-12 V2.0.1 external"
bytes "$fw/KX-12_V1.9.0.bin"      47104  "KX-12 V1.9.0 internal" 1.9.0
bytes "$fw/KX-16_V1.0.0.bin"      53248  "KX-16 V1.0.0 internal" 1.0.0
bytes "$fw/KX-16_V1.0.0_res.bin"  196608 "KX-16 V1.0.0 external"
bytes "$fw/KX-RF1_V1.0.0.bin"     20480  "KX-RF1 V1.0.0 internal" 1.0.0
bytes "$fw/KR-6_V1.3.bin"         24576  "KR-6 V1.3"
bytes "$fw/KR-6_V1.2.bin"         24064  "KR-6 V1.2"
bytes "$fw/KR-8_V2.1.bin"         28672  "KR-8 V2.1"
bytes "$fw/KR-10D_V1.1.bin"       32768  "KR-10D V1.1"
bytes "$fw/KR-10D_V1.0.bin"       31744  "KR-10D V1.0"
bytes "$out/files/installer/KorvexAssistantSetup-V3.3.5.exe" 65536 "installer V3.3.5"

docs="$out/files/docs"
pdf "$docs/KX-8_Manual.pdf"  "KX-8 Transmitter Manual" "Sample document of the KORVEX reference data set." "Bind: hold BIND while switching on."
pdf "$docs/KX-12_Manual.pdf" "KX-12 Transmitter Manual" "Sample document of the KORVEX reference data set."
pdf "$docs/KX-16_Manual.pdf" "KX-16 Transmitter Manual" "Sample document of the KORVEX reference data set."
pdf "$docs/KR_Receiver_Manual.pdf" "KR Receiver Manual" "Receivers KR-6, KR-8 and KR-10D."
pdf "$docs/Update_Guide.pdf" "Firmware Update Guide" "1. Connect the transmitter by USB." "2. Switch the receiver off." "3. Choose a release and start."
pdf "$docs/ServicePolicy.pdf" "After-sales Service Policy" "Sample policy text of the reference data set."
pdf "$docs/News.pdf" "KORVEX News" "KX-16 released." "KR-10D dual-antenna receiver."
convert -size 240x120 xc:'#1d4f91' -fill white -pointsize 20 -gravity center \
    \( -clone 0 -annotate 0 'Hold BIND' \) \( -clone 0 -annotate 0 'Power on' \) \( -clone 0 -annotate 0 'LED blinks' \) \
    -delete 0 -set delay 80 -loop 0 "$docs/Bind_Guide.gif"

# Help animation and help video: three steps of a firmware update, drawn
# here frame by frame. The video is Motion-JPEG in an MP4-family (QuickTime)
# container, which the base and good GStreamer plugin sets play; its
# creation and modification times are zeroed so the output stays the same.
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
steps=('1  USB cable in' '2  Receiver off' '3  Choose release')
n=0
for i in 0 1 2; do
    for f in 0 1 2 3 4; do
        convert -size 192x108 xc:'#1d4f91' -font DejaVu-Sans -fill white -pointsize 15 -gravity center \
            -annotate 0 "${steps[$i]}" -fill '#f6ad55' -draw "rectangle $((f * 38)),98 $((f * 38 + 34)),104" \
            -strip "$frames/$(printf 'f%02d.png' $n)"
        n=$((n + 1))
    done
done
convert -delay 40 -loop 0 "$frames"/f0[0-9].png "$frames"/f1[0-4].png -layers Optimize "$docs/Update_Steps.gif"
gst-launch-1.0 -q multifilesrc location="$frames/f%02d.png" caps="image/png,framerate=(fraction)5/1" ! \
    pngdec ! videoconvert ! jpegenc quality=60 ! qtmux ! filesink location="$docs/Update_Video.mp4"
python3 - "$docs/Update_Video.mp4" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
for box in (b'mvhd', b'tkhd', b'mdhd'):
    at = data.find(box)
    while at >= 0:
        if data[at + 4] == 0:  # version 0: 32-bit creation and modification times
            data[at + 8:at + 16] = bytes(8)
        at = data.find(box, at + 4)
open(path, 'wb').write(bytes(data))
PY

# --- pictures -----------------------------------------------------------------
pic="$out/files/pictures"
png "$pic/KX-8.png"   300x150 '#2b6cb0' 'KX-8'
png "$pic/KX-12.png"  300x150 '#2f855a' 'KX-12'
png "$pic/KX-16.png"  300x150 '#9b2c2c' 'KX-16'
png "$pic/KX-RF1.png" 300x150 '#6b46c1' 'KX-RF1'
png "$pic/KX-RF2.png" 300x150 '#805ad5' 'KX-RF2'
png "$pic/slide1.png" 720x270 '#2b6cb0' 'KX-16  new transmitter' 30
png "$pic/slide2.png" 720x270 '#c05621' 'KR-10D  dual antenna' 30
png "$pic/slide3.png" 720x270 '#2f855a' 'Firmware V1.1.0' 30
for i in 1 2 3 4 5; do png "$pic/code$i.png" 160x160 '#4a5568' "Code $i" 20; done
for i in 1 2 3; do png "$pic/photo$i.png" 320x200 '#2c5282' "Photo $i" 24; done
png "$pic/SerialNumberHelp.png" 400x200 '#744210' 'Serial number: label under the battery' 16

# --- catalogues ---------------------------------------------------------------

# Product-ID lists. The "picture" entries of the device catalogue point at
# them, which is how they reach the client's system folder at every start.
utf8 Product_ID_List._Sendor.csv <<'EOF'
型号,产品ID,固件版本,模型导出,模型导入,hollcat,类型
KX-8,8E00,V1.1.0,1,1,1,1
KX-12,`8E01,V2.0.1,1,0,1,1
KX-16,8E02,V1.0.0,0,1,0,1
END,END,,,,,
KX-RF1,0x00008e10,V1.0.0,0,0,0,3
KX-RF2,0x00008e11,V1.0.2,0,0,0,3
EOF
utf8 Product_ID_List.csv <<'EOF'
型号,产品ID,参数,通道数,回传,备注1,备注2,备注3,备注4
KR-6,0x1A,0x0101,6,0,,,,
KR-8,27,257,8,1,,,,
END,END,,,,,,,
KR-10D,0x2C,0x0102,10,1,,,,
EOF

utf8 ModelInPut.txt <<'EOF'
KX-8:KX-8,KX-12;
KX-12:KX-12,KX-8;
KX-16:KX-16;
EOF

gb2312 OnlineDevice.ini <<EOF
[SettingFile]
Direct=$B/catalogue/Product_ID_List._Sendor.csv
indirect=$B/catalogue/Product_ID_List.csv

[Direct]
num=4

[Direct1]
name=KX-8
photo=$B/pictures/KX-8.png
num=3
tips1=V1.1.0：新增模型复制功能，优化摇杆校准。更新后模型数据将被重写。
down1=$B/docs/KX-8_Manual.pdf
help1=$B/docs/Update_Guide.pdf
bin1=$B/firmware/KX-8_V1.1.0.bin
falsh1=$B/firmware/KX-8_V1.1.0_res.bin
tips2=V1.0.3：修复低电压报警不准确的问题。
down2=$B/docs/KX-8_Manual.pdf
help2=$B/docs/Bind_Guide.gif
bin2=$B/firmware/KX-8_V1.0.3.bin
falsh2=$B/firmware/KX-8_V1.0.3_res.bin
tips3=
down3=
help3=
bin3=$B/firmware/KX-8_V0.9.8.bin
falsh3=

[Direct2]
name=KX-12
photo=$B/pictures/KX-12.png
num=2
tips2=V1.9.0：早期版本，仅供回退。
down2=$B/docs/KX-12_Manual.pdf
help2=$B/docs/Update_Steps.gif
bin2=$B/firmware/KX-12_V1.9.0.bin
falsh2=
tips1=V2.0.1：支持KR-10D接收机回传。
down1=$B/docs/KX-12_Manual.pdf
help1=$B/docs/Update_Video.mp4
bin1=$B/firmware/KX-12_V2.0.1.bin
falsh1=$B/firmware/KX-12_V2.0.1_res.bin

[Direct3]
name=KX-16
photo=$B/pictures/KX-16.png
num=1
tips1=V1.0.0：首个正式版本。
down1=$B/docs/KX-16_Manual.pdf
help1=$B/docs/Update_Guide.pdf
bin1=$B/firmware/KX-16_V1.0.0.bin
falsh1=$B/firmware/KX-16_V1.0.0_res.bin

[Direct4]
name=KX-RF1
photo=$B/pictures/KX-RF1.png
num=1
tips1=高频头固件V1.0.0。
down1=
help1=$B/docs/Update_Guide.pdf
bin1=$B/firmware/KX-RF1_V1.0.0.bin
falsh1=

[indirect]
num=3

[indirect1]
name=KR-6
num=2
ver1=1.3
bin1=$B/firmware/KR-6_V1.3.bin
down1=$B/docs/KR_Receiver_Manual.pdf
help1=$B/docs/Update_Guide.pdf
tips1=KR-6 V1.3：提高抗干扰能力。
ver2=1.2
bin2=$B/firmware/KR-6_V1.2.bin
down2=$B/docs/KR_Receiver_Manual.pdf
help2=$B/docs/Bind_Guide.gif
tips2=

[indirect2]
name=KR-8
num=1
ver1=2.1
bin1=$B/firmware/KR-8_V2.1.bin
down1=$B/docs/KR_Receiver_Manual.pdf
help1=$B/docs/Update_Guide.pdf
tips1=KR-8 V2.1：新增回传电压。

[indirect3]
name=KR-10D
num=2
ver1=1.1
bin1=$B/firmware/KR-10D_V1.1.bin
down1=$B/docs/KR_Receiver_Manual.pdf
help1=$B/docs/Update_Guide.pdf
tips1=KR-10D V1.1：双天线切换更快。
ver2=1.0
bin2=$B/firmware/KR-10D_V1.0.bin
down2=
help2=
tips2=
EOF

gb2312 SystemFile.ini <<EOF
[Software]
num=V3.3.5
path=$B/installer/KorvexAssistantSetup-V3.3.5.exe
tips=当前版本：改进固件下载速度。
EOF

gb2312 Maintenance.ini <<EOF
[lookSNFile]
path=$B/pictures/SerialNumberHelp.png

[ServiceFile]
path=$B/docs/ServicePolicy.pdf

[Email]
sendUser=service@korvex.example
snedPwd=refserver-mail-secret
num=2
getUser1=aftersales@korvex.example
getUser2=repair@korvex.example
number=1
getMail1=support@korvex.example

[ProductTypeRe]
num=4
string1=遥控器
string2=接收机
string3=高频头
string4=配件

[ProductQuestion]
num=5
string1=无法开机
string2=无法对频
string3=控制距离短
string4=屏幕显示异常
string5=其它问题

[ProductReason]
num=3
string1=人为损坏
string2=非人为损坏
string3=不确定

[ProductMail]
num=2
Mail1=aftersales@korvex.example
Mail2=support@korvex.example
EOF

# promotion NAME LANG
promotion() {
    if [ "$2" = cn ]; then
        gb2312 "$1" <<EOF
[MainPictureSet]
num=3
[MainPictureSet1]
name=KX-16 全新上市
http=$B/docs/News.pdf
path=$B/pictures/slide1.png
file=slide1.png
[MainPictureSet2]
name=KR-10D 双天线接收机
http=$B/docs/KR_Receiver_Manual.pdf
path=$B/pictures/slide2.png
file=slide2.png
[MainPictureSet3]
name=KX-8 固件 V1.1.0 发布
http=$B/docs/Update_Guide.pdf
path=$B/pictures/slide3.png
file=slide3.png

[MainInformation]
connect=欢迎使用KORVEX助手！连接遥控器后即可更新固件、导出和导入模型。

[MainDeviceSet]
num=6
[MainDeviceSet1]
name=KX-8 遥控器
http=$B/docs/KX-8_Manual.pdf
[MainDeviceSet2]
name=KX-12 遥控器
http=$B/docs/KX-12_Manual.pdf
[MainDeviceSet3]
name=KX-16 遥控器
http=$B/docs/KX-16_Manual.pdf
[MainDeviceSet4]
name=KR-6 接收机
http=$B/docs/KR_Receiver_Manual.pdf
[MainDeviceSet5]
name=KR-8 接收机
http=$B/docs/KR_Receiver_Manual.pdf
[MainDeviceSet6]
name=KR-10D 接收机
http=$B/docs/KR_Receiver_Manual.pdf

[MainVideoSet]
num=3
[MainVideoSet1]
name=对频教程
http=$B/docs/Bind_Guide.gif
[MainVideoSet2]
name=固件更新教程
http=$B/docs/Update_Guide.pdf
[MainVideoSet3]
name=模型导出教程
http=$B/docs/KX-8_Manual.pdf

[ContactUsSet]
title=联系我们
content=KORVEX售后服务中心为您提供产品咨询、维修和技术支持。

[ContactUsSetLeft]
num=3
content1=服务热线：400-000-0000
content2=工作时间：周一至周五 9:00-18:00
content3=邮箱：support@korvex.example

[ContactUsSetRight]
num=2
content1=地址：示例市示例路1号
content2=邮编：000000

[ContactUsSetCode1]
name=微信公众号
http=$B/pictures/code1.png
path=$B/pictures/code1.png
file=code1.png
[ContactUsSetCode2]
name=微博
http=$B/pictures/code2.png
path=$B/pictures/code2.png
file=code2.png
[ContactUsSetCode3]
name=视频号
http=$B/pictures/code3.png
path=$B/pictures/code3.png
file=code3.png
[ContactUsSetCode4]
name=售后群
http=$B/pictures/code4.png
path=$B/pictures/code4.png
file=code4.png
[ContactUsSetCode5]
name=网店
http=$B/pictures/code5.png
path=$B/pictures/code5.png
file=code5.png

[ContactUsSetPhoto1]
name=服务中心
http=$B/pictures/photo1.png
path=$B/pictures/photo1.png
file=photo1.png
[ContactUsSetPhoto2]
name=维修车间
http=$B/pictures/photo2.png
path=$B/pictures/photo2.png
file=photo2.png
[ContactUsSetPhoto3]
name=展厅
http=$B/pictures/photo3.png
path=$B/pictures/photo3.png
file=photo3.png
EOF
    else
        gb2312 "$1" <<EOF
[MainPictureSet]
num=3
[MainPictureSet1]
name=KX-16 now available
http=$B/docs/News.pdf
path=$B/pictures/slide1.png
file=slide1.png
[MainPictureSet2]
name=KR-10D dual-antenna receiver
http=$B/docs/KR_Receiver_Manual.pdf
path=$B/pictures/slide2.png
file=slide2.png
[MainPictureSet3]
name=KX-8 firmware V1.1.0 released
http=$B/docs/Update_Guide.pdf
path=$B/pictures/slide3.png
file=slide3.png

[MainInformation]
connect="Welcome to KORVEX Assistant! Connect your transmitter to update firmware, export and import models."

[MainDeviceSet]
num=6
[MainDeviceSet1]
name=KX-8 transmitter
http=$B/docs/KX-8_Manual.pdf
[MainDeviceSet2]
name=KX-12 transmitter
http=$B/docs/KX-12_Manual.pdf
[MainDeviceSet3]
name=KX-16 transmitter
http=$B/docs/KX-16_Manual.pdf
[MainDeviceSet4]
name=KR-6 receiver
http=$B/docs/KR_Receiver_Manual.pdf
[MainDeviceSet5]
name=KR-8 receiver
http=$B/docs/KR_Receiver_Manual.pdf
[MainDeviceSet6]
name=KR-10D receiver
http=$B/docs/KR_Receiver_Manual.pdf

[MainVideoSet]
num=3
[MainVideoSet1]
name=Binding tutorial
http=$B/docs/Bind_Guide.gif
[MainVideoSet2]
name=Firmware update tutorial
http=$B/docs/Update_Guide.pdf
[MainVideoSet3]
name=Model export tutorial
http=$B/docs/KX-8_Manual.pdf

[ContactUsSet]
title=Contact us
content="The KORVEX service centre helps with product questions, repairs and technical support."

[ContactUsSetLeft]
num=3
content1=Hotline: 400-000-0000
content2=Hours: Monday to Friday 9:00-18:00
content3=Mail: support@korvex.example

[ContactUsSetRight]
num=2
content1=Address: 1 Sample Road
content2=Post code: 000000

[ContactUsSetCode1]
name=Official account
http=$B/pictures/code1.png
path=$B/pictures/code1.png
file=code1.png
[ContactUsSetCode2]
name=Microblog
http=$B/pictures/code2.png
path=$B/pictures/code2.png
file=code2.png
[ContactUsSetCode3]
name=Videos
http=$B/pictures/code3.png
path=$B/pictures/code3.png
file=code3.png
[ContactUsSetCode4]
name=Service group
http=$B/pictures/code4.png
path=$B/pictures/code4.png
file=code4.png
[ContactUsSetCode5]
name=Shop
http=$B/pictures/code5.png
path=$B/pictures/code5.png
file=code5.png

[ContactUsSetPhoto1]
name=Service centre
http=$B/pictures/photo1.png
path=$B/pictures/photo1.png
file=photo1.png
[ContactUsSetPhoto2]
name=Repair workshop
http=$B/pictures/photo2.png
path=$B/pictures/photo2.png
file=photo2.png
[ContactUsSetPhoto3]
name=Showroom
http=$B/pictures/photo3.png
path=$B/pictures/photo3.png
file=photo3.png
EOF
    fi
}
promotion Promotion-CN.ini cn
promotion Promotion-EN.ini en

gb2312 FAQ-CN.ini <<'EOF'
[TreeInfo]
num=3

[TreeInfo1]
root=固件更新
num=2
child1=更新固件前需要做什么？
content1=请先关闭接收机电源，并在“模型导出”页面备份模型数据。
child2=更新失败怎么办？
content2=请重新连接USB线，重启遥控器后再次更新。

[TreeInfo2]
root=模型导入导出
num=2
child1=模型文件保存在哪里？
content1=导出的模型文件扩展名为.kvdll，保存在您选择的文件夹中。
child2=可以把KX-8的模型导入KX-12吗？
content2=可以，兼容关系见型号说明。

[TreeInfo3]
root=接收机
num=1
child1=接收机无法启动怎么办？
content1=请使用“强制更新”功能重新写入接收机固件。
EOF

gb2312 FAQ-EN.ini <<'EOF'
[TreeInfo]
num=3

[TreeInfo1]
root=Firmware update
num=2
child1=What should I do before updating?
content1="Switch the receiver off, and back your models up on the model export page."
child2=The update failed. What now?
content2="Reconnect the USB cable, restart the transmitter and update again."

[TreeInfo2]
root=Model import and export
num=2
child1=Where are model files saved?
content1=Exported model files have the extension .kvdll and are saved in the folder you choose.
child2=Can KX-8 models be imported into a KX-12?
content2=Yes. The compatibility table lists which models accept which.

[TreeInfo3]
root=Receivers
num=1
child1=My receiver no longer starts.
content1=Use the forced update to write the receiver firmware again.
EOF

gb2312 Login-CN.ini <<'EOF'
[Tips01]
string=隐私政策\n\n本示例隐私政策用于KORVEX参考服务器。我们仅在您登录时使用您的手机号或邮箱发送验证码。
[Tips02]
string=服务条款\n\n本示例服务条款用于KORVEX参考服务器。使用本软件即表示您同意按说明书操作设备。
EOF

gb2312 Login-EN.ini <<'EOF'
[Tips01]
string="Privacy policy\n\nThis sample privacy policy belongs to the KORVEX reference server. Your mobile number or e-mail address is only used to send the verification code."
[Tips02]
string="Terms of service\n\nThese sample terms belong to the KORVEX reference server. By using the software you agree to operate the devices as their manuals describe."
EOF

gb2312 Feedback.ini <<'EOF'
[FeedbackType]
num=6
string1=软件问题
string2=硬件问题
string3=体验改善建议
string4=特色功能建议
string5=合作和建议
string6=其它
EOF

# --- the server's own settings ------------------------------------------------
cat > "$out/refserver.ini" <<'EOF'
; Settings of korvex-refserver for this data set (UTF-8). Keys are described
; in refserver/README.md; --set group/key=value overrides any of them.

[geo]
countryCode=CN

[upload]
; compared with the upload request's filecontent parameter
token=vsorxr

[verify]
; fixed verification code; remove it to get a random six-digit code
code=246810

[web]
fileret=true
checkCode=true
catalogueDir=catalogue

[models]
names="KX-8,KX-12,KX-16"
import="KX-8,KX-16"
export="KX-8,KX-12"

[users]
1001=13800000000
1002=pilot@korvex.example

[profile1001]
VX=kx_pilot
QQ=10001
address=张三 13800000000 示例市示例路1号

[tables]
names="CodeProduct,ProductWidget,PersonInfo"
EOF

echo "sample data written to $out"
