"""Where the page puts things: the window's boxes from 800x600 up, a stack
that fits a phone's screen below that, measured from the page itself."""
import os
import shutil
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains

from web_harness import SITE, PageTest, Site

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

    def test_the_seventh_and_eighth_rows_cover_fixed_buttons_which_cannot_be_reached(self):
        self.open("?seed=1")
        show_most_buttons(self)
        boxes = self.boxes()
        self.assertEqual(tuple(boxes["actions"][7]), (404, 514, 384, 28))
        covered = self.js("return Array.from(document.querySelectorAll('#fixed button:not([hidden])'),"
                          " b => b.dataset.key + (b.inert ? '-' : '+')).join(' ');")
        self.assertEqual(covered, "c- s- i- v+ h+")
        # Their letters still press them.
        ActionChains(self.driver).send_keys("s").perform()
        self.settle()
        self.assertIn("WHAT DO YOU WANT TO DO? Get stats\n\n", self.story())
        self.screenshot("window-800x600-most-buttons")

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

    def test_on_a_phone_the_game_over_fits_too(self):
        self.play_to_a_death()
        self.check_fits("phone-390x844-game-over")


class BrokenPicture(PageTest):
    """A site whose picture is not a picture: the panel stays plain."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="mordavel-site-")
        site = os.path.join(cls.folder, "site")
        shutil.copytree(SITE, site)
        with open(os.path.join(site, "data/media/img/castle_entrance.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0 not a picture at all" * 40)
        cls.site_folder = site
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def serve(cls):
        return Site(cls.site_folder)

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
