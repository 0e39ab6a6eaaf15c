// Mordavel's page: the game's side of the seam in the browser. The game
// (mordavel.js and its .wasm) calls Module.page once for each event, and
// Module.page is put together here, whole; the page sends the game the
// presses and the ticks. Run from the page's head, so that the start
// (web_start.js) begins before the rest of the page is read: the page's
// parts are made once its body is there, and the game starts after that.
import {webView, why} from './web_view.js';
import {webKeys} from './web_keys.js';
import {webMap} from './web_map.js';

// The press made before the game was up, if any (the first).
let held = null;

const bodyRead = () => new Promise((resolve) => {
  if (document.readyState !== 'loading') resolve();
  else document.addEventListener('DOMContentLoaded', resolve, {once: true});
});

// The page's body, as the game shows it and the player presses it.
function pageParts(store) {
  const view = webView();
  const map = webMap(view);
  let tickDue = 0;

  // The game needs its 100 Hz timer for one thing: what a press causes (a
  // death, the way out, a taken thing leaving the room) is acted on at the
  // next event. Idle ticks change nothing, so one tick follows each press,
  // and a press that comes before it is due gets it first: late or bunched
  // timers tell the same story, and an idle page runs no timer at all.
  function tick() {
    tickDue = 0;
    Module._web_tick();
    view.game.removeAttribute('aria-busy');
  }

  // Once the player plays, the browser is asked to keep the game for good;
  // a browser that will not is told of once.
  let askedToLast = false;
  function askToLast() {
    askedToLast = true;
    store.askToLast(() => view.sayAlso(
        'This browser keeps your game only while it has room to spare, and may clear it: ' +
        'install Mordavel as an app, or let this site keep its storage, to keep it for good.'));
  }

  // The button's id is read after the tick it was owed: that tick may have
  // rebuilt the buttons, and a button it took away can no longer be pressed.
  // A press on the page's first screen before the game is up is held, and
  // acted on once the game shows that screen as its own (webPage).
  function press(button) {
    if (!view.ready()) {
      held ??= button;
      return;
    }
    if (tickDue) {
      clearTimeout(tickDue);
      tick();
    }
    if (!button.isConnected || button.hidden) return;
    const id = Number(button.dataset.id);
    view.say('');
    // Busy until the tick: the turn is read out once it is whole.
    view.game.setAttribute('aria-busy', 'true');
    Module._web_press(id);
    tickDue = setTimeout(view.guarded(tick), 10);
    if (!askedToLast) askToLast();
  }

  webKeys(view, store, press);
  return {view, map, press};
}

// started: what began at once (web_start.js): the store, the lock and the
// kept game read (opened), and the game's code compiled.
export function webPage(started) {
  const {store, opened, compiled, freed} = started;
  let view = null, map = null, press = null;
  const made = bodyRead().then(() => ({view, map, press} = pageParts(store)));

  // The first screen's buttons are in the page from the start: a press
  // before the page's parts are made is held as one made after.
  let newGame = false;
  document.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-id]');
    if (!button) return;
    if (press) view.guarded(press)(button);
    else held ??= button;
  });
  // Once the game is up: acted on, if the game is the new one the page
  // showed; a kept game's screen is another.
  function pressHeld() {
    const button = held;
    held = null;
    if (button && newGame) press(button);
  }

  // What the game has to tell outside the story; a game that goes on offers
  // a new one, which starts as the page comes up again.
  const kNewGame = 'mordavel/new-game';
  function notice(text, offerNewGame) {
    view.say(text, offerNewGame ? 'New game' : null, view.guarded(() => {
      sessionStorage.setItem(kNewGame, '1');
      location.reload();
    }));
  }
  function newGameAsked() {
    const asked = sessionStorage.getItem(kNewGame) !== null;
    sessionStorage.removeItem(kNewGame);
    return asked;
  }

  // What the game calls (web_platform.cpp, web_store.cpp, web_map.cpp).
  const page = {
    seed: () => view.seed(),
    open: (title, labels) => view.open(title, labels),
    update(text, actionList, shown, pressed) {
      view.update(text, actionList, shown, pressed);
      map.updated();
    },
    picture: (path) => view.picture(path),
    keptStoryAt: (at) => view.keptStoryAt(at),
    showStart: () => {
      newGame = true;
      view.showStart();
    },
    openAddress: (address) => view.openAddress(address),
    openDocument: (name) => view.openDocument(name),
    notice,
    newGameAsked,
    map: (drawn) => map.draw(drawn),
    store,
  };

  // A page that goes away keeps what changed since the last keep.
  addEventListener('pagehide', () => Module._web_leave && Module._web_leave());

  // The site is kept for a visit without a network (sw.js), once the game
  // is up: its files are fetched while the player reads. A new build takes
  // over once it is all there, and this page, of the old one, says that
  // the next visit brings it.
  function keepTheSite() {
    if (!('serviceWorker' in navigator)) return;
    const before = navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (before) {
        view.standing('version', 'A new version of Mordavel is ready: ' +
                      'it starts the next time this page is opened.', true);
      }
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  // Whether this tab keeps the game, said for as long as it holds: a tab
  // that does not is told so in a line of its own, and again when the tab
  // that keeps it closes. A tab that played a game it did not keep and is
  // then reloaded plays the kept one, and is told so.
  const kNotKeptHere = 'mordavel/not-kept-here';
  // Read by web_main.js; not under mordavel/, which an older page's game
  // in localStorage is (web_store_db.js).
  const kKeepsAGame = 'mordavel-keeps-a-game';
  function tellKeeping() {
    if (store.access === 1) {
      sessionStorage.setItem(kNotKeptHere, '1');
      view.standing('keeper', 'Not kept: Mordavel keeps your game in another tab.');
      freed.then(() => view.standing('keeper', 'The tab that kept your game has closed: ' +
                                     'reload this page to go on with the game it kept; ' +
                                     'this one is not kept.'));
      return;
    }
    if (store.access === 0) {
      try {
        localStorage.setItem(kKeepsAGame, '1');
      } catch {
        // The next visit shows the opening until its game is up.
      }
    }
    if (sessionStorage.getItem(kNotKeptHere) === null) return;
    sessionStorage.removeItem(kNotKeptHere);
    if (store.access !== 0) return;
    view.sayAlso(newGame ? 'The game played here before was not kept: a new game begins.' :
      'The game played here before was not kept: this is the game this browser keeps.');
  }

  const failed = () => made.then(() => view.say('The game could not start in this browser.'));
  return {
    page,
    // The code compiled from the top of the page on (web_start.js).
    instantiateWasm: (imports, take) => {
      compiled.then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => take(instance, module))).catch(failed);
      return {};
    },
    // The game starts once the part of its kept story it reads is in.
    onRuntimeInitialized: () => Promise.all([opened, made])
      .then(() => store.bring(Module._web_story_read_from()))
      .then(() => {
        // Shown before the game's first screen, which takes the focus: the
        // same task, so nothing of the opening is painted in between.
        document.documentElement.classList.remove('kept');
        Module._web_start();
        tellKeeping();
        pressHeld();
        setTimeout(keepTheSite, 0);
      })
      .catch((error) => made.then(() => view.say(`The game could not start in this browser: ${why(error)}.`))),
    onAbort: failed,
  };
}
