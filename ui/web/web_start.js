// The start of the game, begun at the top of the page before the rest of it
// is read: the game's code fetched and compiled as it streams in (the head
// preloads it), the lock that says whether this page keeps the game, and
// the browser's storage opened, all three at once. Each takes its time
// (the storage most on a first visit), so none waits for another; the kept
// game is read once the lock is settled (web_store.js says why), and the
// page (web_page.js) starts the game once both are done and the code is
// ready.
import {WebStore} from './web_store.js';

// Compiled while it streams; a host that does not send the .wasm as
// application/wasm gets it compiled once it is all there. The site names
// the .wasm by its bytes (web_inline.cmake).
function compile(wasm) {
  const whole = () => fetch(wasm, {credentials: 'same-origin'})
      .then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
  if (typeof WebAssembly !== 'object') return Promise.reject(new Error('no WebAssembly'));
  const compiled = WebAssembly.compileStreaming ?
    WebAssembly.compileStreaming(fetch(wasm, {credentials: 'same-origin'})).catch(whole) :
    whole();
  // Whoever waits for it says what went wrong.
  compiled.catch(() => {});
  return compiled;
}

// One page keeps the game: the first to hold the lock, for as long as it
// is open. Another plays a game it does not keep, and says so.
function lock() {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    navigator.locks.request('mordavel-game', {ifAvailable: true}, (held) => {
      resolve(held !== null);
      return held && new Promise(() => {});
    }).catch(() => resolve(true));
  });
}

// Resolved once no page holds the lock any more, for a page that did not
// get it: the page that kept the game has closed. Looked at, not asked for:
// a page that takes the lock keeps the game, and the one that kept it may
// only be reloading.
function freedLater(locked) {
  const kEvery = 2000;
  return locked.then((keeping) => new Promise((resolve) => {
    if (keeping || !navigator.locks || !navigator.locks.query) return;
    let freeBefore = false;
    const look = () => navigator.locks.query().then(({held}) => {
      const free = !held.some((lock) => lock.name === 'mordavel-game');
      if (free && freeBefore) resolve();
      else setTimeout(look, kEvery);
      freeBefore = free;
    }, () => {});
    setTimeout(look, kEvery);
  }));
}

export function startGame() {
  const compiled = compile('mordavel.wasm');
  const store = new WebStore();
  const locked = lock();
  const freed = freedLater(locked);
  // A page that does not keep the game still reads the score record, and
  // adds to it.
  const opened = Promise.all([locked, store.open(locked)]).then(([keeping]) => {
    if (!keeping && store.access === 0) store.access = 1;
  });
  return {store, opened, compiled, freed};
}
