"""The map on the page: the Map button and the key m show the rooms entered
as a drawing that fits a phone and as a list in the terminal's words; the
button again, m or Escape bring the picture back."""
import os
import shutil
import subprocess
import unittest

from selenium.webdriver.common.action_chains import ActionChains

from web_harness import TEXT_GAME, PageTest, fresh_home, wait_for

# Seed 1: east into the Hallway, south into the Audience Chamber.
SEED, WALK = 1, ["Go East", "Go South"]
AUDIENCE = [
    "You are here: Audience Chamber.",
    "Castle Entrance: east to The Hallway (one way).",
    "The Hallway: south to Audience Chamber.",
    "Audience Chamber: north to The Hallway; south and east to a room not yet entered.",
]

MAP = """
const map = document.getElementById('map');
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
return {shown: !map.hidden,
        lines: Array.from(map.querySelectorAll('li'), (li) => li.textContent),
        rooms: Array.from(map.querySelectorAll('svg text tspan'), (t) => t.textContent),
        svg: box(map.querySelector('svg')), picture: box(document.getElementById('picture')),
        button: document.getElementById('map-button').textContent,
        scrollWidth: document.documentElement.scrollWidth};
"""


def terminal_map(seed, keys):
    """The lines mordavel-text prints for m after the typed keys."""
    if not TEXT_GAME or not os.access(TEXT_GAME, os.X_OK):
        raise RuntimeError(f"no terminal game at {TEXT_GAME!r}: set MORDAVEL_TEXT")
    home, env = fresh_home()
    try:
        run = subprocess.run([TEXT_GAME, "--seed", str(seed)],
                             input="".join(k + "\n" for k in keys + ["m"]),
                             capture_output=True, text=True, env=env, cwd=home, timeout=60)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    out = run.stdout[run.stdout.rindex("Map:\n") + 5:]
    return out[:out.index("\nChoices:")].split("\n") if "\nChoices:" in out else out.split("\n")[:-1]


class MapOnAPhone(PageTest):
    viewport = (390, 844, True)

    def map(self):
        return self.js(MAP)

    def key(self, key):
        ActionChains(self.driver).send_keys(key).perform()

    def test_m_shows_the_rooms_entered_fitting_the_phone_in_the_terminals_words(self):
        self.open(f"?seed={SEED}")
        for label in WALK:
            self.click(label)
        self.assertFalse(self.map()["shown"])
        self.key("m")
        wait_for(lambda: self.map()["lines"], "the map's list")
        shown = self.map()
        self.assertTrue(shown["shown"])
        self.assertEqual(shown["lines"], AUDIENCE)
        self.assertEqual(shown["lines"], terminal_map(SEED, ["1", "1"]))
        # Drawn: the three rooms entered by name, and none other.
        self.assertEqual(sorted(" ".join(shown["rooms"]).split()),
                         sorted("Castle Entrance The Hallway Audience Chamber".split()))
        # It fits the phone's width, inside the picture's place.
        left, top, width, height = shown["svg"]
        self.assertGreater(width, 200)
        self.assertGreater(height, 100)
        self.assertGreaterEqual(left, 0)
        self.assertLessEqual(left + width, 390)
        self.assertLessEqual(shown["scrollWidth"], 390, "no sideways scrolling")
        px, py, pw, ph = shown["picture"]
        self.assertTrue(px <= left and left + width <= px + pw + 0.5 and py <= top
                        and top + height <= py + ph + 0.5, (shown["svg"], shown["picture"]))
        self.screenshot("phone-map")

        # A move while it shows: the map follows.
        self.click("Go South")
        wait_for(lambda: self.map()["lines"][0] == "You are here: The Great Hall.", "the map after a move")
        # Escape, then the button, then m again.
        self.key("\ue00c")  # Escape
        self.assertFalse(self.map()["shown"])
        self.driver.find_element("id", "map-button").click()
        self.assertTrue(self.map()["shown"])
        self.assertEqual(self.map()["button"], "Picture")
        self.key("m")
        self.assertFalse(self.map()["shown"])
        self.assertEqual(self.map()["button"], "Map")
        self.assertEqual(self.console_errors(), [])


if __name__ == "__main__":
    unittest.main()
