#!/usr/bin/python3
"""Reads and drives the running program as a screen reader does, through pyatspi.

Prints one "ok: ..." or "FAIL: ..." line per check. The shell script around it starts the
display, the buses and the program, and reads the clipboard for the commands run here.
Usage: accessibility_check.py STEP   (tree, text, copy-text, copy-picture, menu, focus)
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures += 1


def pump(seconds, until=lambda: False):
    """Runs the main loop, which delivers events, until the condition holds or time is up."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not until():
        while context.iteration(False):
            pass
        time.sleep(0.02)
    return until()


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "Vellora":
                return app
        time.sleep(0.1)
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def states(node):
    return node.getState()


def action_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def click(node):
    action = node.queryAction()
    return action.doAction(action_names(node).index("click"))


class Events:
    """The events of the given types, as (type, source role, source name, any_data)."""

    def __init__(self, *types):
        self.seen = []
        for kind in types:
            pyatspi.Registry.registerEventListener(self.record, kind)
        pump(0.3)

    def record(self, event):
        source = event.source
        try:
            role, name = source.getRole(), source.name
        except GLib.GError:  # gone by the time the event is read, like a closed menu
            role, name = None, None
        self.seen.append((event.type, role, name, event.detail1, event.any_data))

    def wait(self, match, seconds=5):
        return pump(seconds, lambda: any(match(*e) for e in self.seen))


COMMANDS = ["检测二维码", "复制文本", "复制图片", "保存图片"]
CAPTION = ["窗口置顶", "最小化", "最大化", "关闭"]
MENU = ["撤销", "剪切", "复制", "粘贴", "全选", "全选并复制"]


def frame_of(app):
    return find(app, pyatspi.ROLE_FRAME, "Vellora")


def field_of(app):
    return find(frame_of(app), pyatspi.ROLE_TEXT)


def step_tree(app):
    frame = frame_of(app)
    check(frame is not None, "the application holds a frame named Vellora")
    if frame is None:
        return
    field = field_of(app)
    check(field is not None and states(field).contains(pyatspi.STATE_EDITABLE),
          "the text field is editable text")
    if field is not None:
        interfaces = pyatspi.listInterfaces(field)
        check("Text" in interfaces and "EditableText" in interfaces,
              "the field offers Text and EditableText: %s" % interfaces)
        check(states(field).contains(pyatspi.STATE_FOCUSED), "the field has the focus at start")
    for name in COMMANDS + CAPTION:
        button = find(frame, pyatspi.ROLE_PUSH_BUTTON, name)
        check(button is not None and "click" in action_names(button),
              "push button %s with a click action" % name)
    top = find(frame, pyatspi.ROLE_PUSH_BUTTON, "窗口置顶")
    maximise = find(frame, pyatspi.ROLE_PUSH_BUTTON, "最大化")
    if top is not None and maximise is not None:
        # Where the desktop cannot keep a window above the others the button says so.
        above = os.environ.get("KEEPS_ABOVE", "1") == "1"
        check(states(top).contains(pyatspi.STATE_PRESSED) == above,
              "keep on top is %s at start" % ("pressed" if above else "not pressed"))
        check(not states(maximise).contains(pyatspi.STATE_PRESSED), "maximise is not pressed")
    link = find(frame, pyatspi.ROLE_LINK)
    check(link is not None and link.name == "什么是二维码？" and
          link.description == "检测时窗口会暂时隐藏。什么是二维码？", "the link with its text")
    picture = find(frame, pyatspi.ROLE_IMAGE)
    check(picture is not None and picture.queryImage().imageDescription ==
          "示例图片，尚未生成二维码", "the picture says it is the skin's picture")
    if picture is not None:
        x, y, width, height = picture.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        under = frame.queryComponent().getAccessibleAtPoint(x + width // 2, y + height // 2,
                                                            pyatspi.DESKTOP_COORDS)
        check(width > 0 and under is not None and under.getRole() == pyatspi.ROLE_IMAGE,
              "the picture is where the frame says its middle is")


def step_text(app):
    field = field_of(app)
    events = Events("object:text-changed", "object:text-caret-moved")
    field.queryEditableText().setTextContents("hello")
    text = field.queryText()
    check(text.getText(0, -1) == "hello", "set text reads back: %r" % text.getText(0, -1))
    check(events.wait(lambda kind, role, name, d1, data: kind.startswith(
        "object:text-changed:insert") and data == "hello"), "the insertion is announced")
    field.queryEditableText().insertText(5, " 世界😀", len(" 世界😀".encode()))
    check(text.getText(0, -1) == "hello 世界😀" and text.characterCount == 9,
          "inserted text reads back with its characters counted: %r" % text.getText(0, -1))
    field.queryEditableText().deleteText(0, 1)
    check(events.wait(lambda kind, role, name, d1, data: kind.startswith(
        "object:text-changed:delete") and data == "h"), "the removal is announced")
    field.queryEditableText().setTextContents("hello a11y")
    text.setSelection(0, 0, 5)
    check(text.getNSelections() == 1 and text.getSelection(0) == (0, 5), "selection set and read")
    text.setCaretOffset(3)
    check(text.caretOffset == 3, "caret set and read")
    check(events.wait(lambda kind, role, name, d1, data: kind.startswith(
        "object:text-caret-moved") and d1 == 3), "the caret move is announced")


def notice_seen(events, text):
    return events.wait(lambda kind, role, name, d1, data: role == pyatspi.ROLE_NOTIFICATION and
                       kind.startswith("object:state-changed:showing") and d1 == 1 and
                       name == text)


def step_command(app, button_name, notice):
    frame = frame_of(app)
    events = Events("object:state-changed:showing", "object:state-changed:focused")
    check(click(find(frame, pyatspi.ROLE_PUSH_BUTTON, button_name)), "%s runs" % button_name)
    check(notice_seen(events, notice), "the notice %s is announced" % notice)
    check(states(frame).contains(pyatspi.STATE_ACTIVE) and
          states(field_of(app)).contains(pyatspi.STATE_FOCUSED) and
          not any(kind.endswith("focused") and d1 == 1 for kind, _, _, d1, _ in events.seen),
          "the notice leaves the focus in the field")


def step_copy_picture(app):
    step_command(app, "复制图片", "图片复制成功")
    picture = find(frame_of(app), pyatspi.ROLE_IMAGE)
    check(picture.queryImage().imageDescription == "hello a11y",
          "the picture's description is its text: %r" % picture.queryImage().imageDescription)


def step_menu(app):
    events = Events("window:activate", "window:create")
    pump(5, lambda: find(app, pyatspi.ROLE_POPUP_MENU) is not None)
    menu = find(app, pyatspi.ROLE_POPUP_MENU)
    check(menu is not None, "the right-click menu is a popup menu")
    if menu is None:
        return
    items = [item.name for item in menu if item.getRole() == pyatspi.ROLE_MENU_ITEM]
    check(items == MENU, "its menu items: %s" % items)
    click(find(menu, pyatspi.ROLE_MENU_ITEM, "全选"))
    text = field_of(app).queryText()
    check(pump(5, lambda: text.getNSelections() == 1 and text.getSelection(0) == (
        0, text.characterCount)), "its item 全选 selects the whole text")
    check(pump(5, lambda: find(app, pyatspi.ROLE_POPUP_MENU) is None), "the menu is gone")
    check(events.wait(lambda kind, role, name, d1, data: kind == "window:activate" and
                      role == pyatspi.ROLE_FRAME and name == "Vellora"),
          "the main window's activation is announced once the menu is gone: %s" % events.seen)


def step_focus(app):
    events = Events("object:state-changed:focused")
    subprocess.run(["xdotool", "key", "Tab"], check=False)
    moved = events.wait(lambda kind, role, name, d1, data: d1 == 1 and role != pyatspi.ROLE_TEXT)
    check(moved, "Tab moving the focus is announced: %s" % events.seen)
    field_of(app).queryComponent().grabFocus()
    check(events.wait(lambda kind, role, name, d1, data: d1 == 1 and role == pyatspi.ROLE_TEXT),
          "grabbing the field's focus is announced")


STEPS = {"tree": step_tree, "text": step_text, "menu": step_menu, "focus": step_focus,
         "copy-text": lambda app: step_command(app, "复制文本", "文本复制成功"),
         "copy-picture": step_copy_picture}


def main():
    app = application()
    check(app is not None, "the program is on the accessibility bus")
    if app is not None:
        STEPS[sys.argv[1]](app)
    sys.exit(1 if failures else 0)


main()
