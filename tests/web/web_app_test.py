"""The page as an app: installed from its manifest, played without a
network from what its service worker keeps, a new build taken whole at the
next load; the game kept in IndexedDB, moved over from the localStorage of
the page before, and a bounded number of broken games kept aside."""
import gzip
import json
import os
import struct
import unittest
import urllib.request

from web_harness import SITE, OwnSiteTest, PageTest, Site, terminal_story, wait_for
from web_keep_test import GOES_ON

STATE = "mordavel/game/state"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", head[16:24])


class AppTest(PageTest):

    def controlled(self):
        wait_for(lambda: self.js("return navigator.serviceWorker.controller !== null;"),
                 "the service worker to take the page")

    def notice(self):
        return self.js("return document.getElementById('notice').textContent;")

    def press(self, labels):
        for label in labels:
            self.click(label)


class Installable(AppTest):

    def test_chromium_finds_nothing_that_stops_it_installing_the_page(self):
        self.open()
        self.controlled()
        self.assertEqual(
            self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"],
            [])
        self.assertEqual(self.driver.execute_cdp_cmd("Page.getAppManifest", {})["errors"], [])
        with open(os.path.join(SITE, "manifest.webmanifest"), encoding="utf-8") as f:
            manifest = json.load(f)
        self.assertEqual((manifest["name"], manifest["short_name"]), ("Mordavel", "Mordavel"))
        self.assertEqual((manifest["display"], manifest["start_url"], manifest["scope"]),
                         ("standalone", "./", "./"))
        self.assertRegex(manifest["theme_color"], r"^#[0-9a-f]{6}$")
        self.assertRegex(manifest["background_color"], r"^#[0-9a-f]{6}$")
        for icon in manifest["icons"]:
            side = int(icon["sizes"].split("x")[0])
            self.assertEqual(png_size(os.path.join(SITE, icon["src"])), (side, side), icon)
        self.assertEqual(sorted(icon["sizes"] for icon in manifest["icons"]),
                         ["192x192", "512x512"])


class Offline(AppTest):
    """A site of the test's own, stopped halfway."""

    def test_a_reload_without_the_site_comes_up_and_goes_on_with_the_kept_game(self):
        site = Site()
        self.addCleanup(self.driver.get, "about:blank")
        self.driver.get(site.url + "?seed=1")
        self.settle("the game's first buttons")
        self.controlled()
        keys = ["3", "1"]
        self.press(["Take Sword", "Go East"])
        site.close()
        self.driver.refresh()
        self.settle("the page without its site")
        self.assertStoryEqual(terminal_story(1, keys), self.story())
        self.assertRegex(self.notice(), GOES_ON + r" New game$")
        # And it plays on, pictures, instructions and all.
        self.press(["Go South"])
        self.assertStoryEqual(terminal_story(1, keys + ["1"]), self.story())
        self.assertEqual(self.console_errors(), [])
        self.assertFalse(self.js("return document.getElementById('picture-img').hidden;"))
        self.assertEqual(self.driver.execute_async_script(
            "fetch('Mordavel_Readme.pdf').then((r) => arguments[0](r.status));"), 200)


class Update(AppTest, OwnSiteTest):
    """A copy of the site, made anew as a next build would be."""

    def next_build(self):
        """The site's page and worker as the next build makes them: another
        page, another build's name."""
        index = os.path.join(self.site_folder, "index.html")
        with open(index, encoding="utf-8") as f:
            page = f.read()
        with open(index, "w", encoding="utf-8") as f:
            f.write(page.replace("<main id=\"game\">", "<main id=\"game\" data-next>"))
        worker = os.path.join(self.site_folder, "sw.js")
        with open(worker, encoding="utf-8") as f:
            code = f.read()
        with open(worker, "w", encoding="utf-8") as f:
            f.write(code.replace("const kBuild = '", "const kBuild = 'next-"))

    def caches(self):
        return self.driver.execute_async_script("caches.keys().then(arguments[0]);")

    def standing(self):
        return self.js("return document.getElementById('standing').textContent;")

    def next_page(self):
        return self.js("return document.getElementById('game').hasAttribute('data-next');")

    def test_a_new_build_is_taken_whole_at_the_next_load_and_the_player_is_told(self):
        self.open("?seed=1")
        self.controlled()
        self.press(["Take Sword"])
        first = self.caches()
        self.assertEqual(len(first), 1)
        self.next_build()
        # This load is the old build's, whole; the new one comes in behind it.
        self.driver.refresh()
        self.settle("the page after a reload")
        self.assertFalse(self.next_page())
        new_version = ("A new version of Mordavel is ready: it starts the next time this page "
                       "is opened. Dismiss")
        wait_for(lambda: self.standing() == new_version, "the page to tell of the new version")
        self.assertRegex(self.notice(), r"^Your game from .+ goes on\.")
        # Said until the page is opened again, or the player dismisses it.
        self.press(["Show Stats"])
        self.assertEqual(self.standing(), new_version)
        # The next load is the new build's, whole, and the game goes on.
        self.driver.refresh()
        self.settle("the page of the new build")
        self.assertTrue(self.next_page())
        self.assertNotEqual(self.caches(), first)
        self.assertTrue(self.caches()[0].startswith("mordavel-next-"))
        self.assertEqual(len(self.caches()), 1)
        self.assertStoryEqual(terminal_story(1, ["3", "s"]), self.story())


class Serving(unittest.TestCase):
    """tools/web_serve.py, as the tests and tools/web.sh --serve use it."""

    def test_the_site_is_served_compressed_with_cache_headers_a_host_would_send(self):
        site = Site()
        self.addCleanup(site.close)
        wasm = next(name for name in os.listdir(SITE) if name.endswith(".wasm"))
        cases = [
            ("?seed=1", "text/html", "gzip", "no-cache"),
            ("sw.js", "text/javascript", "gzip", "no-cache"),
            ("manifest.webmanifest", "application/manifest+json", "gzip", "no-cache"),
            (wasm, "application/wasm", "gzip", "public, max-age=31536000, immutable"),
            ("icon-192.png", "image/png", None, "public, max-age=86400"),
        ]
        for path, kind, encoding, cache in cases:
            with self.subTest(path):
                request = urllib.request.Request(site.url + path,
                                                 headers={"Accept-Encoding": "gzip"})
                with urllib.request.urlopen(request, timeout=10) as response:
                    body = response.read()
                    self.assertEqual(response.headers["Content-Type"], kind)
                    self.assertEqual(response.headers["Content-Encoding"], encoding)
                    self.assertEqual(response.headers["Cache-Control"], cache)
                name = "index.html" if path.startswith("?") else path
                with open(os.path.join(SITE, name), "rb") as f:
                    self.assertEqual(gzip.decompress(body) if encoding else body, f.read())


class Storage(AppTest):

    def test_a_game_kept_in_localstorage_by_the_page_before_moves_over_once(self):
        self.open("?seed=1")
        self.press(["Take Sword", "Go East"])
        kept = self.kept()
        self.keep({}, clear=True)
        self.js("for (const [name, value] of Object.entries(arguments[0]))"
                "  localStorage.setItem(name, value);", kept)
        self.driver.refresh()
        self.settle("the page after a reload")
        self.assertStoryEqual(terminal_story(1, ["3", "1"]), self.story())
        self.assertRegex(self.notice(), GOES_ON + r" New game$")
        # Only the note that this browser keeps a game (for the next visit's
        # first screen) is left.
        self.assertEqual(self.js("return Object.keys(localStorage);"), ["mordavel-keeps-a-game"])
        self.assertEqual(self.kept(), kept)

    def test_a_browser_that_will_not_keep_the_game_for_good_is_told_of_once(self):
        self.let_storage_last(False)
        self.open("?seed=1")
        self.assertEqual(self.notice(), "")
        self.press(["Take Sword"])
        told = ("This browser keeps your game only while it has room to spare, and may clear "
                "it: install Mordavel as an app, or let this site keep its storage, to keep "
                "it for good.")
        wait_for(lambda: self.notice() == told, "the notice that storage may not last")
        self.press(["Go East"])
        self.driver.refresh()
        self.settle("the page after a reload")
        self.press(["Go South"])
        self.assertEqual(self.notice(), "")
        # A browser that lets it last says nothing.
        self.clear_storage()
        self.let_storage_last(True)
        self.open("?seed=1")
        self.press(["Take Sword"])
        self.assertEqual(self.js("return navigator.storage.persisted();"), True)
        self.assertEqual(self.notice(), "")

    def test_only_the_three_newest_broken_games_are_kept(self):
        self.open("?seed=1")
        told = []
        for n in range(5):
            self.keep({STATE: f"broken game {n}"})
            self.driver.refresh()
            self.settle("the page after a reload")
            told.append(self.notice().split("kept as ")[1][:-1])
        kept = self.kept()
        aside = sorted({name.split("/")[1] for name in kept if "/game.broken-" in name})
        self.assertEqual(aside, told[2:])
        self.assertEqual([kept[f"mordavel/{name}/state"] for name in aside],
                         [f"broken game {n}" for n in (2, 3, 4)])


if __name__ == "__main__":
    unittest.main()
