// The markup of the rich-edit fields' right-click menu: six editing commands.
#pragma once

#include <string_view>

namespace DuiLib {

// clang-format off
inline constexpr std::u16string_view kRichEditMenuMarkup = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><Window showshadow=\"true\" shadowimage=\"com/shadow.png\" shadowcorner=\"13,5,13,20\">    <Font name=\"微软雅黑\" id=\"1\" size=\"12\" bold=\"false\" default=\"true\" />    <Default name=\"Menu\" value=\"font=&quot;1&quot; bordersize=&quot;0&quot; borderround=&quot;1,1&quot; bordercolor=&quot;0xFFcccccc&quot; bkcolor=&quot;#ffffffff&quot; inset=&quot;0,0,0,0&quot; itemtextpadding=&quot;30,0,0,0&quot; itemselectedbkcolor=&quot;0xFFE2E2E2&quot;\" />    <Menu>        <MenuElement name=\"richedit_undo\" text=\"撤销\"    />        <MenuElement name=\"richedit_cut\" text=\"剪切\"  />        <MenuElement name=\"richedit_copy\" text=\"复制\"    />        <MenuElement name=\"richedit_paste\" text=\"粘贴\"    /><MenuElement name=\"richedit_selall\" text=\"全选\"    /><MenuElement name=\"richedit_copyall\" text=\"全选并复制\"    />    </Menu></Window>";
// clang-format on

} // namespace DuiLib
