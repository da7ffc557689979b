#!/usr/bin/env python3
"""Writes the play screens' templates (assets/builtin/UI/*.json) for the 1080 x 1920 portrait
reference. Run by hand after editing a layout: python3 tools/uilayout/screens.py

The UI skin, painted by tools/sprites (fernlock_sprites), is what every screen is built from:
- panels: image(INK) draws the rounded "ui_panel" (the palette's slate at 92 % with a light rim,
  nine-sliced to any size), for plates over the scene; panel_image() says so outright. image(PANEL)
  draws "ui_dialog", the same panel opaque, for dialogs over a dimmed screen (through 92 % the
  texts beneath showed as ghost lines);
- buttons: button(...) draws the rounded "ui_button" face tinted with PRIMARY, SECONDARY, DANGER,
  BLUE or GOLD_BUTTON (white bold captions, or INK_TEXT on GOLD_BUTTON);
- icons: icon(name, "icon_gear" ...) for the drawn icons (gear, help, trophy, missions, wheel,
  bag, pause, share; coins "dil_jb 1", video "dil_vedio", flags "tool_flag_red");
- switches: switch(...) (a pill track "ui_track" and the round knob);
- close buttons: cross(...) (the round face "ui_round" with the drawn cross "icon_close");
- text colours: WHITE or TEXT_MUTED on panels, INK_TEXT on light faces. tests/screens/ContrastTest
  checks every text of every template against what it is drawn on."""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "builtin", "UI")

# Palette
INK = [0.08, 0.12, 0.18, 0.92]
PANEL = [0.11, 0.17, 0.25, 0.96]
GOLD = [1.0, 0.8, 0.2, 1]
GOLD_DARK = [0.85, 0.55, 0.1, 1]


def hexc(h, a=1.0):
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [a]


GRASS, GRASS_ALT = hexc("A8DE86"), hexc("9AD677")

# Button faces of the palette: primary, secondary, danger, and the light gold one (dark text).
# The primary face is a shade darker than #C4560A, which gives white text 4.48 : 1, short of 4.5.
PRIMARY = hexc("C0530A")
SECONDARY = hexc("12857A")
DANGER = hexc("C7303A")
GOLD_BUTTON = hexc("FFB23F")
GREEN = SECONDARY
ORANGE = PRIMARY
RED = DANGER
BLUE = hexc("2B67B0")
WHITE = [1, 1, 1, 1]
CLEAR = [0, 0, 0, 0]
INK_TEXT = hexc("1A1A1A")
TEXT_MUTED = hexc("C9D6E2")  # secondary text on panels


def rt(size=(0, 0), pos=(0, 0), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch():
    return rt(anchor=(0, 0), anchor_max=(1, 1))


def node(name, rect, *comps, children=()):
    return {"name": name, "components": [rect, *comps], "children": list(children)}


def image(color, hit=False, **extra):
    if color == PANEL and "sprite" not in extra:
        return dialog_image(hit, **extra)
    if color == INK and "sprite" not in extra:
        return panel_image(hit, **extra)
    d = {"type": "Image", "color": color, "raycastTarget": hit}
    d.update(extra)
    return d


def panel_image(hit=False, **extra):
    """The skin's rounded panel, nine-sliced to the node's size."""
    d = {"type": "Image", "color": WHITE, "raycastTarget": hit, "sprite": "ui_panel", "imageType": "Sliced"}
    d.update(extra)
    return d


def dialog_image(hit=False, **extra):
    """The skin's dialog panel: the rounded panel, opaque."""
    d = {"type": "Image", "color": WHITE, "raycastTarget": hit, "sprite": "ui_dialog", "imageType": "Sliced"}
    d.update(extra)
    return d


def band_image(color):
    """A dialog's title band in `color`: its top corners rounded as the panel's, nine-sliced."""
    return {"type": "Image", "color": color, "raycastTarget": False, "sprite": "ui_band", "imageType": "Sliced"}


def well_image(color, hit=True):
    """A rounded well (a text input's, a dropdown's) or tab in `color`, nine-sliced."""
    return {"type": "Image", "color": color, "raycastTarget": hit, "sprite": "dil_card", "imageType": "Sliced"}


def face_image(color, hit=True):
    """A button face of the skin in `color`, nine-sliced."""
    return {"type": "Image", "color": color, "raycastTarget": hit, "sprite": "ui_button", "imageType": "Sliced"}


def icon(name, sprite, box, pos=(0, 0), anchor=(0.5, 0.5), color=WHITE):
    """One of the drawn icons."""
    return node(name, rt(box, pos, anchor), {"type": "Image", "color": color, "raycastTarget": False,
                                             "sprite": sprite, "preserveAspect": True})


def text(t, size=48, color=WHITE, align="MiddleCenter"):
    return {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}


def label(name, t, size=48, color=WHITE, box=(600, 100), pos=(0, 0), align="MiddleCenter", anchor=(0.5, 0.5)):
    return node(name, rt(box, pos, anchor), text(t, size, color, align))


def button(name, caption, color, box, pos, anchor=(0.5, 0.5), size=56, caption_color=None, extra=()):
    """A rounded button face of the skin with a centred caption (white, dark on the gold face)."""
    if caption_color is None:
        caption_color = INK_TEXT if color == GOLD_BUTTON else WHITE
    return node(name, rt(box, pos, anchor), face_image(color), {"type": "Button"},
                children=[*extra, label("label", caption, size, caption_color, (box[0], box[1] - 12), (0, 6))])


def coin(name, diameter, pos, anchor=(0.5, 0.5)):
    """The painted gold coin."""
    d = diameter
    return node(name, rt((d, d), pos, anchor), {"type": "Image", "color": WHITE, "raycastTarget": False,
                                                "sprite": "dil_jb 1"})


def flag_icon(name, box, pos, anchor, comps=()):
    """The painted red flag (the HUD shows the worn hand item's picture in its place)."""
    return node(name, rt(box, pos, anchor), {"type": "Image", "color": WHITE, "raycastTarget": True,
                                             "sprite": "tool_flag_red", "preserveAspect": True}, *comps)


def screen(name, comp, children, canvas=None):
    c = {"type": "Canvas"}
    if canvas:
        c.update(canvas)
    return {"name": name, "components": [c, stretch(), comp], "children": children}


def load_ui():
    """The first screen: the title on its plate against the sky, a small board in the game's look
    (thick tiles on the wooden base, the board's digits, the dog on its walked tile) and a rounded
    progress bar whose gold fill grows with the travelling marker, the fill's round leading end.
    app/web/index.html draws the same picture while the browser downloads the game."""
    travel = 750  # LoadUI::kMarkerTravel: the marker's way along the bar
    track = [0.14, 0.2, 0.28, 1]
    tiles = []
    for r in range(3):
        for c in range(3):
            n = [[1, 0, 1], [2, 0, 1], [1, 1, 0]][r][c]
            walked = (r, c) == (1, 1)
            colour = hexc("FFFDF4") if walked else (GRASS if (r + c) % 2 else GRASS_ALT)
            kids = [icon("role", "pic_dog", (124, 124), (0, 14))] if walked else (
                [icon("n", f"digit_{n}", (128, 128))] if n else [])
            tiles.append(node(f"t{r}{c}", rt((128, 128), ((c - 1) * 140, (1 - r) * 140)),
                              {"type": "Image", "color": colour, "raycastTarget": False, "sprite": "pic_tile"},
                              children=kids))
    return screen("LoadUI", {"type": "LoadUI", "_progress": "bar/cover", "_nodeEff": "bar/marker"}, [
        # The sky's gradient, sampled inside its first and last rows: the picture repeats, and at
        # its very edges the other end would bleed in.
        node("bg", stretch(), {"type": "RawImage", "texture": "pic_sky", "color": WHITE, "raycastTarget": True,
                               "uvRect": [0, 0.992, 1, -0.984]}),
        node("titlePlate", rt((760, 300), (0, -170), (0.5, 1), pivot=(0.5, 1)), panel_image(), children=[
            label("title", "Fernlock", 140, GOLD, (740, 170), (0, 50)),
            label("subtitle", "翻开草地  避开炸弹", 56, WHITE, (740, 90), (0, -80)),
        ]),
        node("board", rt((440, 440), (0, 200)), well_image([0.36, 0.25, 0.16, 1], hit=False), children=tiles),
        node("bar", rt((travel + 56, 56), (0, -560)), {"type": "Image", "color": track, "raycastTarget": False,
                                                        "sprite": "ui_track", "imageType": "Sliced"}, children=[
            node("fill", rt((travel, 40)), {"type": "Image", "color": GOLD, "raycastTarget": False,
                                            "sprite": "ui_track", "imageType": "Sliced"}),
            node("cover", rt((travel, 40)),
                 image(track, imageType="Filled", fillMethod="Horizontal", fillOrigin=1, fillAmount=1)),
            node("marker", rt((44, 44), (-travel / 2, 0)), children=[disc("dot", 40, GOLD, children=[
                disc("shine", 14, [1, 0.93, 0.65, 1], (-7, 7))])]),
        ]),
        node("hintPlate", rt((360, 76), (0, -650)), panel_image(), children=[
            label("hint", "加载中…", 44, WHITE, (340, 70))]),
    ])


def top_ui():
    return screen("TopUI", {"type": "TopUI"}, [node("Canvas", stretch())])


def corner_button(name, caption, sprite, color, pos, anchor):
    return node(name, rt((170, 170), pos, anchor), face_image(color), {"type": "Button"}, children=[
        icon("icon", sprite, (92, 92), (0, 26)),
        label("label", caption, 38, WHITE, (170, 60), (0, -44)),
    ])


def preview_ui():
    L, R = (0, 1), (1, 1)
    missions = corner_button("btnMission", "任务", "icon_missions", GREEN, (-40, -200), R)
    # The dot on the corner of the missions button while a reward waits to be claimed.
    missions["children"].append(disc("dot", 46, [0.9, 0.16, 0.2, 1], (68, 68), children=[
        disc("shine", 18, [1, 0.6, 0.6, 1], (-8, 8))]))
    return screen("PreviewUI", {
        "type": "PreviewUI", "bg": "bg", "numGold": "gold/numGold", "btnHelp": "btnHelp",
        "btnMission": "btnMission", "btnRoulette": "btnRoulette", "btnRank": "btnRank",
        "btnSetting": "btnSetting", "btnDress": "btnDress", "btnInfinite": "btnInfinite",
        "btnShare": "btnShare", "tapLabel": "tap/label"}, [
        node("bg", stretch(), image(CLEAR, hit=True), {"type": "Button"}),
        node("gold", rt((340, 110), (-40, -60), R, pivot=(1, 1)), image(INK), children=[
            coin("coin", 80, (-115, 0)),
            label("numGold", "0", 60, GOLD, (220, 100), (50, 0), align="MiddleLeft"),
        ]),
        corner_button("btnSetting", "设置", "icon_gear", BLUE, (40, -60), L),
        corner_button("btnHelp", "帮助", "icon_help", BLUE, (40, -260), L),
        corner_button("btnRank", "排行", "icon_trophy", ORANGE, (40, -460), L),
        corner_button("btnShare", "分享", "icon_share", GREEN, (40, -660), L),
        missions,
        corner_button("btnRoulette", "转盘", "icon_wheel", ORANGE, (-40, -400), R),
        corner_button("btnDress", "商店", "icon_bag", RED, (-40, -600), R),
        # The title stands on a plate so that it reads against the sky.
        node("titlePlate", rt((640, 190), (0, -210), (0.5, 1), pivot=(0.5, 1)), panel_image(), children=[
            label("title", "Fernlock", 120, GOLD, (620, 170))]),
        node("tap", rt((620, 120), (0, 420), (0.5, 0)), panel_image(),
             children=[label("label", "点击屏幕开始", 60, WHITE, (620, 120))]),
        # Above the banner strip (150 high at the bottom).
        button("btnInfinite", "无尽挑战", ORANGE, (560, 150), (0, 240), anchor=(0.5, 0), size=60),
    ])


def fix_corner_pivots(t):
    # Corner buttons hang from their top corner.
    for ch in t["children"]:
        if ch["name"].startswith("btn") and ch["name"] != "btnInfinite":
            r = ch["components"][0]
            r["pivot"] = [0 if r["anchorMin"][0] == 0 else 1, 1]
    return t


def ball(name, diameter, color, pos=(0, 0)):
    """A level of the HUD's progress row: the painted ball, tinted."""
    return node(name, rt((diameter, diameter), pos), {"type": "Image", "color": color, "raycastTarget": False,
                                                      "sprite": "ui_ball"})


def main_ui():
    L, R, BL, BR = (0, 1), (1, 1), (0, 0), (1, 0)
    # The level row stands in the top bar between the gold and the pause button, clear of the
    # board's far end and the goal strip.
    strip = node("strip", rt((360, 130), (0, -115), (0.5, 1)), children=[
        node("line", rt((260, 8)), image([0.9, 0.9, 0.92, 0.9])),
        node("lastShow", rt((84, 84), (-135, 0)), children=[
            node("lastBg", rt((84, 84)), children=[
                ball("ball", 84, [0.85, 0.88, 0.92, 1]),
                label("lastLevel", "0", 40, [0.15, 0.15, 0.2, 1], (84, 84))])]),
        ball("curBall", 124, GOLD),
        label("levels", "1", 60, [0.15, 0.15, 0.2, 1], (124, 124)),
        node("nextShow", rt((84, 84), (135, 0)), children=[
            ball("ball", 84, [0.85, 0.88, 0.92, 1]),
            label("nextLevel", "2", 40, [0.15, 0.15, 0.2, 1], (84, 84))]),
    ])
    return screen("MainUI", {
        "type": "MainUI", "numGold": "gold/numGold", "btnPause": "btnPause", "numTool": "tool/numTool",
        "toolImg": "tool/toolImg", "btnShowBomb": "btnShowBomb", "levels": "strip/levels",
        "lastLevel": "strip/lastShow/lastBg/lastLevel", "nextLevel": "strip/nextShow/nextLevel"}, [
        node("gold", rt((300, 110), (40, -60), L, pivot=(0, 1)), image(INK), children=[
            coin("coin", 80, (-95, 0)),
            label("numGold", "0", 60, GOLD, (190, 100), (50, 0), align="MiddleLeft"),
        ]),
        node("btnPause", rt((130, 130), (-40, -50), R, pivot=(1, 1)), face_image(BLUE), {"type": "Button"},
             children=[icon("icon", "icon_pause", (80, 80), (0, 5))]),
        strip,
        # Both bottom controls stand clear of the banner strip (150 high).
        node("tool", rt((360, 220), (40, 190), BL, pivot=(0, 0)), image(INK), children=[
            flag_icon("toolImg", (170, 170), (-80, 14), (0.5, 0.5), comps=[{"type": "DragExt"}]),
            label("numTool", "x3", 72, WHITE, (150, 120), (105, 14)),
            label("hint", "拖到格子上", 32, TEXT_MUTED, (340, 44), (0, -84)),
        ]),
        node("btnShowBomb", rt((300, 220), (-40, 190), BR, pivot=(1, 0)), face_image(RED), {"type": "Button"},
             children=[
                 label("countdown", "10", 84, WHITE, (300, 100), (0, 50)),
                 icon("video", "dil_vedio", (90, 90), (0, 50)),
                 label("label", "看视频\n显示炸弹", 38, WHITE, (300, 100), (0, -40)),
             ]),
    ])


def summary_ui():
    # The panel fits what it holds: the title band, the prize and two buttons, with a margin as
    # wide under the last button as above the first. The victory's is taller by its share button;
    # `lift` raises the prize and the buttons above it with the band.
    def panel(name, title, title_color, body, buttons, height=900):
        return node(name, rt((900, height), (0, 40)), image(PANEL), children=[
            node("band", rt((900, 200), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(title_color)),
            label("title", title, 96, WHITE, (900, 200), (0, -100), anchor=(0.5, 1)),
            *body, *buttons])
    lift = 90
    victory = panel("victory", "过关啦！", GREEN, [
        coin("goldImg", 160, (-110, 120 + lift)),
        label("amount", "+50", 96, GOLD, (300, 160), (130, 120 + lift), align="MiddleLeft"),
    ], [
        button("extraReward", "看视频  金币 x2", ORANGE, (700, 160), (0, -100 + lift), size=54,
               extra=[icon("video", "dil_vedio", (96, 96), (-250, 6))]),
        button("reward", "领取 50 金币", GREEN, (700, 140), (0, -300 + lift), size=52),
        button("btnShare", "分享给好友", BLUE, (700, 140), (0, -400), size=52,
               extra=[icon("icon", "icon_share", (84, 84), (-210, 6))]),
    ], height=900 + 2 * lift)
    defeat = panel("defeat", "踩到炸弹了", RED, [
        label("tip", "看一段视频就能跳过这一关", 48, [0.85, 0.9, 0.95, 1], (800, 120), (0, 120)),
    ], [
        button("jump", "跳关", ORANGE, (700, 160), (0, -100), size=60,
               extra=[icon("video", "dil_vedio", (96, 96), (-140, 6))]),
        button("restart", "重来", BLUE, (700, 140), (0, -300), size=56),
    ])
    return screen("SummaryUI", {
        "type": "SummaryUI", "victory": "victory", "defeat": "defeat", "extraReward": "victory/extraReward",
        "reward": "victory/reward", "jump": "defeat/jump", "restart": "defeat/restart", "goldImg": "victory/goldImg",
        "btnShare": "victory/btnShare"}, [
        node("dim", stretch(), image([0, 0, 0, 0.55], hit=True)),
        victory, defeat,
    ])


def rewards():
    return screen("Rewards", {"type": "Rewards", "bg": "bg", "btnClose": "panel/btnClose", "title": "panel/title", "img": "panel/img",
                              "num": "panel/num", "desc": "panel/desc"}, [
        node("bg", stretch(), image([0, 0, 0, 0.55], hit=True), {"type": "Button"}),
        node("panel", rt((820, 820), (0, 60)), image(PANEL), children=[
            node("band", rt((820, 170), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(ORANGE)),
            label("title", "恭喜获得", 80, WHITE, (820, 170), (0, -85), anchor=(0.5, 1)),
            node("img", rt((220, 220), (0, 90)), image(WHITE)),
            label("num", "x1", 80, GOLD, (600, 110), (0, -100)),
            label("desc", "", 44, [0.85, 0.9, 0.95, 1], (760, 100), (0, -210)),
            close_face(),
        ]),
    ])


def notify():
    return screen("Notify", {"type": "Notify", "desc": "panel/desc"}, [
        node("panel", rt((820, 150), (0, 260)), image(INK), children=[
            label("desc", "", 52, WHITE, (780, 140)),
        ]),
    ])


def gold():
    """The flying coin of the reward effect (a UI object pooled inside its own panel)."""
    return {"name": "Gold", "components": [rt((120, 120))], "children": coin("c", 120, (0, 0))["children"]}


def drag_pic():
    """The flag picture that follows the finger during a flag drag."""
    return {"name": "DragPic", "components": [rt((180, 180)), {
        "type": "Image", "color": WHITE, "raycastTarget": False, "sprite": "tool_flag_red", "preserveAspect": True}],
        "children": []}


SWITCH_ON = [0.09, 0.5, 0.23, 1]  # the settings screen tints the track: green on, grey off


def switch(name, pos):
    """A slider used as an on/off switch: a pill track that takes the press, the round knob at the
    end that matches the value (moved by the switch itself) and the state caption."""
    track = {"type": "Image", "color": SWITCH_ON, "raycastTarget": True, "sprite": "ui_track", "imageType": "Sliced"}
    knob = {"type": "Image", "color": WHITE, "raycastTarget": False, "sprite": "dil_kdlsn"}
    # The caption under the knob, which passes over it as it slides.
    return node(name, rt((260, 96), pos), track, {"type": "Button"}, {"type": "SliderExt"}, children=[
        label("state", "开", 44, WHITE, (260, 96)),
        node("Handle Slide Area", rt((-8, -8), anchor=(0, 0), anchor_max=(1, 1)), children=[
            node("Handle", rt((88, 88), anchor=(1, 0.5), pivot=(1, 0.5)), knob)]),
    ])


def setting_row(name, caption, y, control, width=760):
    return node(name, rt((width, 100), (0, y)), children=[
        label("label", caption, 50, WHITE, (420, 100), (-170, 0), align="MiddleLeft"),
        control,
    ])


def input_field(name, at, box, pos, placeholder, limit=0, size=48):
    """A text input: a dark well that takes the tap, the typed text and a dimmer placeholder.
    `at` is the input's path from the template's root, which its references start from."""
    pad = (-48, -16)
    return node(name, rt(box, pos), well_image([0.06, 0.1, 0.14, 1]),
                {"type": "InputField", "textComponent": at + "/Text", "placeholder": at + "/Placeholder",
                 "characterLimit": limit},
                children=[
        node("Placeholder", rt(pad, anchor=(0, 0), anchor_max=(1, 1)), text(placeholder, size, [0.6, 0.66, 0.72, 1], "MiddleLeft")),
        node("Text", rt(pad, anchor=(0, 0), anchor_max=(1, 1)), text("", size, WHITE, "MiddleLeft")),
    ])


def dropdown(name, at, box, pos, options, size=48):
    """A dropdown: the chosen option's caption and a down arrow; the list opens over everything,
    clear of the banner strip (a long one scrolls). `at` is the dropdown's path from the
    template's root."""
    return node(name, rt(box, pos), well_image([0.06, 0.1, 0.14, 1]),
                {"type": "Dropdown", "captionText": at + "/Label", "options": options, "bottomInset": 150,
                 "listSprite": "ui_dialog", "listColor": WHITE}, children=[
        node("Label", rt((-120, 0), (-36, 0), anchor=(0, 0), anchor_max=(1, 1)), text("", size, WHITE, "MiddleLeft")),
        icon("Arrow", "icon_chevron", (int(size * 1.2), int(size * 1.2)), (-50, 0), anchor=(1, 0.5),
             color=[0.75, 0.82, 0.9, 1]),
    ])


def country_names():
    """The 218 countries' Chinese names in flag order, from the flag table."""
    path = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "builtin", "Json", "Flags.json")
    with open(path, encoding="utf-8") as f:
        return [e["zh"] for e in sorted(json.load(f), key=lambda e: e["n"])]


def controls_test_ui():
    """A test aid opened with the runner's `open ControlsTestUI`: one text input, a short dropdown
    and one of the 218 countries, longer than the screen."""
    return screen("ControlsTestUI", {"type": "ControlsTestUI", "bg": "bg", "btnClose": "panel/btnClose",
                                     "nameInput": "panel/nameInput", "choice": "panel/choice",
                                     "country": "panel/country"}, [
        node("bg", stretch(), image([0, 0, 0, 0.55], hit=True), {"type": "Button"}),
        node("panel", rt((900, 1160), (0, 60)), image(PANEL, hit=True), children=[
            node("band", rt((900, 170), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(BLUE)),
            label("title", "控件测试", 84, WHITE, (900, 170), (0, -85), anchor=(0.5, 1)),
            label("nameLabel", "名字", 44, [0.75, 0.82, 0.9, 1], (760, 70), (0, 330), align="MiddleLeft"),
            input_field("nameInput", "panel/nameInput", (760, 120), (0, 240), "点击输入名字", limit=12),
            label("choiceLabel", "语言", 44, [0.75, 0.82, 0.9, 1], (760, 70), (0, 110), align="MiddleLeft"),
            dropdown("choice", "panel/choice", (760, 120), (0, 20), ["中文", "English", "日本語", "한국어"]),
            label("countryLabel", "国家和地区", 44, [0.75, 0.82, 0.9, 1], (760, 70), (0, -110), align="MiddleLeft"),
            dropdown("country", "panel/country", (760, 120), (0, -200), country_names()),
            button("btnClose", "关闭", GREEN, (500, 130), (0, -420), size=54),
        ]),
    ])


def setting_main():
    def info_row(name, caption, y, content, button_name=None):
        kids = [label("label", caption, 44, [0.75, 0.82, 0.9, 1], (200, 90), (-280, 0), align="MiddleLeft"), content]
        if button_name:
            kids.append(button(button_name, "修改", BLUE, (150, 76), (300, 0), size=38))
        return node(name, rt((760, 90), (0, y)), children=kids)

    flag = node("content", rt((120, 80), (-60, 0)), image(WHITE, sprite="flag (218)"))
    # Shown from the home screen only, in the shorter panel SettingMain sets for it.
    names = node("nameGroup", rt((900, 300), (0, 235)), children=[
        info_row("name", "昵称", 95, label("content", "", 48, WHITE, (340, 90), (10, 0), align="MiddleLeft"),
                 "btnModifyName"),
        info_row("id", "ID", 0, label("content", "", 48, WHITE, (340, 90), (10, 0), align="MiddleLeft")),
        info_row("country", "国家", -95, flag, "btnModifyCountry"),
    ])
    links = node("links", rt((900, 100), (0, -20)), children=[
        button("btnUserProto", "用户协议", [0.2, 0.3, 0.4, 1], (260, 90), (-290, 0), size=40),
        button("btnPrivacyProto", "隐私政策", [0.2, 0.3, 0.4, 1], (260, 90), (0, 0), size=40),
        button("btnContact", "联系我们", [0.2, 0.3, 0.4, 1], (260, 90), (290, 0), size=40),
    ])
    controls = node("controls", rt((900, 1100), (0, 0)), children=[
        setting_row("music", "音乐音效", 420, switch("sliderMusic", (240, 0))),
        setting_row("shake", "震动", 300, switch("sliderShake", (240, 0))),
        setting_row("language", "语言", 180, dropdown("options", "bg/controls/language/options", (260, 96), (240, 0),
                                                      ["中文"], size=44)),
        links,
        # The answer given to the ad service's privacy dialog, and the way to change it.
        node("btnAdPrivacy", rt((820, 70), (0, -105)), image(CLEAR, hit=True), {"type": "Button"},
             children=[label("label", "广告与隐私：已同意 · 更改", 38, [0.75, 0.82, 0.9, 1], (820, 70))]),
        button("btnHome", "回到首页", ORANGE, (620, 130), (0, -235), size=54),
        button("btnRestart", "重新开始", BLUE, (620, 130), (0, -385), size=54),
        button("btnContinue", "继续游戏", GREEN, (620, 130), (0, -535), size=54),
    ])
    return screen("SettingMain", {
        "type": "SettingMain", "bgClick": "bgClick", "bg": "bg", "nameGroup": "bg/nameGroup",
        "btnModifyName": "bg/nameGroup/name/btnModifyName", "btnModifyCountry": "bg/nameGroup/country/btnModifyCountry",
        "sliderMusic": "bg/controls/music/sliderMusic", "sliderShake": "bg/controls/shake/sliderShake",
        "btnUserProto": "bg/controls/links/btnUserProto", "btnPrivacyProto": "bg/controls/links/btnPrivacyProto",
        "btnContact": "bg/controls/links/btnContact", "btnAdPrivacy": "bg/controls/btnAdPrivacy",
        "btnHome": "bg/controls/btnHome",
        "btnRestart": "bg/controls/btnRestart", "btnContinue": "bg/controls/btnContinue", "btnClose": "bg/btnClose"}, [
        node("bgClick", stretch(), image([0, 0, 0, 0.55], hit=True), {"type": "Button"}),
        # 1420 high during a level; SettingMain makes it shorter from the home screen.
        node("bg", rt((900, 1420), (0, 0)), image(PANEL, hit=True), children=[
            node("band", rt((900, 170), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(BLUE)),
            label("title", "暂停", 84, WHITE, (900, 170), (0, -85), anchor=(0.5, 1)),
            label("title1", "设置", 84, WHITE, (900, 170), (0, -85), anchor=(0.5, 1)),
            names,
            controls,
            close_face(),
        ]),
    ])


def dialog(name, comp, title, body, height=760):
    """A dialog over a dimmed screen: a panel with a title band, its body, and cancel and confirm
    buttons at the bottom. The dim layer is the `bg` button (a tap beside the panel cancels)."""
    return screen(name, comp, [
        node("bg", stretch(), image([0, 0, 0, 0.6], hit=True), {"type": "Button"}),
        node("panel", rt((920, height), (0, 60)), image(PANEL, hit=True), children=[
            node("band", rt((920, 160), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(BLUE)),
            label("title", title, 76, WHITE, (920, 160), (0, -80), anchor=(0.5, 1)),
            *body,
            button("btnCancel", "取消", [0.3, 0.38, 0.47, 1], (360, 130), (-200, 110), anchor=(0.5, 0), size=54),
            button("btnConfirm", "确定", GREEN, (360, 130), (200, 110), anchor=(0.5, 0), size=54),
            close_face(160),
        ]),
    ])


def modify_country_ui():
    """The 218 flags in a four-column scrolling grid (entries made by the screen from CountryItem),
    with the picked country's name under it."""
    # The picked country's name stands between the grid and the buttons, clear of both.
    grid = node("grid", rt((880, 5 * 160), (0, 45)), image(CLEAR, hit=True),
                {"type": "ScrollRect", "horizontal": False, "vertical": True}, children=[
        node("Viewport", stretch(), {"type": "RectMask"}, children=[
            node("Content", rt((0, 0), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)))])])
    return dialog("ModifyCountryUI", {"type": "ModifyCountryUI", "itemPrefab": "CountryItem", "bg": "bg", "btnClose": "panel/btnClose",
                                      "btnCancel": "panel/btnCancel", "btnConfirm": "panel/btnConfirm",
                                      "content": "panel/grid/Viewport/Content", "picked": "panel/picked"},
                  "选择国家和地区", [
        grid,
        label("picked", "", 48, GOLD, (780, 64), (0, -428)),
    ], height=1380)


def country_item():
    """One flag of the country grid: the flag, which takes the tap, and the gold frame of the
    highlighted one behind it."""
    frame = node("bg", rt((196, 142)), image(WHITE, sprite="dil_xz", imageType="Sliced"))
    frame["active"] = False
    return node("CountryItem", rt((210, 156)), children=[
        frame,
        node("image", rt((162, 108)), image(WHITE, hit=True), {"type": "Button"}),
    ])


RANK_W, RANK_H = 900, 150


def rank_columns(size):
    """The texts and pictures a leaderboard line shows, shared by the list rows and the player's
    own line: place (over its medal), flag, name over id, level."""
    return [
        node("rankImg", rt((112, 112), (-RANK_W / 2 + 80, 0)), image(WHITE)),
        label("rank", "", size, WHITE, (120, RANK_H), (-RANK_W / 2 + 80, 0)),
        node("country", rt((96, 64), (-RANK_W / 2 + 210, 0)), image(WHITE)),
        label("itemName", "", 46, WHITE, (380, 70), (-RANK_W / 2 + 480, 20), align="MiddleLeft"),
        label("ID", "", 34, [0.78, 0.84, 0.9, 1], (380, 50), (-RANK_W / 2 + 480, -36), align="MiddleLeft"),
        label("levels", "", 52, GOLD, (150, RANK_H), (RANK_W / 2 - 140, 0)),
    ]


def item_rank():
    return node("ItemRank", rt((RANK_W, RANK_H)), {
        "type": "ItemRank", "rank": "rank", "ID": "ID", "itemName": "itemName", "levels": "levels",
        "country": "country", "rankImg": "rankImg", "bg": "bg"}, children=[
        node("bg", rt((RANK_W - 16, RANK_H - 14)), image(WHITE, sprite="sl_hdk1", imageType="Sliced")),
        *rank_columns(52),
    ])


def rank_ui():
    mine = node("mine", rt((RANK_W, RANK_H + 20), (0, -270), (0.5, 1), pivot=(0.5, 1)), children=[
        node("bg", rt((RANK_W, RANK_H + 20)), image(WHITE, sprite="sl_hdk2", imageType="Sliced")),
        *rank_columns(56),
    ])
    return screen("RankUI", {
        "type": "RankUI", "list": "panel/list", "rank": "panel/mine/rank", "rankImg": "panel/mine/rankImg",
        "id": "panel/mine/ID", "myName": "panel/mine/itemName", "country": "panel/mine/country",
        "levels": "panel/mine/levels", "bgClick": "bgClick", "btnClose": "panel/btnClose"}, [
        node("bgClick", stretch(), image([0, 0, 0, 0.6], hit=True), {"type": "Button"}),
        node("panel", rt((960, 1640), (0, 40)), image(PANEL, hit=True), children=[
            node("band", rt((960, 170), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(ORANGE)),
            label("title", "排行榜", 84, WHITE, (960, 170), (0, -85), anchor=(0.5, 1)),
            label("mineCaption", "我的排名", 36, [0.78, 0.84, 0.9, 1], (RANK_W, 60), (0, -215), anchor=(0.5, 1),
                  align="MiddleLeft"),
            mine,
            # The list's column captions, over the columns they name.
            node("columns", rt((RANK_W, 50), (0, -475), (0.5, 1), pivot=(0.5, 1)), children=[
                label("place", "名次", 34, TEXT_MUTED, (120, 50), (-RANK_W / 2 + 80, 0)),
                label("player", "玩家", 34, TEXT_MUTED, (300, 50), (-RANK_W / 2 + 312, 0), align="MiddleLeft"),
                label("level", "关卡", 34, TEXT_MUTED, (150, 50), (RANK_W / 2 - 140, 0)),
            ]),
            scroll_view("list", (RANK_W, 7 * RANK_H), (0, -535 - 7 * RANK_H / 2), anchor=(0.5, 1),
                        comps=[{"type": "VirtualList", "ListItemPrefab": "ItemRank"}]),
            close_face(),
        ]),
    ])


def modify_name_ui():
    at = "panel/inputField"
    field = input_field("inputField", at, (780, 130), (0, 0), "请输入昵称", limit=24, size=52)
    field["components"].append({"type": "InputFieldExt"})
    hint = label("hint", "", 40, RED, (780, 60), (0, -95))
    hint["components"][1]["raycastTarget"] = False
    field["children"].append(hint)
    return dialog("ModifyNameUI", {"type": "ModifyNameUI", "bg": "bg", "btnClose": "panel/btnClose", "btnCancel": "panel/btnCancel",
                                   "btnConfirm": "panel/btnConfirm", "inputField": at}, "修改昵称", [
        label("tip", "最多6个汉字或12个字母", 40, [0.75, 0.82, 0.9, 1], (780, 60), (0, 115)),
        field,
    ], height=680)
TAB_OFF = [0.2, 0.29, 0.4, 1]
TEAL = [0.07, 0.52, 0.48, 1]


def tab_button(name, caption, box, pos, size=44, anchor=(0.5, 0.5), ext=False):
    """A tab: its colour tells whether it is the selected one (the shop paints it). With `ext` it
    belongs to a tab group that answers the press (BtnExt)."""
    comps = [{"type": "Button"}] + ([{"type": "BtnExt"}] if ext else [])
    return node(name, rt(box, pos, anchor), well_image(TAB_OFF), *comps,
                children=[label("label", caption, size, WHITE, box)])


def cross(name, box, pos, anchor, color):
    """A close button: the skin's round face in `color` with the drawn cross."""
    w, h = box
    face = {"type": "Image", "color": color, "raycastTarget": True, "sprite": "ui_round", "preserveAspect": True}
    return node(name, rt(box, pos, anchor, pivot=(0, 1)), face, {"type": "Button"},
                children=[icon("icon", "icon_close", (w * 0.6, h * 0.6), (0, h * 0.03))])


def close_face(band_height=170, size=110):
    """A dialog's close button: the round close face at the top right of its panel, in the title
    band. Every dialog closes this way (and by a tap beside it where it has a backdrop)."""
    inset = (band_height - size) / 2
    return cross("btnClose", (size, size), (-size - inset, -inset), (1, 1), RED)


def dress_main():
    """The outfit shop over the 3D scene: the character stands in the middle of the screen (the
    camera moves in to it); the tabs sit above, the list of small dressed characters, the slot
    tabs and the wear button on a panel below. The banner is gone while the shop is open."""
    B, T, R = (0.5, 0), (0.5, 1), (1, 1)
    slots = [("btnHead", "头饰"), ("btnFace", "表情"), ("btnNeck", "颈饰"), ("btnSkin", "皮肤"), ("btnWeapon", "手持")]
    # The wear button holds its main text and, under it, the description line: the shop sets the
    # main text's anchored position to (0, 170) (or (50, 170) beside the price icon) from the
    # description's lower edge, which lies 155 below the button's middle, so the main text sits
    # just above the middle. The button stays clear of the banner strip (150 high), although the
    # banner is taken down while the shop is open.
    wear = node("btnWear", rt((600, 180), (0, 310), B), image(WHITE, hit=True, sprite="dil_zbanls", imageType="Sliced"),
                {"type": "Button"}, children=[
        node("desc", rt((560, 120), (0, -95)), text("", 36, WHITE, "UpperCenter"), children=[
            node("btnDesc", rt((440, 80), (0, 170), anchor=(0.5, 0)), text("", 60, WHITE)),
            node("icon", rt((84, 84), (-80, 170), anchor=(0.5, 0)), image(WHITE, sprite="dil_jb 1")),
        ]),
        node("vedio", rt((84, 84), (-200, 15)), image(WHITE, sprite="dil_vedio")),
        # The caption that belongs to the wear button's picture: shown with that picture only.
        label("wearLabel", "穿上", 60, WHITE, (520, 120)),
    ])
    return screen("DressMain", {
        "type": "DressMain", "numGold": "gold/numGold", "btnDress": "btnDress", "btnRole": "btnRole",
        "btnHead": "btnDresses/btnHead", "btnFace": "btnDresses/btnFace", "btnNeck": "btnDresses/btnNeck",
        "btnSkin": "btnDresses/btnSkin", "btnWeapon": "btnDresses/btnWeapon", "btnDresses": "btnDresses",
        "list": "list", "desc": "desc", "btnClose": "btnClose", "btnWear": "btnWear",
        "btnWearing": "btnWearing"}, [
        # From the banner strip's top (the strip stays free, although the banner is down here).
        node("panel", rt((1040, 800), (0, 150), B, pivot=(0.5, 0)), image(PANEL), children=[
            label("roleCaption", "选择角色", 52, WHITE, (1000, 110), (0, 730), anchor=B)]),
        # The close face at the top right, as on every dialog; the gold at the top left.
        cross("btnClose", (130, 130), (-170, -60), R, RED),
        node("gold", rt((340, 110), (40, -60), (0, 1), pivot=(0, 1)), image(INK), children=[
            coin("coin", 80, (-115, 0)),
            label("numGold", "0", 60, GOLD, (220, 100), (50, 0), align="MiddleLeft"),
        ]),
        tab_button("btnDress", "装扮", (300, 110), (-160, -230), 52, anchor=T, ext=True),
        tab_button("btnRole", "角色", (300, 110), (160, -230), 52, anchor=T, ext=True),
        node("desc", rt((150, 150), (-420, 1030), B), image(WHITE, sprite="dil_tb")),
        # The worn outfit, drawn by the preview camera into the render texture "3dui".
        node("worn", rt((210, 270), (405, 1120), B), image(INK), children=[
            # A render texture's rows run bottom up: the picture is turned the right way up.
            node("picture", rt((210, 210), (0, 25)), {"type": "RawImage", "renderTexture": "3dui",
                                                       "uvRect": [0, 1, 1, -1], "raycastTarget": False}),
            label("label", "穿戴中", 36, [0.85, 0.9, 0.95, 1], (210, 56), (0, -105)),
        ]),
        node("btnDresses", rt((1000, 110), (0, 880), B), children=[
            tab_button(n, c, (184, 100), (-408 + i * 204, 0)) for i, (n, c) in enumerate(slots)]),
        node("list", rt((1000, 400), (0, 420), B, pivot=(0.5, 0)), image(INK, hit=True),
             {"type": "ScrollRect", "content": "list/Viewport/Content", "viewport": "list/Viewport", "horizontal": True,
              "vertical": False, "movementType": "Elastic"}, children=[
            node("Viewport", stretch(), {"type": "RectMask"}, children=[
                node("Content", rt(anchor=(0, 0), anchor_max=(0, 1), pivot=(0, 0.5))),
            ]),
        ]),
        button("btnWearing", "使用中", [0.36, 0.44, 0.52, 1], (600, 180), (0, 310), anchor=B, size=60),
        wear,
    ])


def dress_selected():
    """The selection frame around the chosen list entry (a UI object pooled inside its panel)."""
    return {"name": "DressSelected", "components": [stretch(), image(WHITE, sprite="dil_xz", imageType="Sliced")],
            "children": []}


def dress_tag():
    """A locked card's price or condition along its lower edge (a UI object pooled inside its
    panel): a small picture and a short text, on a dark rounded plate."""
    return node("DressTag", stretch(), well_image([0.06, 0.09, 0.13, 0.88], hit=False), children=[
        icon("icon", "dil_jb 1", (48, 48), (-70, 0)),
        label("text", "", 40, GOLD, (170, 60)),
    ])


CREAM = [1.0, 0.97, 0.88, 1]
AMBER = [1.0, 0.7, 0.25, 1]
DARK_TEXT = [0.1, 0.1, 0.1, 1]
RUST = [0.77, 0.34, 0.04, 1]
GREY = [0.45, 0.48, 0.52, 1]


def disc(name, diameter, color, pos=(0, 0), hit=False, comps=(), children=()):
    """A filled circle (drawn by ImgCircle)."""
    d = {"type": "ImgCircle", "color": color, "raycastTarget": hit}
    return node(name, rt((diameter, diameter), pos), d, *comps, children=children)


def lamp_states():
    """The sectors' rim lamps: neighbours blink in turn ("light1" on even sectors, "light2" on
    odd ones), 0.4 s on and 0.4 s off."""
    def state(first):
        return {"loop": True, "tracks": [{"path": "lamp/on", "property": "active",
                                          "keys": [[0, first], [0.4, not first], [0.8, first]]}]}
    return {"type": "Animator", "defaultState": "light1", "states": {"light1": state(True), "light2": state(False)}}


def roulette_sector(i, radius, root):
    """Sector i of the wheel, turned 36 degrees per sector counter-clockwise from the top: its
    wedge, the glow that lights it where the wheel stops, the prize picture and amount reading
    outward, and a lamp on the rim."""
    path = f"{root}/itemRoulette{i + 1}"
    glow = node("glow", rt((radius * 2 - 24, radius * 2 - 24)),
                {"type": "ImgSector", "color": [1, 0.86, 0.2, 0.75], "raycastTarget": False, "degrees": 35.2})
    glow["active"] = False
    return {"name": f"itemRoulette{i + 1}", "rot": [0, 0, 36 * i],
            "components": [rt((radius * 2, radius * 2)), {"type": "ItemRoulette", "animator": path,
                                                            "text": path + "/text", "img": path + "/img"},
                           lamp_states()],
            "children": [
                node("wedge", rt((radius * 2 - 24, radius * 2 - 24)),
                     {"type": "ImgSector", "color": AMBER if i % 2 == 0 else CREAM, "raycastTarget": False,
                      "degrees": 35.2}),
                glow,
                node("img", rt((104, 104), (0, radius * 0.47)), image(WHITE)),
                label("text", "0", 56, DARK_TEXT, (170, 70), (0, radius * 0.72)),
                node("lamp", rt((34, 34), (0, radius - 4)), children=[
                    disc("off", 30, [0.55, 0.3, 0.1, 1]),
                    disc("on", 30, [1.0, 0.95, 0.6, 1]),
                ]),
            ]}


def roulette():
    radius = 400
    start_caption = [label("label", "开始", 64, WHITE, (220, 100))]
    return screen("Roulette", {
        "type": "Roulette", "bg": "bg", "btnClose": "panel/btnClose", "plane": "panel/wheel/plane", "btnStart": "panel/wheel/btnStart",
        "btnStartGray": "panel/wheel/btnStartGray", "imgAd": "panel/wheel/btnStart/imgAd", "left": "panel/left"}, [
        node("bg", stretch(), image([0, 0, 0, 0.6], hit=True), {"type": "Button"}),
        node("panel", rt((980, 1280), (0, 60)), image(PANEL, hit=True), children=[
            node("band", rt((980, 170), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(ORANGE)),
            label("title", "幸运转盘", 84, WHITE, (980, 170), (0, -85), anchor=(0.5, 1)),
            node("wheel", rt((radius * 2 + 60, radius * 2 + 60), (0, 10)), children=[
                disc("rim", radius * 2 + 56, RUST),
                disc("rimShine", radius * 2 + 20, [0.9, 0.45, 0.1, 1]),
                node("plane", rt((radius * 2, radius * 2)), children=[
                    roulette_sector(i, radius, "panel/wheel/plane") for i in range(10)]),
                disc("hubRing", 270, RUST),
                disc("btnStart", 240, [0.2, 0.62, 0.3, 1], hit=True, comps=[{"type": "Button"}], children=[
                    *start_caption,
                    # The video marker: a drawn camera on a small dark plate.
                    node("imgAd", rt((96, 64), (0, -70)), well_image([0.1, 0.1, 0.1, 0.55], hit=False), children=[
                        icon("video", "dil_vedio", (60, 60))]),
                ]),
                disc("btnStartGray", 240, GREY, hit=True, comps=[{"type": "Button"}], children=[
                    label("label", "开始", 64, [0.85, 0.86, 0.88, 1], (220, 100))]),
                icon("pointer", "icon_pointer", (130, 130), (0, radius + 10)),
            ]),
            label("left", "今天还能转 3 次", 48, GOLD, (900, 70), (0, 150), anchor=(0.5, 0)),
            label("hint", "每天3次：第1次免费，之后看视频再转", 38, [0.85, 0.9, 0.95, 1], (900, 70), (0, 75),
                  anchor=(0.5, 0)),
            close_face(),
        ]),
    ])


def scroll_view(name, box, pos, comps=(), anchor=(0.5, 0.5), horizontal=False):
    """A scroll view: a masked viewport over a content that is anchored to its top edge (or, across,
    to its left edge); rows go into "Viewport/Content"."""
    content_rt = (rt((0, 0), anchor=(0, 0), anchor_max=(0, 1), pivot=(0, 0.5)) if horizontal else
                  rt((0, 0), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)))
    return node(name, rt(box, pos, anchor), image(CLEAR, hit=True),
                {"type": "ScrollRect", "horizontal": horizontal, "vertical": not horizontal}, *comps,
                children=[node("Viewport", stretch(), {"type": "RectMask"}, children=[node("Content", content_rt)])])


ROW_W, ROW_H = 900, 150


def list_test_item():
    """One row of the list test screen: a panel with its number, a caption and a character standing
    on its right."""
    return node("ListTestItem", rt((ROW_W, ROW_H)), children=[
        node("panel", rt((ROW_W - 20, ROW_H - 16)), well_image([0.17, 0.25, 0.35, 1], hit=False)),
        label("number", "0", 56, GOLD, (160, ROW_H), (-ROW_W / 2 + 100, 0)),
        label("label", "", 52, WHITE, (440, ROW_H), (-60, 0), align="MiddleLeft"),
        {"name": "model", "template": "Dog", "pos": [ROW_W / 2 - 130, -ROW_H / 2 + 16, -300],
         "rot": [8, 200, 0], "scale": 220},
    ])


def list_test_ui():
    return screen("ListTestUI", {"type": "ListTestUI", "_close": "close", "_list": "list"}, [
        node("bg", stretch(), image([0.13, 0.2, 0.28, 1], hit=True)),
        label("title", "列表测试", 84, GOLD, (900, 140), (0, -150), anchor=(0.5, 1)),
        scroll_view("list", (ROW_W, 7 * ROW_H), (0, 40),
                    comps=[{"type": "VirtualList", "ListItemPrefab": "ListTestItem"}]),
        button("close", "关闭", BLUE, (420, 140), (0, 230), anchor=(0.5, 0), size=56),
    ])


def verify_ui():
    """The real-name form over the loading screen, its spinner and its three answers."""
    body_color = [0.85, 0.9, 0.95, 1]

    def panel(name, title, title_color, text_, caption, color, active=False, height=760):
        p = node(name, rt((920, height), (0, 60)), image(PANEL, hit=True), children=[
            node("band", rt((920, 160), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(title_color)),
            label("title", title, 72, WHITE, (920, 160), (0, -80), anchor=(0.5, 1)),
            label("desc", text_, 46, body_color, (800, 300), (0, 40)),
            button("btn", caption, color, (560, 140), (0, 120), anchor=(0.5, 0), size=56),
        ])
        p["active"] = active
        return p

    def field(name, caption, y, placeholder, limit):
        at = "fill/" + name
        return [label(name + "Label", caption, 44, [0.75, 0.82, 0.9, 1], (780, 60), (0, y + 105), align="MiddleLeft"),
                input_field(name, at, (780, 120), (0, y), placeholder, limit=limit, size=48)]

    fill = node("fill", rt((920, 1100), (0, 60)), image(PANEL, hit=True), children=[
        node("band", rt((920, 160), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(BLUE)),
        label("title", "实名认证", 76, WHITE, (920, 160), (0, -80), anchor=(0.5, 1)),
        label("desc", "根据国家规定，游戏用户需完成实名认证", 42, body_color, (820, 80), (0, 330)),
        *field("inputFieldName", "姓名", 140, "请输入真实姓名", 20),
        *field("inputFieldId", "身份证号", -110, "请输入18位身份证号", 18),
        label("privacy", "信息仅用于本次认证，不会被保存", 36, [0.7, 0.76, 0.82, 1], (820, 60), (0, -260)),
        button("btnConfirm", "提交认证", ORANGE, (560, 140), (0, 110), anchor=(0.5, 0), size=56),
    ])
    dots = []
    for i in range(8):
        a = math.pi / 2 - i * math.pi / 4
        dots.append(node(f"dot{i}", rt((34, 34), (math.cos(a) * 80, math.sin(a) * 80)),
                         {"type": "ImgCircle", "color": [1, 1, 1, 1 - i * 0.11], "raycastTarget": False}))
    load = node("load", rt((200, 200), (0, 60)), children=dots)
    load["active"] = False
    return screen("VerifyUI", {"type": "VerifyUI", "fill": "fill", "load": "load", "normal": "normal",
                               "wrongInfo": "wrongInfo", "ageLow": "ageLow", "inputFieldName": "fill/inputFieldName",
                               "inputFieldId": "fill/inputFieldId", "btnConfirm": "fill/btnConfirm", "times": 3}, [
        node("bg", stretch(), image([0.05, 0.09, 0.12, 0.85], hit=True)),
        fill, load,
        panel("normal", "认证成功", GREEN, "欢迎来到 Fernlock！", "进入游戏", GREEN),
        panel("wrongInfo", "认证失败", RED, "姓名或身份证号有误，\n请检查后重新填写", "重新填写", BLUE),
        panel("ageLow", "未成年人提示", ORANGE,
              "您是未成年人。根据规定，未成年人\n仅可在周五、周六、周日和法定节假日\n的20时至21时进行游戏。", "我知道了", BLUE,
              height=820),
    ])


def is_backdrop(n):
    """A tap area stretched over its whole parent (tap anywhere to start, beside a dialog to close)."""
    r = next((c for c in n["components"] if c.get("type") == "RectTransform"), None)
    return r is not None and r.get("anchorMin") == [0, 0] and r.get("anchorMax") == [1, 1]


def add_press_sounds(n):
    """Every button and dropdown clicks when pressed, except the backdrops."""
    types = [c.get("type") for c in n.get("components", [])]
    if ("Button" in types or "Dropdown" in types) and "BtnSound" not in types and not is_backdrop(n):
        n["components"].append({"type": "BtnSound"})
    for ch in n.get("children", []):
        add_press_sounds(ch)
    return n


MISSION_W, MISSION_H = 900, 210


def item_mission():
    """One row of the missions list: title and description on the left, the reward's picture and
    amount, and on the right the progress, the claim button or the claimed mark."""
    return node("ItemMission", rt((MISSION_W, MISSION_H)), {
        "type": "ItemMission", "name": "name", "desc": "desc", "progress": "progress", "numReward": "numReward",
        "imgReward": "imgReward", "btnClaim": "btnClaim", "claimed": "claimed"}, children=[
        node("card", rt((MISSION_W - 20, MISSION_H - 20)), well_image([0.17, 0.25, 0.35, 1], hit=False)),
        label("name", "", 50, WHITE, (520, 70), (-160, 38), align="MiddleLeft"),
        label("desc", "", 38, [0.8, 0.86, 0.92, 1], (520, 60), (-160, -34), align="MiddleLeft"),
        node("imgReward", rt((84, 84), (170, 18)), image(WHITE)),
        label("numReward", "x0", 38, GOLD, (160, 50), (170, -52)),
        label("progress", "0/1", 50, WHITE, (190, 80), (330, 0)),
        button("btnClaim", "领取", GREEN, (190, 100), (330, 0), size=46),
        node("claimed", rt((190, 90), (330, 0)), well_image([0.3, 0.38, 0.47, 1], hit=False), children=[
            icon("check", "icon_check", (44, 44), (-58, 0), color=[0.6, 0.9, 0.7, 1]),
            label("label", "已领取", 38, [0.85, 0.9, 0.95, 1], (120, 90), (22, 0))]),
    ])


def mission_ui():
    return screen("MissionUI", {"type": "MissionUI", "bg": "bg", "btnClose": "panel/btnClose", "list": "panel/list"}, [
        node("bg", stretch(), image([0, 0, 0, 0.6], hit=True), {"type": "Button"}),
        # As tall as the band and the five rows with a margin; its lower edge stays above the
        # home screen's endless button, which a longer panel cut through.
        node("panel", rt((980, 1320), (0, 20)), image(PANEL, hit=True), children=[
            node("band", rt((980, 170), (0, 0), (0.5, 1), pivot=(0.5, 1)), band_image(GREEN)),
            label("title", "每日任务", 84, WHITE, (980, 170), (0, -85), anchor=(0.5, 1)),
            scroll_view("list", (MISSION_W, 5 * MISSION_H), (0, -75),
                        comps=[{"type": "VirtualList", "ListItemPrefab": "ItemMission"}]),
            close_face(),
        ]),
    ])


def write(t):
    add_press_sounds(t)
    with open(os.path.join(OUT, t["name"] + ".json"), "w", encoding="utf-8") as f:
        json.dump(t, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    for t in [load_ui(), top_ui(), fix_corner_pivots(preview_ui()), main_ui(), summary_ui(), rewards(), notify(),
              gold(), drag_pic(), setting_main(), controls_test_ui(), modify_name_ui(), dress_main(),
              dress_selected(), dress_tag(), roulette(), list_test_item(), list_test_ui(), verify_ui(), item_mission(),
              mission_ui(), modify_country_ui(), country_item(), item_rank(), rank_ui()]:
        write(t)
