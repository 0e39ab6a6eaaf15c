// The start of the game, begun at the top of the page before the rest of it
// is read: the lock that says whether this page keeps the game, and the
// browser's storage opened, both at once and while the page, its script and
// the game's code arrive. Each takes its time (the storage most on a first
// visit), so neither waits for the other; the kept game is read once both
// are there (web_store.js says why), and the page
// (web_page.js) starts the game once both are done and its code is ready.
// Written into the head of index.html after web_store.js (web_inline.cmake).
var webStart = (() => {
  'use strict';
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
  return {store, opened};
})();
