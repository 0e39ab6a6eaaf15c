"""The page as the field's own checkers see it: axe-core in Chromium at the
start, with a notice, with eight actions and at a game over, in light and
dark; html-validate on the built page; Lighthouse on the served site. All
from npm, pinned in package.json (npm ci installs them, into the build tree
from ctest: MORDAVEL_CHECKERS)."""
import os
import subprocess
import unittest

from web_harness import NODE_MODULES, SITE, PageTest, Site, lighthouse
from web_layout_test import TO_A_DEATH, show_most_buttons

HERE = os.path.dirname(os.path.abspath(__file__))


def installed(path):
    full = os.path.join(NODE_MODULES, path)
    if not os.path.exists(full):
        raise RuntimeError(f"{full} is missing: run 'npm ci' in {os.path.dirname(NODE_MODULES)}")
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


class Lighthouse(unittest.TestCase):
    """One run, desktop, of the categories whose audits are facts about the
    page (its scores are the bench's: bench/lighthouse.sh)."""

    CATEGORIES = ("accessibility", "best-practices", "seo", "installable")
    # A few audits named, so that a category that no longer holds what it
    # held cannot pass by holding nothing.
    NAMED = ("mordavel-installable", "meta-description", "document-title", "color-contrast",
             "button-name", "errors-in-console", "image-aspect-ratio", "viewport")

    def test_lighthouse_finds_the_page_installable_and_fails_none_of_its_audits(self):
        site = Site()
        self.addCleanup(site.close)
        report = lighthouse(site.url, "--preset=desktop",
                            "--only-categories=" + ",".join(self.CATEGORIES))
        audits = report["audits"]
        failed = []
        for category in self.CATEGORIES:
            for ref in report["categories"][category]["auditRefs"]:
                audit = audits[ref["id"]]
                mode = audit["scoreDisplayMode"]
                if mode == "error" or (mode in ("binary", "numeric", "metricSavings")
                                       and audit["score"] < 1):
                    failed.append((category, ref["id"], audit["title"],
                                   audit.get("explanation") or audit.get("errorMessage") or ""))
        self.assertEqual(failed, [], "the audits Lighthouse failed")
        for name in self.NAMED:
            self.assertEqual(audits[name]["score"], 1, name)
        installable = audits["mordavel-installable"]["details"]
        self.assertEqual(installable["manifestUrl"], site.url + "manifest.webmanifest")
        self.assertEqual(installable["serviceWorker"], site.url + "sw.js")


if __name__ == "__main__":
    unittest.main()
