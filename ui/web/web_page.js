// Mordavel's page: the game's side of the seam in the browser. The game
// (mordavel.js and its .wasm) calls Module.page once for each event; the
// page sends it the presses and the ticks.
'use strict';

var Module = (() => {
  const byId = (id) => document.getElementById(id);
  const game = byId('game');
  const story = byId('story');
  const actions = byId('actions');
  const said = byId('said');
  const notice = byId('notice');
  const pictureImg = byId('picture-img');
  const fixed = Array.from(byId('fixed').querySelectorAll('button'));
  const wide = window.matchMedia('(min-width: 800px) and (min-height: 600px)');

  const told = [];  // the whole story, as the game told it
  let openLine = story.lastElementChild;  // the last line, while it has no end
  let openText = '';
  let turn = '';  // what the last press and the tick after it told
  let ready = false;
  let tickDue = 0;
  let picturePath = '';
  let pictureAsked = 0;

  // A notice outside the story, with a button when it offers something.
  function say(text, buttonLabel, onPress) {
    notice.textContent = text;
    if (buttonLabel) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = buttonLabel;
      button.addEventListener('click', onPress);
      notice.append(' ', button);
    }
  }

  // The game needs its 100 Hz timer for one thing: what a press causes (a
  // death, the way out, a taken thing leaving the room) is acted on at the
  // next event. Idle ticks change nothing, so one tick follows each press,
  // and a press that comes before it is due gets it first: late or bunched
  // timers tell the same story, and an idle page runs no timer at all.
  function tick() {
    tickDue = 0;
    Module._web_tick();
    game.removeAttribute('aria-busy');
  }

  // The button's id is read after the tick it was owed: that tick may have
  // rebuilt the buttons, and a button it took away can no longer be pressed.
  function press(button) {
    if (!ready) return;
    if (tickDue) {
      clearTimeout(tickDue);
      tick();
    }
    if (!button.isConnected || button.hidden) return;
    const id = Number(button.dataset.id);
    say('');
    // Busy until the tick: the turn is read out once it is whole.
    game.setAttribute('aria-busy', 'true');
    Module._web_press(id);
    tickDue = setTimeout(tick, 10);
  }

  // Finished lines go into blocks of their own, and the blocks into parts
  // of at most kBlocksAPart; only the unfinished last line is ever
  // rewritten. A press lays out and paints what it adds and the part it
  // adds to, however long the story has grown; parts out of view are
  // skipped (content-visibility in the style).
  const kBlocksAPart = 64;
  let part = null;
  function append(text) {
    told.push(text);
    const all = openText + text;
    const cut = all.lastIndexOf('\n') + 1;
    if (cut > 0) {
      if (!part || part.childElementCount >= kBlocksAPart) {
        part = document.createElement('div');
        part.className = 'part';
        story.insertBefore(part, openLine);
      }
      const block = document.createElement('div');
      block.textContent = all.slice(0, cut);
      part.appendChild(block);
    }
    openText = all.slice(cut);
    openLine.textContent = openText;
  }

  // The end of the story stays in view after every event, and when the
  // story's box changes size (buttons come and go, the window turns)
  // while the end was in view.
  let endInView = true;
  function showEnd() {
    story.scrollTop = story.scrollHeight;
    endInView = true;
  }
  story.addEventListener('scroll', () => {
    endInView = story.scrollTop + story.clientHeight >= story.scrollHeight - 4;
  }, {passive: true});
  new ResizeObserver(() => {
    if (endInView) showEnd();
  }).observe(story);

  function overlap(a, b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }

  // In the window's layout the seventh and eighth action rows lie over
  // fixed buttons: those can be neither seen nor reached until they free.
  function uncover() {
    const rows = Array.from(actions.children, (b) => b.getBoundingClientRect());
    for (const button of fixed) {
      const box = button.getBoundingClientRect();
      button.inert = wide.matches && !button.hidden && rows.some((row) => overlap(row, box));
    }
  }

  function reachable() {
    return [...actions.children, ...fixed.filter((b) => !b.hidden && !b.inert)];
  }

  // As in the window: after a press the focus stays on a button that is
  // still there, otherwise it goes to the first action button (or the first
  // button of all when there is none); a tick leaves it on a fixed button.
  function settleFocus(pressed) {
    const ring = reachable();
    if (ring.length === 0) return;
    const at = document.activeElement;
    const onRing = ring.includes(at);
    if (pressed ? onRing : onRing && fixed.includes(at)) return;
    ring[0].focus();
  }

  function showActions(list) {
    const wanted = list.split('\n').filter(Boolean).map((line) => line.split('\t'))
        .sort((a, b) => a[1] - b[1]);
    const now = Array.from(actions.children);
    const same = now.length === wanted.length &&
        wanted.every(([, , label], i) => now[i].textContent === label);
    if (same) {
      wanted.forEach(([id], i) => { now[i].dataset.id = id; });
      return false;
    }
    actions.replaceChildren(...wanted.map(([id, row, label]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.id = id;
      button.style.setProperty('--row', row);
      button.textContent = label;
      return button;
    }));
    return true;
  }

  const page = {
    // The dice of the address's ?seed=N, as the terminal's --seed N; -1 for
    // the clock's.
    seed() {
      const value = new URLSearchParams(location.search).get('seed');
      if (value === null) return -1;
      if (/^[0-9]{1,10}$/.test(value) && Number(value) <= 4294967295) return Number(value);
      say('?seed= takes a whole number from 0 to 4294967295: this game\'s dice are not seeded.');
      return -1;
    },

    open(title, labels) {
      document.title = title;
      for (const line of labels.split('\n').filter(Boolean)) {
        const [id, label] = line.split('\t');
        const button = fixed.find((b) => b.dataset.id === id);
        if (button) button.textContent = label;
      }
    },

    update(text, actionList, shown, pressed) {
      if (text) {
        append(text);
        turn = pressed ? text : turn + text;
        said.textContent = turn;
      } else if (pressed) {
        turn = '';
      }
      for (const button of fixed) button.hidden = !(shown & (1 << Number(button.dataset.id)));
      const changed = actionList !== null && showActions(actionList);
      uncover();
      if (text) showEnd();
      if (pressed || changed) settleFocus(pressed);
      if (!ready) performance.mark('buttons');  // for bench/web_budget.py
      ready = true;
    },

    // The browser decodes the picture; one that does not load leaves the
    // panel as it was. A folder is never a picture: not even asked for.
    picture(path) {
      if (path === picturePath || path.endsWith('/')) return;
      const asked = ++pictureAsked;
      const image = new Image();
      image.onload = () => {
        if (asked !== pictureAsked) return;
        picturePath = path;
        pictureImg.src = image.src;
        pictureImg.hidden = false;
      };
      image.src = path;
    },

    openAddress(address) {
      follow(address);
    },

    // Shipped beside the page.
    openDocument(name) {
      follow(name);
    },
  };

  // The kept game in localStorage, as the desktop keeps it in files: the
  // snapshot (keep/kept_game.h, in base64) replaced whole at every keep,
  // and the story beside it in pieces of which only the last is rewritten.
  // A game that cannot be read goes to game.broken-TIME, one replaced by a
  // new game to backup; nothing kept is ever simply deleted.
  const kGame = 'mordavel/game/';
  const kScores = 'mordavel/scores';
  const kPiece = 65536;
  const store = (() => {
    let story = null;  // the kept story's pieces: how many, and the last
    let kept = [];     // what keptLength read, for keptBytes
    const storage = () => window.localStorage;
    const pieceKey = (folder, n) => folder + 'story/' + n;

    function readStory(folder) {
      const pieces = [];
      for (let piece; (piece = storage().getItem(pieceKey(folder, pieces.length))) !== null;)
        pieces.push(piece);
      return pieces;
    }

    function keysIn(folder) {
      const keys = [];
      for (let i = 0; i < storage().length; i++) {
        const key = storage().key(i);
        if (key.startsWith(folder)) keys.push(key);
      }
      return keys;
    }

    // Copies everything first, so a full storage leaves the original whole.
    function move(from, to) {
      const keys = keysIn(from);
      const copied = [];
      try {
        for (const key of keys) {
          const target = to + key.slice(from.length);
          storage().setItem(target, storage().getItem(key));
          copied.push(target);
        }
      } catch (error) {
        for (const key of copied) storage().removeItem(key);
        throw error;
      }
      for (const key of keys) storage().removeItem(key);
    }

    const stamp = () => new Date().toISOString().replace(/[:.]/g, '-');

    function writeStory(text, first) {
      let n = first;
      for (;;) {
        const piece = text.slice(0, kPiece);
        storage().setItem(pieceKey(kGame, n), piece);
        if (text.length <= kPiece) {
          story = {count: n + 1, last: piece};
          return;
        }
        text = text.slice(kPiece);
        n++;
      }
    }

    function newGame() {
      try {
        for (const key of keysIn('mordavel/backup/')) storage().removeItem(key);
        move(kGame, 'mordavel/backup/');
      } catch (error) {
        say('A new game could not be started: this browser\'s storage refused (' +
            error.message + ').');
        return;
      }
      location.reload();
    }

    return {
      // 0 the snapshot, 1 the story, 2 the score record: its length in
      // bytes; -1 nothing kept, -2 not what the game keeps.
      keptLength(which) {
        try {
          if (which === 0) {
            const state = storage().getItem(kGame + 'state');
            if (state === null) return -1;
            kept[0] = Uint8Array.from(atob(state), (c) => c.charCodeAt(0));
          } else if (which === 1) {
            kept[1] = new TextEncoder().encode(readStory(kGame).join(''));
          } else {
            const record = storage().getItem(kScores);
            if (record === null) return -1;
            kept[2] = new TextEncoder().encode(record);
          }
          return kept[which].length;
        } catch (error) {
          return error instanceof DOMException && error.name === 'InvalidCharacterError' ? -2 : -1;
        }
      },

      keptBytes(which) {
        const bytes = kept[which];
        kept[which] = null;
        return bytes;
      },

      resumed(keptAt, storyLength) {
        const pieces = readStory(kGame);
        const whole = pieces.join('');
        if (whole.length === storyLength) {
          story = {count: pieces.length, last: pieces[pieces.length - 1] || ''};
        } else {  // a tail no snapshot counted
          for (let n = 0; n < pieces.length; n++) storage().removeItem(pieceKey(kGame, n));
          writeStory(whole.slice(0, storyLength), 0);
        }
        // As the desktop writes it; cheaper than the browser's date formats.
        const at = new Date(keptAt * 1000);
        const two = (n) => String(n).padStart(2, '0');
        const when = keptAt > 0 ? ` from ${at.getFullYear()}-${two(at.getMonth() + 1)}-` +
            `${two(at.getDate())} ${two(at.getHours())}:${two(at.getMinutes())}` : '';
        say(`Your game${when} goes on.`, 'New game', newGame);
      },

      moveAside(why) {
        const name = 'game.broken-' + stamp();
        try {
          move(kGame, 'mordavel/' + name + '/');
        } catch (error) {
          say(`Your kept game could not be read (${why}), nor moved aside in this browser's ` +
              'storage: it stays as it was, and this game is not kept.');
          return false;
        }
        say(`Your kept game could not be read (${why}): it was moved aside as ${name} in this ` +
            'browser\'s storage, and a new game begins.');
        return true;
      },

      // A game just ended: the record with it, and its place there. A
      // record that could not be read is moved aside first.
      keepScores(record, place, brokenWhy) {
        let told = place;
        try {
          if (brokenWhy) {
            const name = 'scores.broken-' + stamp();
            storage().setItem('mordavel/' + name, storage().getItem(kScores));
            told = `Your score record could not be read (${brokenWhy}): it was moved aside as ` +
                `${name}, and a new one begins. ${place}`;
          }
          storage().setItem(kScores, record);
        } catch (error) {
          say(`${told} Mordavel cannot keep your scores (${error.message}).`);
          return false;
        }
        say(told);
        return true;
      },

      keep(state, told, fresh) {
        try {
          if (fresh) {
            for (const key of keysIn(kGame)) storage().removeItem(key);
            story = {count: 0, last: ''};
          }
          if (told || story.count === 0) writeStory(story.last + told, Math.max(story.count - 1, 0));
          if (state.length) {
            let binary = '';
            for (const byte of state) binary += String.fromCharCode(byte);
            storage().setItem(kGame + 'state', btoa(binary));
          } else {
            storage().removeItem(kGame + 'state');  // an ended game is not kept
          }
          return true;
        } catch (error) {
          say('This browser does not let the game be kept (' + error.message + '): play on, ' +
              'but the game is lost when the page closes.');
          return false;
        }
      },
    };
  })();
  page.store = store;

  function follow(href) {
    const link = document.createElement('a');
    link.href = href;
    link.target = '_blank';
    link.rel = 'noopener';
    link.click();
  }

  function moveFocus(step) {
    const column = Array.from(actions.children);
    if (column.length === 0) return;
    const at = column.indexOf(document.activeElement);
    const next = at < 0 ? (step > 0 ? 0 : column.length - 1)
                        : (at + step + column.length) % column.length;
    column[next].focus();
  }

  // Ctrl+S: the whole story as a text file, exactly as told.
  function saveStory() {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(told, {type: 'text/plain;charset=utf-8'}));
    link.download = 'mordavel-story.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function pressButton(button) {
    button.focus();
    button.click();
  }

  document.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-id]');
    if (button) press(button);
  });

  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.metaKey) return;
    const key = event.key;
    if (event.ctrlKey) {
      if (key === 's' || key === 'S') {
        event.preventDefault();
        saveStory();
      }
      return;
    }
    if (key >= '1' && key <= '8' && key.length === 1) {
      const button = actions.children[Number(key) - 1];
      if (button) pressButton(button);
      event.preventDefault();
    } else if ((key === 'ArrowDown' || key === 'ArrowUp') && document.activeElement !== story) {
      // In the story the arrows scroll it.
      moveFocus(key === 'ArrowDown' ? 1 : -1);
      event.preventDefault();
    } else if (key.length === 1) {
      // As in the terminal and the window, a letter presses its button even
      // where action buttons cover it.
      const button = fixed.find((b) => b.dataset.key === key.toLowerCase() && !b.hidden);
      if (button) {
        if (!button.inert) button.focus();
        press(button);
        event.preventDefault();
      }
    }
  });

  wide.addEventListener('change', uncover);

  return {
    page,
    onAbort: () => say('The game could not start in this browser.'),
  };
})();
