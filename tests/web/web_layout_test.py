"""Where the page puts things: the window's boxes from 800x600 up, a stack
that fits a phone's screen below that, measured from the page itself."""
import os
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from web_harness import OwnSiteTest, PageTest

# The game window at 800x600 (ui/layout.cpp): x, y, width, height.
WINDOW = {
    "story": (4, 4, 396, 596),
    "picture": (404, 4, 384, 264),
    "v": (404, 544, 192, 28),
    "h": (596, 544, 192, 28),
    "c": (404, 514, 128, 28),
    "s": (532, 514, 128, 28),
    "i": (660, 514, 128, 28),
    "r": (532, 484, 128, 28),
}
# Seed 13 dies on the fifth press.
TO_A_DEATH = (13, ["Go East", "Go South", "Go South", "Go East", "Go Up"])

BOXES = """
const box = (e) => { const r = e.getBoundingClientRect();
                     return [r.left, r.top, r.width, r.height]; };
const out = {story: box(document.getElementById('story')),
             picture: box(document.getElementById('picture')), actions: []};
for (const b of document.querySelectorAll('#fixed button:not([hidden])')) out[b.dataset.key] = box(b);
for (const b of document.querySelectorAll('#actions button')) out.actions.push(box(b));
return out;
"""

# The box of the element arguments[0] selects.
BOX = """const r = document.querySelector(arguments[0]).getBoundingClientRect();
return [r.left, r.top, r.width, r.height];"""


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class Layout(PageTest):

    def boxes(self):
        return self.js(BOXES)

    def play_to_a_death(self):
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        for label in labels:
            self.click(label)
        self.assertIn("GAME OVER", self.story())


class WindowLayout(Layout):
    viewport = (800, 600, False)

    def test_at_800_by_600_the_page_has_the_windows_boxes(self):
        self.open("?seed=1")
        boxes = self.boxes()
        for name in "story", "picture", "c", "s", "i", "v", "h":
            self.assertEqual(tuple(boxes[name]), WINDOW[name], name)
        self.assertNotIn("r", boxes)
        self.assertEqual([tuple(b) for b in boxes["actions"]],
                         [(404, 304 + 30 * row, 384, 28) for row in range(3)])
        self.screenshot("window-800x600-start")

    def test_after_a_game_restart_game_stands_alone_in_the_middle(self):
        self.play_to_a_death()
        boxes = self.boxes()
        self.assertEqual(set(boxes) - {"story", "picture", "actions"}, {"r", "v", "h"})
        self.assertEqual(tuple(boxes["r"]), WINDOW["r"])
        self.assertEqual(boxes["actions"], [])
        self.screenshot("window-800x600-game-over")

    def test_eight_action_rows_move_up_and_cover_no_button(self):
        self.open("?seed=1")
        show_most_buttons(self)
        boxes = self.boxes()
        # Thirty pixels higher than the window's rows: the eighth ends
        # above Consume, Show Stats and Show Inventory.
        self.assertEqual([tuple(b) for b in boxes["actions"]],
                         [(404, 274 + 30 * row, 384, 28) for row in range(8)])
        picture = boxes["picture"]
        self.assertLessEqual(picture[1] + picture[3], boxes["actions"][0][1])
        for name in "csivh":
            for row in boxes["actions"]:
                self.assertFalse(overlap(row, boxes[name]), f"{row} lies over {name}")
        reachable = self.js("return Array.from(document.querySelectorAll("
                            "'#fixed button:not([hidden])'), b => b.dataset.key + "
                            "(b.inert ? '-' : '+')).join(' ');")
        self.assertEqual(reachable, "c+ s+ i+ v+ h+")
        # Each can be reached with Tab, and pressed.
        ActionChains(self.driver).send_keys("s").perform()
        self.settle()
        self.assertIn("WHAT DO YOU WANT TO DO? Get stats\n\n", self.story())
        self.screenshot("window-800x600-most-buttons")

    def test_a_notice_takes_its_room_below_the_story_and_covers_nothing(self):
        for size in [(800, 600), (1280, 800)]:
            with self.subTest(size=size):
                self.browser.resize(*size)
                self.addCleanup(self.browser.resize, *self.viewport)
                self.clear_storage()
                self.open("?seed=1")
                self.click("Take Sword")
                self.driver.refresh()
                self.settle("the page after a reload")
                box = self.js(BOX, "#notice")
                inner = self.js(BOX, "#notice button")
                boxes = self.boxes()
                self.assertTrue(box[0] <= inner[0] and inner[0] + inner[2] <= box[0] + box[2]
                                and box[1] <= inner[1] and inner[1] + inner[3] <= box[1] + box[3],
                                f"New game {inner} sticks out of its notice {box}")
                self.assertLessEqual(boxes["story"][1] + boxes["story"][3], box[1])
                self.assertLessEqual(box[1] + box[3], size[1])
                for name in ["picture", "c", "v"]:
                    self.assertFalse(overlap(box, boxes[name]), f"the notice covers {name}")
        self.screenshot("window-1280x800-notice")

    def test_story_lines_stay_near_80_characters_however_wide_the_window(self):
        self.browser.resize(1600, 900)
        self.addCleanup(self.browser.resize, *self.viewport)
        self.open("?seed=1")
        # The longest line laid out, in characters, from the story's own text.
        longest = self.js("""
            const range = document.createRange(), story = document.getElementById('story');
            let most = 0;
            for (const block of story.querySelectorAll('.part > div')) {
              const text = block.firstChild, lines = new Map();
              for (let i = 0; i < text.length; i++) {
                range.setStart(text, i); range.setEnd(text, i + 1);
                const top = Math.round(range.getBoundingClientRect().top);
                lines.set(top, (lines.get(top) || 0) + 1);
              }
              for (const n of lines.values()) most = Math.max(most, n);
            }
            return most;""")
        self.assertGreater(longest, 60)
        self.assertLessEqual(longest, 90)

    def test_hints_for_the_keys_and_a_button_that_saves_the_story_are_on_screen(self):
        self.open("?seed=1")
        hints = self.driver.find_element(By.ID, "hints")
        self.assertTrue(hints.is_displayed())
        self.assertIn("Ctrl+S", hints.text)
        box = self.js("const r = document.getElementById('extras').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height];")
        self.assertLessEqual(box[1] + box[3], 600)
        for name, b in self.boxes().items():
            if name != "actions":
                self.assertFalse(overlap(box, b), f"the hints cover {name}")
        self.assertTrue(self.button("Save the story").is_displayed())

    def test_a_larger_window_gives_the_story_the_room(self):
        self.browser.resize(1280, 800)
        self.addCleanup(self.browser.resize, *self.viewport)
        self.open("?seed=1")
        boxes = self.boxes()
        self.assertEqual(tuple(boxes["story"]), (4, 4, 876, 796))
        # The right-hand column keeps its place from the right edge.
        self.assertEqual(tuple(boxes["picture"]), (884, 4, 384, 264))
        self.assertEqual(tuple(boxes["v"]), (884, 544, 192, 28))
        self.screenshot("window-1280x800-start")


# The most action buttons at once, with the longest labels the game makes.
MOST_BUTTONS = "".join(f"{100 + row}\t{row}\tFight the Fanatical fleshgorger\n" for row in range(8))


def show_most_buttons(test):
    """Puts eight action buttons up as the game does (what they do is not
    asked here: the layout is)."""
    test.js("Module.page.update('', arguments[0], 0b111110, false);", MOST_BUTTONS)
    test.assertEqual(len(test.actions()), 8)


class PhoneLayout(Layout):
    viewport = (390, 844, True)

    def check_fits(self, shot):
        boxes = self.boxes()
        width, height = 390, 844
        self.assertLessEqual(self.js("return document.documentElement.scrollWidth;"), width,
                             "no sideways scrolling")
        buttons = boxes["actions"] + [boxes[k] for k in "rcsivh" if k in boxes]
        for b in buttons:
            self.assertGreaterEqual(b[3], 44, f"a button {b} is too low to touch")
            self.assertTrue(0 <= b[0] and b[0] + b[2] <= width and 0 <= b[1]
                            and b[1] + b[3] <= height, f"a button {b} is outside the screen")
        parts = [boxes["story"], boxes["picture"]] + buttons
        for i, a in enumerate(parts):
            for b in parts[i + 1:]:
                self.assertFalse(overlap(a, b), f"{a} overlaps {b}")
        # Stacked: picture, story, then the buttons.
        self.assertLessEqual(boxes["picture"][1] + boxes["picture"][3], boxes["story"][1])
        self.assertLessEqual(boxes["story"][1] + boxes["story"][3], min(b[1] for b in buttons))
        self.assertGreaterEqual(boxes["story"][3], 120, "room for a few lines of the story")
        self.screenshot(shot)

    def test_on_a_phone_everything_stacks_inside_the_screen(self):
        self.open("?seed=1")
        self.check_fits("phone-390x844-start")
        # The Great Hall: the most buttons of the way out.
        for label in ["Take Sword", "Go East", "Go South", "Go South", "Go East", "Go Up",
                      "Go North"]:
            self.click(label)
        self.assertGreaterEqual(len(self.actions()), 3)
        self.check_fits("phone-390x844-playing")

    def test_on_a_phone_the_most_buttons_fit_too(self):
        self.open("?seed=1")
        show_most_buttons(self)
        self.check_fits("phone-390x844-most-buttons")
        self.assertGreaterEqual(self.boxes()["story"][3], 0.4 * 844 - 0.5)

    def test_at_twice_the_size_the_story_keeps_its_share_and_the_page_scrolls(self):
        # 200% zoom on the phone: half as many CSS pixels each way.
        self.browser.resize(195, 422, True)
        self.addCleanup(self.browser.resize, *self.viewport)
        self.open("?seed=1")
        show_most_buttons(self)
        boxes = self.boxes()
        self.assertGreaterEqual(boxes["story"][3], 0.4 * 422 - 0.5)
        buttons = boxes["actions"] + [boxes[k] for k in "csivh"]
        for i, a in enumerate(buttons):
            for b in buttons[i + 1:]:
                self.assertFalse(overlap(a, b), f"{a} overlaps {b}")
        self.assertLessEqual(self.js("return document.documentElement.scrollWidth;"), 195)
        self.assertTrue(self.button("Save the story").is_displayed())
        self.screenshot("phone-200-percent-most-buttons")

    def test_on_a_phone_a_notice_is_in_view_between_the_story_and_the_buttons(self):
        self.open("?seed=1")
        self.click("Take Sword")
        self.driver.refresh()
        self.settle("the page after a reload")
        box = self.js("const r = document.getElementById('notice').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height, "
                      "parseFloat(getComputedStyle(document.getElementById('notice')).fontSize)];")
        boxes = self.boxes()
        self.assertLessEqual(boxes["story"][1] + boxes["story"][3], box[1])
        self.assertLessEqual(box[1] + box[3], min(b[1] for b in boxes["actions"]))
        self.assertLessEqual(box[1] + box[3], 844)
        self.assertGreaterEqual(box[4], 16)
        # A touch screen has no keys to hint at.
        self.assertFalse(self.driver.find_element(By.ID, "hints").is_displayed())
        self.screenshot("phone-390x844-notice")

    def test_on_a_phone_the_game_over_fits_too(self):
        self.play_to_a_death()
        self.check_fits("phone-390x844-game-over")


class BrokenPicture(OwnSiteTest):
    """A site whose picture is not a picture: the panel stays plain."""

    @classmethod
    def change_site(cls, folder):
        for name in ("castle_entrance.jpg", "castle_entrance@2x.jpg"):
            with open(os.path.join(folder, "data/media/img", name), "wb") as f:
                f.write(b"\xff\xd8\xff\xe0 not a picture at all" * 40)

    def test_a_broken_picture_leaves_the_panel_plain_and_the_game_goes_on(self):
        self.open("?seed=1")
        self.click("Take Sword")
        # By the time a picture of our own has failed, the page's has too.
        self.assertEqual(self.driver.execute_async_script(
            "const done = arguments[0], image = new Image();"
            "image.onload = () => done('load'); image.onerror = () => done('error');"
            "image.src = 'data/media/img/castle_entrance.jpg';"), "error")
        self.assertTrue(self.js("return document.getElementById('picture-img').hidden;"))
        self.assertTrue(self.story().endswith("The Sword is now your primary weapon.\n\n"
                                              "WHAT DO YOU WANT TO DO? "))


if __name__ == "__main__":
    unittest.main()
