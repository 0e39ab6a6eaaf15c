// Mordavel's page: the game's side of the seam in the browser. The game
// (mordavel.js and its .wasm) calls Module.page once for each event; the
// page sends it the presses and the ticks. Written into index.html after
// web_view.js, web_keys.js and web_store.js (web_inline.cmake).
var Module = (() => {
  'use strict';
  const view = webView();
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
    tickDue = setTimeout(tick, 10);
  }

  document.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-id]');
    if (button) press(button);
  });
  webKeys(view, press);

  view.page.store = webStore(view.say);
  return {
    page: view.page,
    onAbort: () => view.say('The game could not start in this browser.'),
  };
})();
