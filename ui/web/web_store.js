// The browser's side of the game's store: what the game keeps, in this
// browser's localStorage, laid out as the desktop lays out its files. The
// snapshot (in base64) is replaced whole; the story lies in pieces of which
// only the last is rewritten; a game moved aside goes to game.broken-TIME,
// one a new game replaced to backup. Only the browser's own calls are made
// here: what is kept when, and what the player is told, is the game's.
// Items are numbered as the game numbers them: 0 the snapshot, 1 the
// story, 2 the score record, 3 the settings (none on the web).
function webStore() {
  'use strict';
  const kGame = 'mordavel/game/';
  const kScores = 'mordavel/scores';
  const kPiece = 65536;
  const storage = () => window.localStorage;
  const pieceKey = (folder, n) => folder + 'story/' + n;
  const taken = [];
  // The kept story: its pieces, the last of them and its length in bytes.
  let story = null;
  const store = {
    lastError: '',
    // 0 this page keeps the game, 1 another page does (set by the page
    // before the game starts), 2 this browser keeps nothing.
    access: 0,
  };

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
  const bytesOf = (text) => new TextEncoder().encode(text);
  const textOf = (bytes) => new TextDecoder().decode(bytes);

  function knownStory() {
    if (!story) {
      const pieces = readStory(kGame);
      story = {count: pieces.length, last: pieces[pieces.length - 1] || '',
        bytes: bytesOf(pieces.join('')).length};
    }
    return story;
  }

  function writeStory(text, first, bytes) {
    let n = first;
    for (;;) {
      const piece = text.slice(0, kPiece);
      storage().setItem(pieceKey(kGame, n), piece);
      if (text.length <= kPiece) break;
      text = text.slice(kPiece);
      n++;
    }
    story = {count: n + 1, last: text.slice(0, kPiece), bytes};
  }

  function replaceStory(text) {
    for (const key of keysIn(kGame + 'story/')) storage().removeItem(key);
    story = null;
    writeStory(text, 0, bytesOf(text).length);
  }

  // Runs a change of the storage; false, with lastError, when it refuses.
  function tried(change) {
    try {
      change();
      return true;
    } catch (error) {
      store.lastError = error.message || String(error);
      story = null;  // what is kept is no longer known
      return false;
    }
  }

  return Object.assign(store, {
    lockGame() {
      return store.access;
    },

    // Its length in bytes: -1 nothing kept, -2 not what the game keeps.
    length(item) {
      try {
        if (item === 0) {
          const state = storage().getItem(kGame + 'state');
          if (state === null) return -1;
          taken[0] = Uint8Array.from(atob(state), (c) => c.charCodeAt(0));
        } else if (item === 1) {
          const pieces = readStory(kGame);
          if (!pieces.length) return -1;
          taken[1] = bytesOf(pieces.join(''));
        } else if (item === 2) {
          const record = storage().getItem(kScores);
          if (record === null) return -1;
          taken[2] = bytesOf(record);
        } else {
          return -1;
        }
        return taken[item].length;
      } catch (error) {
        return error instanceof DOMException && error.name === 'InvalidCharacterError' ? -2 : -1;
      }
    },

    take(item) {
      const bytes = taken[item];
      taken[item] = null;
      return bytes;
    },

    write(item, bytes) {
      return tried(() => {
        if (item === 0) {
          let binary = '';
          for (const byte of bytes) binary += String.fromCharCode(byte);
          storage().setItem(kGame + 'state', btoa(binary));
        } else if (item === 1) {
          replaceStory(textOf(bytes));
        } else if (item === 2) {
          storage().setItem(kScores, textOf(bytes));
        }
      });
    },

    // What lies after at (a tail no snapshot counts) goes first.
    append(item, at, bytes) {
      return tried(() => {
        if (item !== 1) throw new Error('only the story is added to');
        const kept = knownStory();
        if (kept.bytes !== at) replaceStory(textOf(bytesOf(readStory(kGame).join('')).slice(0, at)));
        writeStory(story.last + textOf(bytes), Math.max(story.count - 1, 0), at + bytes.length);
      });
    },

    remove(item) {
      return tried(() => {
        if (item === 0) storage().removeItem(kGame + 'state');
        if (item === 2) storage().removeItem(kScores);
      });
    },

    // The name it now has, or '' when the storage refused.
    moveAside(item) {
      let name = '';
      const moved = tried(() => {
        if (item === 2) {
          name = 'scores.broken-' + stamp();
          storage().setItem('mordavel/' + name, storage().getItem(kScores));
          storage().removeItem(kScores);
        } else {
          name = 'game.broken-' + stamp();
          move(kGame, 'mordavel/' + name + '/');
          story = null;
        }
      });
      return moved ? name : '';
    },

    // The kept game becomes the backup; the older one goes only once the
    // newer one has taken its place. A finished game's story is no game.
    setAside() {
      const backup = 'mordavel/backup/', older = 'mordavel/backup.old/';
      const clear = (folder) => keysIn(folder).forEach((key) => storage().removeItem(key));
      return tried(() => {
        if (keysIn(older).length) keysIn(backup).length ? clear(older) : move(older, backup);
        if (storage().getItem(kGame + 'state') === null) return;
        move(backup, older);
        try {
          move(kGame, backup);
        } catch (error) {
          move(older, backup);
          throw error;
        }
        clear(older);
        story = null;
      });
    },
  });
}
