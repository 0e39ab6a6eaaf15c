"""The page as the field's own checkers see it: axe-core in Chromium at the
start, with a notice, with eight actions and at a game over, in light and
dark; html-validate on the built page. Both from npm, pinned in
package.json (npm ci in this folder installs them)."""
import os
import subprocess
import unittest

from web_harness import SITE, PageTest
from web_layout_test import TO_A_DEATH, show_most_buttons

HERE = os.path.dirname(os.path.abspath(__file__))
MODULES = os.path.join(HERE, "node_modules")


def installed(path):
    full = os.path.join(MODULES, path)
    if not os.path.exists(full):
        raise RuntimeError(f"{full} is missing: run 'npm ci' in {HERE}")
    return full


class Axe(PageTest):

    @classmethod
    def setUpClass(cls):
        with open(installed("axe-core/axe.min.js"), encoding="utf-8") as f:
            cls.axe = f.read()
        super().setUpClass()

    def violations(self):
        self.js(self.axe)
        result = self.driver.execute_async_script(
            "axe.run(document).then((r) => arguments[0]({violations: r.violations,"
            " passed: r.passes.length}));")
        self.assertGreater(result["passed"], 0, "axe-core checked nothing")
        return [(v["id"], v["help"], [n["target"] for n in v["nodes"]])
                for v in result["violations"]]

    def check_every_state(self):
        self.open("?seed=1")
        self.assertEqual(self.violations(), [], "at the start")
        self.click("Take Sword")
        self.driver.refresh()
        self.settle("the page after a reload")
        self.assertTrue(self.js("return document.getElementById('notice').textContent;"))
        self.assertEqual(self.violations(), [], "with a notice")
        show_most_buttons(self)
        self.assertEqual(self.violations(), [], "with eight actions")
        self.clear_storage()
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        for label in labels:
            self.click(label)
        self.assertIn("GAME OVER", self.story())
        self.assertEqual(self.violations(), [], "at a game over")

    def test_nothing_is_found_in_light_or_dark(self):
        for scheme in ("light", "dark"):
            with self.subTest(scheme):
                self.clear_storage()
                self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setEmulatedMedia",
                                {"features": []})
                self.check_every_state()


class Html(unittest.TestCase):

    def test_html_validate_finds_no_error_in_the_page(self):
        run = subprocess.run(
            [installed(".bin/html-validate"), "--config", os.path.join(HERE, "htmlvalidate.json"),
             os.path.join(SITE, "index.html")], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
