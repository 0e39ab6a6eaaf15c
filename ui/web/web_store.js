// The kept game in localStorage, as the desktop keeps it in files: the
// snapshot (keep/kept_game.h, in base64) replaced whole at every keep,
// and the story beside it in pieces of which only the last is rewritten.
// A game that cannot be read goes to game.broken-TIME, one replaced by a
// new game to backup; nothing kept is ever simply deleted. What the player
// is told of it goes to say, the page's notice.
function webStore(say) {
  'use strict';
  const kGame = 'mordavel/game/';
  const kScores = 'mordavel/scores';
  const kPiece = 65536;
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
}
