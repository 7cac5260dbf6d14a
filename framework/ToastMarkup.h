// The two layouts of the notice window, held in the program rather than in the skin package.
#pragma once

#include <string_view>

namespace DuiLib {

// clang-format off

// The message and input boxes.
inline constexpr std::u16string_view kToastBoxMarkup = uR"xml(<?xml version="1.0" encoding="utf-8" standalone="yes" ?>
<Window size="250,150" sizebox="4,4,6,6" showshadow="true" shadowimage="com/shadow.png"
        shadowcorner="23,13,23,33" caption="0,0,0,32">
  <Font name="微软雅黑" id="1" size="14" bold="false" default="true" italic="false" />
  <Style name="btn_default" value="bordersize=&quot;1&quot; bordercolor=&quot;#cccccc&quot; textcolor=&quot;#FFFFFFFF&quot; bkcolor=&quot;#FF1AAD19&quot; hotbkcolor=&quot;#ff129611&quot; pushedbkcolor=&quot;#ff1AAD19&quot;" />
  <Style name="btn_cancel" value="bkcolor=&quot;#FFED9C28&quot; hotbkcolor=&quot;#ffF7AE45&quot; pushedbkcolor=&quot;#ffF7AE45&quot;" />
  <Style name="edit_default" value="border=&quot;1&quot; bkcolor=&quot;#FFFFFFFF&quot; bordersize=&quot;1&quot; height=&quot;30&quot; bordercolor=&quot;#ffcccccc&quot; textpadding=&quot;5,2,2,2&quot; textcolor=&quot;#FF000000&quot; disabledtextcolor=&quot;#FFA7A6AA&quot;" />
  <VerticalLayout name="msgcontainer" bkcolor="#ffffffff" bordersize="0" bordercolor="#ffD1D1D1">
    <HorizontalLayout bordersize="1" height="40" bkcolor2="#00FFFFFF">
      <HorizontalLayout>
        <Label name="toasttitle" padding="15,0,0,0" text="信息提示" disabledtextcolor="#FFA7A6AA"
               showhtml="true" />
      </HorizontalLayout>
      <HorizontalLayout width="35">
        <Button name="btn_toastclose" visible="false" text="" tooltip="关闭" width="35" height="27"
                padding="0,0,0,0" textcolor="#00FFFBF0" disabledtextcolor="#FFA7A6AA" align="center"
                normalimage="com/sbtn/close.png" hotimage="com/sbtn/close_hover.png"
                pushedimage="com/sbtn/close_hover.png" />
      </HorizontalLayout>
    </HorizontalLayout>
    <VerticalLayout padding="10,10,10,10">
      <Label name="msgcon" autocalcwidth="true" wordbreak="true" text="" align="center" />
      <Edit style="edit_default" name="input" visible="false" />
    </VerticalLayout>
    <HorizontalLayout padding="0,10,0,20" height="30" align="center">
      <Control />
      <Button name="btn_toastok" style="btn_default" align="center" width="80" text="确定" />
      <Control width="10" />
      <Button name="btn_toastcancel" style="btn_default btn_cancel" align="center" width="80"
              visible="false" text="取消" />
      <Control />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)xml";

// The timed notice.
inline constexpr std::u16string_view kToastTimedMarkup = uR"xml(<?xml version="1.0" encoding="utf-8" standalone="yes" ?>
<Window size="250,60" roundcorner="2,2" layeredimage="file='com/trans_black_bg.png' fade='180'"
        mininfo="250,180" sizebox="4,4,6,6" caption="0,0,0,60">
  <Font name="微软雅黑" id="1" size="14" bold="false" italic="false" />
  <Style name="btn_default" value="bordersize=&quot;1&quot; bordercolor=&quot;#cccccc&quot; textcolor=&quot;#FFFFFFFF&quot; bkcolor=&quot;#FF1AAD19&quot; hotbkcolor=&quot;#ff129611&quot; pushedbkcolor=&quot;#ff1AAD19&quot; font=&quot;1&quot; padding=&quot;0,5,0,5&quot;" />
  <VerticalLayout name="msgcontainer" bordersize="0" bordercolor="#ffAAAAAA">
    <HorizontalLayout padding="5,5,5,5">
      <Label name="msgcon" textcolor="#FFFFFFFF" font="1" autocalcwidth="true" wordbreak="true"
             multiline="true" text="" align="center" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)xml";

// clang-format on

} // namespace DuiLib
