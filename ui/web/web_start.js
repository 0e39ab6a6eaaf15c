// The start of the game, begun at the top of the page before the rest of it
// is read: the game's code fetched and compiled as it streams in, the lock
// that says whether this page keeps the game, and the browser's storage
// opened, all three at once and while the rest of the page arrives. Each
// takes its time (the storage most on a first visit), so none waits for
// another; the kept game is read once the lock is settled (web_store.js
// says why), and the page (web_page.js) starts the game once both are done
// and the code is ready. Written into the head of index.html after
// web_store.js (web_inline.cmake, which also names the .wasm by its bytes).
var webStart = (() => {
  'use strict';
  // Compiled while it streams; a host that does not send the .wasm as
  // application/wasm gets it compiled once it is all there.
  const wasm = 'mordavel.wasm';
  const whole = () => fetch(wasm, {credentials: 'same-origin'})
      .then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
  const compiled = typeof WebAssembly !== 'object' ? null :
    WebAssembly.compileStreaming ?
      WebAssembly.compileStreaming(fetch(wasm, {credentials: 'same-origin'})).catch(whole) :
      whole();
  // Whoever waits for it says what went wrong.
  if (compiled) compiled.catch(() => {});

  const store = webStore();
  // One page keeps the game: the first to hold the lock, for as long as it
  // is open. Another plays a game it does not keep, and says so.
  const locked = !navigator.locks ? Promise.resolve(true) :
    new Promise((resolve) => {
      navigator.locks.request('mordavel-game', {ifAvailable: true}, (lock) => {
        resolve(lock !== null);
        return lock && new Promise(() => {});
      }).catch(() => resolve(true));
    });
  // A page that does not keep the game still reads the score record, and
  // adds to it.
  const opened = Promise.all([locked, store.open(locked)]).then(([keeping]) => {
    if (!keeping && store.access === 0) store.access = 1;
  });
  return {store, opened, compiled};
})();
