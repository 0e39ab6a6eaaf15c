"""The page around the game: keys, focus, what screen readers are told, the
openers, the story saved with Ctrl+S, and the picture."""
import json
import os
import re
import subprocess
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys as Key

from web_harness import PROMPT, PageTest, wait_for

# The first game of seed 1 begins with a sword on the ground.
START = ["Go East", "Examine Sword", "Take Sword"]


class Keys(PageTest):

    def type(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()
        self.settle()

    def test_the_first_action_button_has_the_focus_and_follows_every_change(self):
        self.open("?seed=1")
        self.assertEqual(self.actions(), START)
        self.assertEqual(self.focused(), "Go East")
        self.click("Go East")
        self.assertEqual(self.focused(), self.actions()[0])
        self.assertEqual(self.focused(), "Go South")

    def test_number_keys_press_the_action_buttons_from_the_top(self):
        self.open("?seed=1")
        self.type("3")
        self.assertTrue(self.story().endswith(PROMPT + "Take Sword\n\nYou took the Sword.\n\n"
                                              "The Sword is now your primary weapon.\n\n" + PROMPT))
        self.assertEqual(self.actions(), ["Go East"])
        before = self.story()
        self.type("5")  # no fifth button: nothing happens
        self.assertEqual(self.story(), before)

    def test_up_and_down_go_round_the_action_buttons_and_enter_presses(self):
        self.open("?seed=1")
        self.type(Key.DOWN)
        self.assertEqual(self.focused(), "Examine Sword")
        self.type(Key.DOWN, Key.DOWN)
        self.assertEqual(self.focused(), "Go East")
        self.type(Key.UP)
        self.assertEqual(self.focused(), "Take Sword")
        self.type(Key.UP, Key.ENTER)
        self.assertTrue(self.story().endswith(
            PROMPT + "\n\nYou decide to examine the Sword.\n\nIt is a short sword. Damage rating "
            "is 1D+2.\n\n" + PROMPT))

    def test_space_presses_the_focused_button(self):
        self.open("?seed=1")
        self.type(Key.SPACE)
        self.assertIn(PROMPT + "You decide to go east.\n\n", self.story())

    def test_the_fixed_buttons_letters_press_them(self):
        self.open("?seed=1")
        self.type("s")
        self.assertTrue(self.story().endswith(
            PROMPT + "Get stats\n\nYour wound level is not wounded. You have 0 treasure. "
            "Your provisions sack holds 10 units of food. Your primary weapon is none. "
            "Your armor is none.\n\n" + PROMPT))
        self.type("i")
        self.assertIn(PROMPT + "Show Inventory\n\n", self.story())
        self.type("c")
        self.assertIn(PROMPT + "Eat food\n\nYou decide to consume some of your food. ", self.story())
        # Restart Game is hidden while a game is under way.
        before = self.story()
        self.type("r")
        self.assertEqual(self.story(), before)
        self.assertEqual(self.console_errors(), [])


    def test_the_fixed_buttons_letters_are_the_window_and_the_terminals(self):
        # The table the window and the terminal take their keys from
        # (ui/fixed_keys.h), as its generator prints it.
        table = os.environ.get("MORDAVEL_KEYS_TABLE", "")
        self.assertTrue(os.access(table, os.X_OK),
                        f"MORDAVEL_KEYS_TABLE names no program ('{table}'): ctest sets it")
        keys = json.loads(subprocess.run([table, "--json"], check=True, capture_output=True,
                                         text=True).stdout)
        self.open("?seed=1")
        buttons = self.js("return Array.from(document.querySelectorAll('#fixed button'),"
                          " (b) => [b.dataset.key, Number(b.dataset.id)]);")
        self.assertCountEqual(buttons, [[key["letter"], key["id"]] for key in keys["keys"]])
        hints = self.js("return document.getElementById('hints').textContent;")
        self.assertEqual(sorted(re.search(r"actions; (.*) the buttons", hints)[1]
                                .replace(" and", ",").split(", ")),
                         sorted(key["letter"] for key in keys["keys"]))
        self.assertEqual(self.js("return document.getElementById('map-button').title;"),
                         "Key: " + keys["map"])
        # Each letter presses the button of its id, every button shown.
        self.js("window.pressed = []; Module._web_press = (id) => window.pressed.push(id);")
        for key in keys["keys"]:
            self.js("Module.page.update('', null, 0b1111110, false);")
            self.type(key["letter"])
        self.assertEqual(self.js("return window.pressed;"), [key["id"] for key in keys["keys"]])

    def test_at_a_game_over_restart_has_the_focus(self):
        self.open("?seed=13")  # dies on the fifth press
        for label in ["Go East", "Go South", "Go South", "Go East", "Go Up"]:
            self.click(label)
        self.assertIn("GAME OVER", self.story())
        self.assertEqual(self.js("return document.activeElement.dataset.key;"), "r")
        self.type(Key.ENTER)
        self.assertEqual(self.focused(), self.actions()[0])


class Speech(PageTest):

    def said(self):
        return self.js("return document.getElementById('said').textContent;")

    def test_the_live_region_holds_what_the_last_press_told(self):
        self.open("?seed=1")
        live = self.js("const s = document.getElementById('said');"
                       "return [s.getAttribute('aria-live'), s.getAttribute('aria-atomic')];")
        self.assertEqual(live, ["polite", "true"])
        self.click("Take Sword")
        self.assertEqual(self.said(), "Take Sword\n\nYou took the Sword.\n\n"
                                      "The Sword is now your primary weapon.\n\n" + PROMPT)
        self.click("Show Stats")
        self.assertTrue(self.said().startswith("Get stats\n\nYour wound level is not wounded."))
        self.assertTrue(self.said().endswith(PROMPT))

    def test_the_buttons_are_buttons_and_the_story_can_be_read_whole(self):
        self.open()
        kinds = self.js("return Array.from(document.querySelectorAll('#side button:not([hidden])'),"
                        " b => b.tagName + ':' + b.type);")
        self.assertEqual(set(kinds), {"BUTTON:button"})
        self.assertEqual(self.fixed(), "csivh")
        self.assertTrue(self.story().startswith("Mordavel, v1.0\n\nGAME INTRODUCTION\n\n"))
        self.assertEqual(self.driver.title, "Mordavel, v1.0")


class Story(PageTest):

    def test_the_end_of_the_story_stays_in_view(self):
        self.open("?seed=1")
        for _ in range(4):
            self.click("Examine Sword")
        gap = self.js("const s = document.getElementById('story');"
                      "return s.scrollHeight - s.scrollTop - s.clientHeight;")
        self.assertLessEqual(gap, 1)
        self.assertGreater(self.js("return document.getElementById('story').scrollTop;"), 0)

    def test_a_new_game_opens_at_its_start_and_a_kept_one_at_its_end(self):
        self.open("?seed=1")
        where = ("const s = document.getElementById('story');"
                 "return [s.scrollTop, s.scrollHeight - s.scrollTop - s.clientHeight];")
        top, below = self.js(where)
        self.assertEqual(top, 0)
        self.assertGreater(below, 0, "the introduction runs past the story's box")
        self.click("Examine Sword")
        self.driver.refresh()
        self.settle("the page after a reload")
        wait_for(lambda: self.js(where)[1] <= 1, "the end of the kept story in view")

    def test_ctrl_s_saves_the_whole_story_as_a_text_file(self):
        self.open("?seed=1")
        self.click("Take Sword")
        ActionChains(self.driver).key_down(Key.CONTROL).send_keys("s").key_up(Key.CONTROL).perform()
        saved = os.path.join(self.browser.downloads, "mordavel-story.txt")
        wait_for(lambda: os.path.isfile(saved), "the saved story")
        with open(saved, encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), self.story())

    def test_the_save_the_story_button_saves_it_too(self):
        self.open("?seed=1")
        self.click("Take Sword")
        self.button("Save the story").click()
        saved = os.path.join(self.browser.downloads, "mordavel-story.txt")
        wait_for(lambda: os.path.isfile(saved), "the saved story")
        with open(saved, encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), self.story())

    def test_the_story_can_be_selected_and_copied_as_told(self):
        self.open("?seed=1")
        self.click("Take Sword")
        selected = self.js("const r = document.createRange();"
                           "r.selectNodeContents(document.getElementById('story'));"
                           "const s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                           "return s.toString();")
        self.assertEqual(selected, self.story())

    def test_the_picture_is_the_castle_entrance(self):
        self.open()
        wait_for(lambda: self.js("const i = document.getElementById('picture-img');"
                                 "return !i.hidden && i.complete && i.naturalWidth > 0;"),
                 "the castle entrance picture")
        self.assertTrue(self.js("return document.getElementById('picture-img').src")
                        .endswith("/data/media/img/castle_entrance.jpg"))


class Openers(PageTest):

    def pages(self):
        return [t for t in self.driver.execute_cdp_cmd("Target.getTargets", {})["targetInfos"]
                if t["type"] == "page"]

    def new_tabs(self, label):
        """The tabs a press opens: their addresses, and whether they can
        reach back to the game's page."""
        before = {t["targetId"] for t in self.pages()}
        story = self.story()
        self.click(label)
        opened = wait_for(lambda: [(t["url"], t["canAccessOpener"]) for t in self.pages()
                                   if t["targetId"] not in before
                                   and t["url"] not in ("", "about:blank")],
                          f"a tab from {label}")
        self.assertEqual(self.story(), story, "an opener adds nothing to the story")
        return opened

    def test_get_instructions_opens_the_pdf_beside_the_page(self):
        self.open()
        self.assertEqual(self.new_tabs("Get Instructions"),
                         [(self.site.url + "Mordavel_Readme.pdf", False)])

    def test_visit_opens_the_makers_site_in_a_new_tab(self):
        self.open()
        # No network here: the tab's address is what was asked for.
        self.assertEqual(self.new_tabs("Visit mordavel.example.org"),
                         [("https://mordavel.example.org/", False)])
        self.assertEqual(self.console_errors(), [])


if __name__ == "__main__":
    unittest.main()
