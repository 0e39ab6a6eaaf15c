"""The web page's budget, measured side by side in one run of headless
Chromium (see bench/web-budget.sh):

  size       everything but the pictures (the castle, the icons) and the
             PDF, raw and gzipped
  start      navigation to the first buttons that can be pressed, against a
             plain static page with the same picture, text and buttons (a
             first visit, whose opening the page comes with, and one that
             goes on with the kept game); on a first visit also the game
             up, and the layout shift by then
  idle       CPU of the game in a background tab, against the plain page
  kept       a game kept with KEPT_MB (100) of story against one kept with
             10 KB, both made by the terminal game as a player makes one:
             the start that goes on with it, and a press (Show Stats) from
             the click to the next paint
  press      a press with STORY_MB (4) of story told in one visit against
             one with 10 KB, from the click to the next paint

Medians of ROUNDS alternating rounds; IDLE_SECONDS (10) sets the idle watch.
MORDAVEL_TEXT names the terminal game (without it the kept games are not
measured). BEFORE=DIR, another build of the site (the one before a change),
has its start measured in the same rounds.
"""
import gzip
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_harness import SITE, TEXT_GAME, Browser, Site, keep, kept_by_terminal, wait_for  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "10"))
BEFORE = os.environ.get("BEFORE", "")
STORY_MB = float(os.environ.get("STORY_MB", "4"))
KEPT_MB = float(os.environ.get("KEPT_MB", "100"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "10"))

# The plain page: the same picture, the same opening text, the same buttons,
# no script.
PLAIN = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Mordavel, v1.0</title><link rel="icon" href="favicon.png">
{style}</head>
<body><main id="game"><div id="story">{story}</div>
<div id="side"><div id="picture"><img id="picture-img" alt="" src="data/media/img/castle_entrance.jpg"></div>
<div id="actions"><button data-row="0">Go East</button><button data-row="1">Examine Sword</button>
<button data-row="2">Take Sword</button></div>
<div id="fixed"><button data-key="c">Consume</button><button data-key="s">Show Stats</button>
<button data-key="i">Show Inventory</button><button data-key="v">Visit mordavel.example.org</button>
<button data-key="h">Get Instructions</button></div></div></main>
<script>performance.mark('buttons');</script></body></html>
"""

# From navigation to the first button that can be pressed: the game's own
# ('buttons'), or a first visit's opening, which the page comes with and
# whose presses it holds until the game is up ('opening').
BUTTONS_AT = """
const mark = performance.getEntriesByName('buttons')[0];
return mark ? mark.startTime : null;
"""
OPENING_AT = """
const mark = performance.getEntriesByName('opening')[0] || performance.getEntriesByName('buttons')[0];
return mark ? mark.startTime : null;
"""
# The page's layout shifts so far, summed, once the game is up.
SHIFTS = """
const done = arguments[0];
new PerformanceObserver((list, observer) => {
  observer.disconnect();
  done(list.getEntries().reduce((sum, entry) => sum + entry.value, 0));
}).observe({type: 'layout-shift', buffered: true});
setTimeout(() => done(0), 500);
"""

# One press of the button, from the click to the next paint.
PRESS = """
const [selector, done] = arguments;
const button = document.querySelector(selector);
const start = performance.now();
button.click();
requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => done(performance.now() - start);
  channel.port2.postMessage(0);
});
"""

# The story grown the way presses grow it (a block each), without laying it
# out after each: only the measured presses pay for layout.
GROW = """
const [bytes, told] = arguments;
const story = document.getElementById('story');
story.style.display = 'none';
let length = story.textContent.length;
const shown = Array.from(document.querySelectorAll('#fixed button'))
    .reduce((m, b) => b.hidden ? m : m | (1 << Number(b.dataset.id)), 0);
while (length < bytes) {
  Module.page.update(told, null, shown, true);
  length += told.length;
}
story.style.display = '';
return story.textContent.length;
"""


# Show Stats: it tells the same every time and changes nothing kept but the
# story. At a game over it is not shown, and Restart comes first.
STATS = '#fixed button[data-key="s"]'
RESTART = '#fixed button[data-key="r"]'
SETTLED = """
return document.getElementById('game').getAttribute('aria-busy') !== 'true' &&
    !document.querySelector(arguments[0]).hidden;
"""
PIECE = 65536  # the page keeps its story in pieces of this many characters


def kept_game(bytes_):
    """The state (base64) and the story of a game the terminal game kept
    once its story was that long, played as a player plays: random presses,
    digits, r and c."""
    pick = random.Random(1)
    batch = min(200_000, bytes_ // 200 + 10)
    return kept_by_terminal(lambda length: None if length >= bytes_ else "".join(
        pick.choice("123456789rc") + "\n" for _ in range(batch)))


def put_kept(driver, host, game):
    """Keeps the game where the page at host keeps its own, in its pieces,
    from a page of the same origin that is not the game."""
    state, story = game
    driver.get(host.url + "plain.html")
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
        "origin": host.url.rstrip("/"), "storageTypes": "all"})
    driver.execute_cdp_cmd("Browser.setPermission", {
        "permission": {"name": "persistent-storage"}, "setting": "granted",
        "origin": host.url.rstrip("/")})
    batch = 128 * PIECE  # 8 MB a script
    for first in range(0, len(story), batch):
        keep(driver, {f"mordavel/game/story/{at // PIECE}": story[at:at + PIECE]
                      for at in range(first, min(len(story), first + batch), PIECE)})
    # The pieces' sizes in bytes, all but the last's, as the page keeps them.
    sizes = ",".join(str(len(story[at:at + PIECE].encode()))
                     for at in range(0, len(story) - PIECE, PIECE))
    keep(driver, {"mordavel/game/state": state, "mordavel/game/sizes": sizes})


def page_style():
    with open(os.path.join(SITE, "index.html"), encoding="utf-8") as f:
        page = f.read()
    return page[page.index("<style>"):page.index("</style>") + len("</style>")]


def kb(n):
    return f"{n / 1024:.1f} KB"


def sizes():
    raw = packed = 0
    for name in sorted(os.listdir(SITE)):
        path = os.path.join(SITE, name)
        if not os.path.isfile(path) or name.endswith((".pdf", ".png")):
            continue
        with open(path, "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    return raw, packed


def ratio(a, b):
    return a / b if b else float("inf")


def main():
    raw, packed = sizes()
    print(f"size   {kb(raw)} (budget 250 KB), gzipped {kb(packed)} (budget 100 KB)"
          " without the pictures and the PDF")

    folder = tempfile.mkdtemp(prefix="mordavel-bench-")
    try:
        site = os.path.join(folder, "site")
        shutil.copytree(SITE, site)
        opening = None
        server = Site(site)
        earlier = None
        if BEFORE:
            shutil.copytree(BEFORE, os.path.join(folder, "before"))
            earlier = Site(os.path.join(folder, "before"))
        browser = Browser(800, 600)
        driver = browser.driver
        try:
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            driver.get(server.url + "?seed=1")
            wait_for(lambda: driver.execute_script(BUTTONS_AT), "the game's buttons")
            opening = driver.execute_script("return document.getElementById('story').innerHTML;")
            with open(os.path.join(site, "plain.html"), "w", encoding="utf-8") as f:
                f.write(PLAIN.format(story=opening, style=page_style()))

            # A first visit (nothing kept), a visit that goes on with the kept
            # game, and the plain page, in turn.
            origin = {"origin": server.url.rstrip("/"), "storageTypes": "all"}
            game, resumed, plain, game_before, resumed_before = [], [], [], [], []
            shifts, up = [], []
            visits = [(server, game, resumed)] + ([(earlier, game_before, resumed_before)]
                                                  if earlier else [])
            for _ in range(ROUNDS):
                for host, first, again in visits:
                    for into in (first, again):
                        driver.get("about:blank")
                        if into is first:
                            driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
                                "origin": host.url.rstrip("/"), "storageTypes": "all"})
                        driver.get(host.url + "?seed=1")
                        at = OPENING_AT if into is first else BUTTONS_AT
                        into.append(wait_for(lambda: driver.execute_script(at), host.url))
                        if host is server and into is first:
                            up.append(wait_for(lambda: driver.execute_script(BUTTONS_AT), "the game"))
                            shifts.append(driver.execute_async_script(SHIFTS))
                driver.get("about:blank")
                driver.get(server.url + "plain.html")
                plain.append(wait_for(lambda: driver.execute_script(BUTTONS_AT), "the plain page"))
            g, r, p = statistics.median(game), statistics.median(resumed), statistics.median(plain)
            print(f"start  game {g:.1f} ms, plain page {p:.1f} ms: {ratio(g, p):.2f}x (budget 1.5x); "
                  f"going on with a kept game {r:.1f} ms: {ratio(r, p):.2f}x (budget 2x); "
                  f"layout shift at most {max(shifts):.4f}")
            print(f"       the game up on a first visit {statistics.median(up):.1f} ms: "
                  f"{ratio(statistics.median(up), p):.2f}x")
            if earlier:
                g, r = statistics.median(game_before), statistics.median(resumed_before)
                print(f"       before: game {g:.1f} ms: {ratio(g, p):.2f}x; "
                      f"going on with a kept game {r:.1f} ms: {ratio(r, p):.2f}x")

            # Before the long stories, whose clearing up would be counted.
            idle = {}
            for url in (server.url + "?seed=1", server.url + "plain.html"):
                driver.execute_cdp_cmd("Storage.clearDataForOrigin", origin)
                driver.get(url)
                wait_for(lambda: driver.execute_script(BUTTONS_AT), url)
                driver.execute_cdp_cmd("Performance.enable", {})
                # Another tab comes to the front; the driver stays with the game's.
                front = driver.execute_cdp_cmd("Target.createTarget", {"url": "about:blank"})
                hidden = wait_for(lambda: driver.execute_script(
                    "return document.visibilityState === 'hidden' && 'background';"),
                    "the page in the background")
                before = metrics(driver)
                time.sleep(IDLE_SECONDS)
                after = metrics(driver)
                idle[url] = (after["TaskDuration"] - before["TaskDuration"]) / IDLE_SECONDS
                driver.execute_cdp_cmd("Target.closeTarget", front)
            g, p = idle.values()
            print(f"idle   game {100 * g:.3f}% of a core, plain page {100 * p:.3f}% over "
                  f"{IDLE_SECONDS:g} s in a {hidden} tab")

            if TEXT_GAME:
                measure_kept(driver, site)

            short, long = [], []
            told = ("\n\nYou decide to examine the Sword.\n\nIt is a short sword. Damage rating "
                    "is 1D+2.\n\nWHAT DO YOU WANT TO DO? ")
            for _ in range(ROUNDS):
                for bytes_, into in ((10 * 1024, short), (int(STORY_MB * 1024 * 1024), long)):
                    driver.get("about:blank")
                    driver.execute_cdp_cmd("Storage.clearDataForOrigin", origin)
                    driver.get(server.url + "?seed=1")
                    wait_for(lambda: driver.execute_script(BUTTONS_AT), "the game's buttons")
                    driver.execute_script(GROW, bytes_, told)
                    into.append(presses(driver, '#actions button:nth-child(2)'))
            s, l_ = statistics.median(short), statistics.median(long)
            print(f"press  {STORY_MB:g} MB of story told in one visit {l_:.2f} ms, 10 KB {s:.2f} ms: "
                  f"{ratio(l_, s):.2f}x (budget 1.2x)")
        finally:
            browser.quit()
            server.close()
            if earlier:
                earlier.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def presses(driver, selector):
    """The median of five presses of the button, after one that warms up."""
    driver.execute_async_script(PRESS, selector)
    return statistics.median(driver.execute_async_script(PRESS, selector) for _ in range(5))


def measure_kept(driver, site):
    """A game kept with KEPT_MB of story against one kept with 10 KB, each
    in an origin of its own (a server on another port): the start that goes
    on with it and a press."""
    hosts = []
    try:
        for bytes_ in (10 * 1024, int(KEPT_MB * 1024 * 1024)):
            game = kept_game(bytes_)
            hosts.append((Site(site), len(game[1]), [], []))
            put_kept(driver, hosts[-1][0], game)
            del game
        for _ in range(ROUNDS):
            for host, _, starts, pressed in hosts:
                driver.get("about:blank")
                driver.get(host.url)
                starts.append(wait_for(lambda: driver.execute_script(BUTTONS_AT), host.url))
                if driver.execute_script(f"return document.querySelector('{STATS}').hidden;"):
                    wait_for(lambda: driver.execute_script(SETTLED, RESTART), "Restart")
                    driver.find_element("css selector", RESTART).click()
                wait_for(lambda: driver.execute_script(SETTLED, STATS), "Show Stats")
                pressed.append(presses(driver, STATS))
        (_, small, s_start, s_press), (_, large, l_start, l_press) = hosts
        s, l_ = statistics.median(s_start), statistics.median(l_start)
        print(f"kept   going on with {large / 2**20:.1f} MB kept {l_:.1f} ms, "
              f"{small / 1024:.1f} KB kept {s:.1f} ms: {ratio(l_, s):.2f}x")
        s, l_ = statistics.median(s_press), statistics.median(l_press)
        print(f"       a press with {large / 2**20:.1f} MB kept {l_:.2f} ms, "
              f"{small / 1024:.1f} KB kept {s:.2f} ms: {ratio(l_, s):.2f}x (budget 1.2x)")
    finally:
        for host, *_ in hosts:
            host.close()


def metrics(driver):
    got = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in got}


if __name__ == "__main__":
    main()
