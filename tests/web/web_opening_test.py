"""A first visit's opening in the page itself, the map on every screen and
what stays said: the page before its game is up, at the sizes of phones
and of a zoomed window, and a tab that does not keep the game."""
import html.parser
import os
import unittest
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains

from web_harness import PageTest, terminal_story, wait_for
from web_layout_test import overlap, show_most_buttons

# Run before the page's own script: the game's code is compiled only once
# the test lets it (window.letGo()).
HOLD_THE_CODE = """
if (!window.letGo) {
  const compile = WebAssembly.compileStreaming.bind(WebAssembly);
  const go = new Promise((resolve) => { window.letGo = resolve; });
  WebAssembly.compileStreaming = (source) => go.then(() => compile(source));
}
"""

GAME_UP = "return performance.getEntriesByName('buttons').length > 0;"


VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


class FirstScreen(html.parser.HTMLParser):
    """The story's text and the buttons shown in a page's HTML, as written."""

    def __init__(self):
        super().__init__()
        self.story, self.actions, self.fixed = "", [], []
        self.inside = []  # (tag, id, into) of the open elements
        self.label = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in VOID:
            return
        into = self.inside[-1][2] if self.inside else None
        if attrs.get("id") in ("story", "actions", "fixed"):
            into = attrs["id"]
        if tag == "button" and into in ("actions", "fixed") and "hidden" not in attrs:
            self.label = ""
        self.inside.append((tag, attrs.get("id"), into))

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        _, _, into = self.inside.pop()
        if tag == "button" and self.label is not None:
            (self.actions if into == "actions" else self.fixed).append(self.label)
            self.label = None

    def handle_data(self, data):
        into = self.inside[-1][2] if self.inside else None
        if into == "story":
            self.story += data
        elif self.label is not None:
            self.label += data


class Opening(PageTest):

    def written(self):
        with urllib.request.urlopen(self.site.url) as response:
            screen = FirstScreen()
            screen.feed(response.read().decode("utf-8"))
        return screen

    def shown(self):
        return self.js("return [document.getElementById('story').textContent,"
                       " Array.from(document.querySelectorAll('#actions button'), b => b.textContent),"
                       " Array.from(document.querySelectorAll('#fixed button:not([hidden])'),"
                       "            b => b.textContent)];")

    def test_the_opening_is_in_the_page_as_the_game_tells_it(self):
        written = self.written()
        self.assertTrue(written.actions, "no action buttons in the page")
        self.assertStoryEqual(terminal_story(1, []), written.story)
        # Any dice: the page's opening is the one the game shows, and the
        # game takes over without anything on screen moving.
        for query in ("?seed=1", ""):
            self.driver.get("about:blank")
            self.clear_storage()
            self.opening(query)
            shifts = self.js("window.shifts = 0; new PerformanceObserver((list) => {"
                             " for (const e of list.getEntries()) window.shifts += e.value; })"
                             ".observe({type: 'layout-shift', buffered: true});"
                             "return new Promise((done) => requestAnimationFrame(() =>"
                             " setTimeout(() => done(window.shifts), 100)));")
            self.js("window.letGo();")
            self.settle("the game")
            self.assertEqual(self.shown(), [written.story, written.actions, written.fixed])
            self.assertEqual(self.js("return new Promise((done) => requestAnimationFrame(() =>"
                                     " setTimeout(() => done(window.shifts), 100)));"), shifts,
                             f"the page moved as the game took over ({query})")

    def opening(self, query):
        """The page with its opening, and the game's code held."""
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                             {"source": HOLD_THE_CODE})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        script)
        self.driver.get(self.site.url + query)
        wait_for(lambda: self.js("return performance.getEntriesByName('opening').length > 0 &&"
                                 " document.readyState === 'complete';"), "the opening")

    def test_a_press_before_the_game_is_up_is_acted_on_once(self):
        self.opening("?seed=1")
        key = str(self.actions().index("Take Sword") + 1)
        self.button("Take Sword").click()
        self.button("Take Sword").click()
        self.assertFalse(self.js(GAME_UP), "the game came up before it was let")
        self.js("window.letGo();")
        self.settle("the game, and the press held")
        self.assertStoryEqual(terminal_story(1, [key]), self.story())


# The map at a phone's sizes, sideways, and a window at 200% zoom:
# width, height, pixels to the CSS pixel, touch.
SCREENS = [(320, 568, 2, True), (375, 667, 2, True), (915, 412, 2, True),
           (640, 400, 2, False), (390, 844, 3, True)]

MAP_BOXES = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
const button = document.getElementById('map-button'), here = document.querySelector('#map [font-weight="bold"]');
const b = button.getBoundingClientRect();
return {button: box(button), picture: box(document.getElementById('picture')),
        map: box(document.getElementById('map')), here: here && box(here),
        hit: document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2) === button,
        nameSize: here && here.getBoundingClientRect().height};
"""


def inside(a, b):
    return b[0] - 0.5 <= a[0] and a[0] + a[2] <= b[0] + b[2] + 0.5 and \
        b[1] - 0.5 <= a[1] and a[1] + a[3] <= b[1] + b[3] + 0.5


class MapOnEveryScreen(PageTest):

    def size(self, width, height, scale, touch):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch})
        self.addCleanup(self.browser.resize, *self.viewport)

    def check_the_button(self, width, height, what):
        boxes = self.js(MAP_BOXES)
        button = boxes["button"]
        self.assertGreaterEqual(min(button[2], button[3]), 44, f"{what}: the Map button {button}")
        self.assertTrue(inside(button, boxes["picture"]) and inside(button, [0, 0, width, height]),
                        f"{what}: the Map button {button} is clipped ({boxes['picture']})")
        self.assertTrue(boxes["hit"], f"{what}: a tap on the Map button hits something else")

    def check_the_map(self, width, height, what):
        boxes = self.js(MAP_BOXES)
        self.assertGreaterEqual(boxes["map"][2] * boxes["map"][3], 0.75 * width * height,
                                f"{what}: the map {boxes['map']} is not most of the screen")
        self.assertIsNotNone(boxes["here"], f"{what}: no room of the player's")
        self.assertTrue(inside(boxes["here"], boxes["map"]), f"{what}: the player's room "
                        f"{boxes['here']} is out of the map's view {boxes['map']}")
        self.assertGreaterEqual(boxes["nameSize"], 11, f"{what}: the room's name is too small")
        self.assertFalse(overlap(boxes["button"], boxes["map"]), f"{what}: the button covers the map")

    def test_the_map_button_is_whole_and_the_map_a_view_of_its_own(self):
        for width, height, scale, touch in SCREENS:
            what = f"{width}x{height}"
            with self.subTest(what):
                self.size(width, height, scale, touch)
                self.driver.get("about:blank")
                self.clear_storage()
                self.open("?seed=1")
                self.check_the_button(width, height, what + " at the start")
                self.button("Map").click()
                self.check_the_map(width, height, what)
                self.screenshot(f"map-{what}")
                ActionChains(self.driver).send_keys("\ue00c").perform()  # Escape
                self.assertFalse(self.js("return document.getElementById('map').hidden === false;"))
                show_most_buttons(self)
                self.check_the_button(width, height, what + " with the most buttons")
                ActionChains(self.driver).send_keys("m").perform()
                self.check_the_map(width, height, what + " with the most buttons")
                self.screenshot(f"map-{what}-most-buttons")
                self.button("Picture").click()
                self.assertTrue(self.js("return document.getElementById('map').hidden;"))


class OnAPhone(PageTest):
    viewport = (320, 568, True)

    def test_with_a_notice_the_fixed_buttons_stay_on_the_first_screen(self):
        self.open("?seed=1")
        self.click("Take Sword")
        self.driver.refresh()
        self.settle("the page after a reload")
        self.assertTrue(self.js("return document.getElementById('notice').textContent;"))
        for letter in "csi":
            bottom = self.js("return document.querySelector(`#fixed button[data-key='${arguments[0]}']`)"
                             ".getBoundingClientRect().bottom;", letter)
            self.assertLessEqual(bottom, 568, f"the button {letter} is below the first screen")
        self.screenshot("phone-320x568-notice")

    def test_the_web_address_breaks_only_between_its_parts(self):
        self.open("?seed=1")
        # Where each line of the visit button's label starts.
        starts = self.js("""
            const text = document.querySelector("#fixed button[data-key='v']");
            const out = [], walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
            let all = '', top = null;
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              for (let i = 0; i < node.length; ++i) {
                const range = document.createRange();
                range.setStart(node, i);
                range.setEnd(node, i + 1);
                const at = range.getBoundingClientRect().top;
                if (top !== null && at > top + 2) out.push(all.length);
                top = at;
                all += node.data[i];
              }
            }
            return [all, out];""")
        label, breaks = starts
        self.assertTrue(label.startswith("Visit "), label)
        for at in breaks:
            self.assertIn(label[at - 1], " .", f"{label!r} breaks at {at}")


class NotTheKeeper(PageTest):

    def standing(self):
        return self.js("return document.getElementById('standing').textContent;")

    def test_a_tab_that_does_not_keep_the_game_says_so_while_it_holds(self):
        self.open("?seed=1")
        self.click("Take Sword")
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        second = self.driver.current_window_handle
        self.open("?seed=1")
        self.assertIn("Not kept", self.standing())
        for label in ("Go East", "Show Stats"):
            self.click(label)
            self.assertIn("Not kept", self.standing(), f"after {label}")
        self.driver.switch_to.window(first)
        self.driver.close()
        self.driver.switch_to.window(second)
        wait_for(lambda: "has closed" in self.standing(), "the line that the keeper has gone")
        self.driver.refresh()
        self.settle("the page after a reload")
        self.assertEqual(self.standing(), "")
        self.assertIn("The game played here before was not kept",
                      self.js("return document.getElementById('notice').textContent;"))


if __name__ == "__main__":
    unittest.main()
