// Mordavel's page: the game's side of the seam in the browser. The game
// (mordavel.js and its .wasm) calls Module.page once for each event, and
// Module.page is put together here, whole; the page sends the game the
// presses and the ticks. Run from the page's head, so that the start
// (web_start.js) begins before the rest of the page is read: the page's
// parts are made once its body is there, and the game starts after that.
import {webView, why} from './web_view.js';
import {webKeys} from './web_keys.js';
import {webMap} from './web_map.js';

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
  function press(button) {
    if (!view.ready()) return;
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

  document.addEventListener('click', view.guarded((event) => {
    const button = event.target.closest('button[data-id]');
    if (button) press(button);
  }));
  webKeys(view, store, press);
  return {view, map};
}

// started: what began at once (web_start.js): the store, the lock and the
// kept game read (opened), and the game's code compiled.
export function webPage(started) {
  const {store, opened, compiled} = started;
  let view = null, map = null;
  const made = bodyRead().then(() => ({view, map} = pageParts(store)));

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
    showStart: () => view.showStart(),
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
        view.sayAlso('A new version of Mordavel is ready: ' +
                     'it starts the next time this page is opened.');
      }
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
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
        Module._web_start();
        setTimeout(keepTheSite, 0);
      })
      .catch((error) => made.then(() => view.say(`The game could not start in this browser: ${why(error)}.`))),
    onAbort: failed,
  };
}
