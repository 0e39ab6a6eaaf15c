"""What the web tests share: the built site served on 127.0.0.1, and Debian's
Chromium, headless, driven by Debian's chromedriver through python3-selenium,
each test with a browser profile and a home of its own.

MORDAVEL_SITE names the site (tools/web.sh builds it), MORDAVEL_TEXT the
terminal game the seeded games are told against, MORDAVEL_CHECKERS the
folder npm ci installed the checkers in, MORDAVEL_WEB_SHOTS the folder the
screenshots go to.
"""
import base64
import difflib
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import web_serve  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:  # said once, clearly, by every test
    webdriver = None

SITE = os.environ.get("MORDAVEL_SITE", os.path.join(ROOT, "build-web", "site"))
TEXT_GAME = os.environ.get("MORDAVEL_TEXT", "")
SHOTS = os.environ.get("MORDAVEL_WEB_SHOTS", os.path.join(ROOT, "build-web", "shots"))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

PROMPT = "WHAT DO YOU WANT TO DO? "
# Generous: only a hang should ever reach it.
DEADLINE = 20.0


class QuietHandler(web_serve.Handler):
    def log_message(self, *args):
        pass


class Site:
    """The site, served on a free port of 127.0.0.1 while the tests run."""

    def __init__(self, folder=SITE):
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise RuntimeError(f"no site in {folder}: build it with 'bash tools/web.sh'")
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def fresh_home():
    home = tempfile.mkdtemp(prefix="mordavel-web-")
    env = dict(os.environ, HOME=home)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(home, name.lower())
        os.makedirs(env[name])
    env.pop("XDG_RUNTIME_DIR", None)
    return home, env


def kept_by_terminal(next_moves, args=()):
    """The state (base64) and the story of the game the terminal game keeps
    in a home of its own, run with args on next_moves(the length of the
    story kept so far) until that gives None."""
    home, env = fresh_home()
    try:
        game = os.path.join(env["XDG_STATE_HOME"], "mordavel", "game")
        story = os.path.join(game, "story")
        while (moves := next_moves(os.path.getsize(story) if os.path.isfile(story) else 0)):
            subprocess.run([TEXT_GAME, *args], input=moves, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, env=env, cwd=home, timeout=600,
                           check=True)
        with open(os.path.join(game, "state"), "rb") as f:
            state = base64.b64encode(f.read()).decode()
        with open(story, encoding="utf-8", newline="") as f:
            return state, f.read()
    finally:
        shutil.rmtree(home, ignore_errors=True)

class Browser:
    """Headless Chromium with a viewport of exactly width x height."""

    def __init__(self, width=800, height=600, mobile=False):
        if webdriver is None:
            raise RuntimeError("python3-selenium is missing: run 'bash tools/install-deps.sh'")
        for program in (CHROMIUM, CHROMEDRIVER):
            if not os.access(program, os.X_OK):
                raise RuntimeError(f"{program} is missing: run 'bash tools/install-deps.sh'")
        self.home, env = fresh_home()
        self.downloads = os.path.join(self.home, "downloads")
        os.makedirs(self.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                    "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + os.path.join(self.home, "profile"),
                    "--window-size=1000,900"):
            options.add_argument(arg)
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(CHROMEDRIVER, env=env, log_path=os.path.join(self.home, "driver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": self.downloads})
        self.resize(width, height, mobile)

    def resize(self, width, height, mobile=False):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        # A phone has a touch screen (and so no keys to hint at).
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": mobile, "maxTouchPoints": 5 if mobile else 1})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.home, ignore_errors=True)


# Where npm ci installed the checkers: the build tree's folder for them
# (tests/web/CMakeLists.txt), or this folder when run by hand.
CHECKERS = os.environ.get("MORDAVEL_CHECKERS", os.path.join(ROOT, "tests", "web"))
NODE_MODULES = os.path.join(CHECKERS, "node_modules")
LIGHTHOUSE_CONFIG = os.path.join(CHECKERS, "lighthouse", "config.mjs")


def lighthouse(url, *options, config=LIGHTHOUSE_CONFIG):
    """One run of Lighthouse (from npm, pinned in tests/web/package.json)
    with Debian's Chromium, headless, in a home and a browser profile of its
    own; its report, parsed. config adds the checks of tests/web/lighthouse/
    to Lighthouse's own; None runs Lighthouse's own alone (as --preset
    chooses them)."""
    program = os.path.join(NODE_MODULES, ".bin", "lighthouse")
    if not os.access(program, os.X_OK):
        raise RuntimeError(f"{program} is missing: run 'npm ci' in {CHECKERS}")
    if not os.access(CHROMIUM, os.X_OK):
        raise RuntimeError(f"{CHROMIUM} is missing: run 'bash tools/install-deps.sh'")
    home, env = fresh_home()
    # chrome-launcher makes the profile in TMPDIR, and removes it.
    env.update(TMPDIR=home, CHROME_PATH=CHROMIUM)
    report = os.path.join(home, "report.json")
    if config:
        options = ("--config-path=" + config, *options)
    try:
        run = subprocess.run(
            [program, url, *options, "--output=json", "--output-path=" + report, "--quiet",
             "--chrome-flags=--headless=new --no-sandbox --disable-gpu --no-first-run"],
            capture_output=True, text=True, env=env, cwd=home, timeout=300)
        if run.returncode != 0 or not os.path.isfile(report):
            raise AssertionError(f"lighthouse exited {run.returncode}:\n{run.stdout}{run.stderr}")
        with open(report, encoding="utf-8") as f:
            found = json.load(f)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if found.get("runtimeError"):
        raise AssertionError(f"lighthouse could not audit {url}: {found['runtimeError']}")
    return found


def wait_for(condition, what, deadline=DEADLINE):
    """Waits until condition() is true; fails saying what was awaited."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"waited {deadline:.0f} s for {what}")
        time.sleep(0.02)


# Opens the page's IndexedDB (made as the page makes it when it never ran)
# and runs job(entries, done, transaction) in one transaction; an error ends
# the script with it.
KEPT_JS = """
const done = arguments[arguments.length - 1];
function kept(mode, job) {
  const opening = indexedDB.open('mordavel', 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore('kept');
  opening.onerror = () => done('cannot open: ' + opening.error);
  opening.onsuccess = () => {
    const database = opening.result;
    const transaction = database.transaction('kept', mode);
    transaction.onabort = () => done('refused: ' + transaction.error);
    job(transaction.objectStore('kept'), (value) => { database.close(); done(value); },
        transaction);
  };
}
"""



def keep(driver, entries, clear=False):
    """Puts entries ({name: value}) where the page at the driver's origin
    keeps its game; with clear, in place of everything kept."""
    said = driver.execute_async_script(KEPT_JS + """
        const [add, clear] = arguments;
        kept('readwrite', (entries, done, transaction) => {
          if (clear) entries.clear();
          for (const [name, value] of Object.entries(add)) entries.put(value, name);
          transaction.oncomplete = () => done(true);
        });""", entries, clear)
    if said is not True:
        raise AssertionError(f"the page's storage {said}")

class PageTest(unittest.TestCase):
    """Tests with the site served and one browser a class (Chromium takes
    seconds to start here); every test begins on a fresh page, with nothing
    kept in the browser's storage from the test before."""

    viewport = (800, 600, False)
    site = None
    browser = None

    @classmethod
    def serve(cls):
        return Site()

    @classmethod
    def setUpClass(cls):
        cls.site = cls.serve()
        try:
            cls.browser = Browser(*cls.viewport)
        except BaseException:
            cls.site.close()
            raise
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.site.close()

    def setUp(self):
        main, *others = self.driver.window_handles
        for handle in others:
            self.driver.switch_to.window(handle)
            self.driver.close()
        self.driver.switch_to.window(main)
        self.driver.get("about:blank")
        self.clear_storage()
        self.let_storage_last(True)
        for name in os.listdir(self.browser.downloads):
            os.remove(os.path.join(self.browser.downloads, name))
        self.driver.get_log("browser")  # what the test before left

    def clear_storage(self):
        """Forgets what the site kept in the browser."""
        self.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
            "origin": self.site.url.rstrip("/"), "storageTypes": "all"})

    def let_storage_last(self, granted):
        """Whether the browser grants the site storage that lasts (a player's
        browser decides for itself; a test's refuses unless told)."""
        self.driver.execute_cdp_cmd("Browser.setPermission", {
            "permission": {"name": "persistent-storage"},
            "setting": "granted" if granted else "denied",
            "origin": self.site.url.rstrip("/")})

    # What the page keeps, in the browser's IndexedDB: its entries by name.

    def kept(self):
        """Every entry the site keeps, as {name: value}."""
        return self.driver.execute_async_script(KEPT_JS + """
            kept('readonly', (entries, done) => {
              const names = entries.getAllKeys(), values = entries.getAll();
              values.onsuccess = () => {
                const out = {};
                names.result.forEach((name, i) => { out[name] = values.result[i]; });
                done(out);
              };
            });""")

    def keep(self, entries, clear=False):
        """Puts entries ({name: value}) where the page keeps its game; with
        clear, in place of everything kept."""
        keep(self.driver, entries, clear)

    # The page.

    def open(self, query=""):
        self.driver.get(self.site.url + query)
        self.settle("the game's first buttons")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def settle(self, what="the tick after a press"):
        """Waits until the game has shown its buttons (not only the opening
        the page comes with) and no tick is due."""
        wait_for(lambda: self.js(
            "const g = document.getElementById('game');"
            "return performance.getEntriesByName('buttons').length > 0 &&"
            " g.getAttribute('aria-busy') !== 'true' &&"
            " document.querySelectorAll('#actions button, #fixed button:not([hidden])')"
            ".length > 0;"), what)

    def click_to_reload(self, label, what):
        """Clicks a button that reloads the page, and waits for the new
        page's game: the page before it would settle at once."""
        self.js("window.reloading = true;")
        self.button(label).click()
        wait_for(lambda: not self.js("return window.reloading === true;"), what)
        self.settle(what)

    def story(self):
        return self.js("return document.getElementById('story').textContent;")

    def actions(self):
        return self.js("return Array.from(document.querySelectorAll('#actions button'),"
                       " b => b.textContent);")

    def fixed(self):
        """The fixed buttons shown, by their letters."""
        return self.js("return Array.from(document.querySelectorAll('#fixed button:not([hidden])'),"
                       " b => b.dataset.key).join('');")

    def button(self, label):
        for b in self.driver.find_elements(By.CSS_SELECTOR, "#game button:not([hidden])"):
            if b.text == label:
                return b
        self.fail(f"no button {label!r}; the page shows {self.actions()} and {self.fixed()}")

    def click(self, label):
        self.button(label).click()
        self.settle()

    def focused(self):
        return self.js("const a = document.activeElement; return a ? a.textContent : null;")

    def console_errors(self):
        return [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def screenshot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, name + ".png")
        self.driver.save_screenshot(path)
        return path

    def assertStoryEqual(self, expected, actual):
        if expected != actual:
            diff = "".join(difflib.unified_diff(
                expected.splitlines(True), actual.splitlines(True), "expected", "page", n=2))
            self.fail("the stories differ:\n" + diff[:6000])


# The terminal game, for the seeded games.

CHOICES = re.compile(r"(?m)^Choices:\n(?:[1-8icsrhv]:? [^\n]*\n)+")
# The terminal's own line after a game over: the game's place in its record.
PLACE = re.compile(r"(?m)^Your best: [^\n]*; this game: [^\n]*\.\n")


class OwnSiteTest(PageTest):
    """Page tests on a copy of the site of their own (site_folder), which
    change_site() may change before it is served."""

    @classmethod
    def change_site(cls, folder):
        pass

    @classmethod
    def serve(cls):
        cls.folder = tempfile.mkdtemp(prefix="mordavel-site-")
        cls.site_folder = os.path.join(cls.folder, "site")
        shutil.copytree(SITE, cls.site_folder)
        cls.change_site(cls.site_folder)
        return Site(cls.site_folder)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder, ignore_errors=True)

def terminal_story(seed, keys):
    """What mordavel-text --seed seed tells for the typed keys, without its
    own lines: the choices it lists, the line break it puts before a list
    that follows the prompt, and a game over's place in its score record."""
    if not TEXT_GAME or not os.access(TEXT_GAME, os.X_OK):
        raise RuntimeError(f"no terminal game at {TEXT_GAME!r}: set MORDAVEL_TEXT")
    home, env = fresh_home()
    try:
        run = subprocess.run([TEXT_GAME, "--seed", str(seed)], input="".join(k + "\n" for k in keys),
                             capture_output=True, text=True, env=env, cwd=home, timeout=60)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if run.returncode != 0:
        raise AssertionError(f"mordavel-text exited {run.returncode}: {run.stderr}")
    out = PLACE.sub("", run.stdout)
    story, at = "", 0
    for listing in CHOICES.finditer(out):
        told = out[at:listing.start()]
        if told.endswith(PROMPT + "\n"):
            told = told[:-1]
        story += told
        at = listing.end()
    return story + out[at:]
