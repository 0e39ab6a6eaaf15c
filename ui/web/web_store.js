// The browser's side of the game's store: what the game keeps, in this
// browser's IndexedDB, laid out as the desktop lays out its files. The
// snapshot (in base64) is replaced whole; the story lies in pieces of which
// only the last is rewritten; a game moved aside goes to game.broken-TIME
// (the newest few are kept), one a new game replaced to backup. Only the
// browser's own calls are made here: what is kept when, and what the
// player is told, is the game's.
//
// The game reads and writes at once, so the store holds the game's own
// entries in memory, read when the page opens (open()), and hands every
// change made in one turn of the page to the storage as one transaction:
// a keep's story and its snapshot land together or not at all. While the
// storage refuses them (it is full), every change is still handed to it
// but fails, with the storage's reason, so that the game writes its game
// whole again, and says so, until one lands.
//
// Of a lifetime's story only the end is held: the last pieces, and those
// the game reads at its start (bring()), found by the pieces' sizes in
// bytes, kept beside them (kSizes). The rest is read only to be moved or
// saved (storyText()).
//
// Items are numbered as the game numbers them: 0 the snapshot, 1 the
// story, 2 the score record, 3 the settings (none on the web).
function webStore() {
  'use strict';
  const kDatabase = 'mordavel';
  const kEntries = 'kept';
  const kGame = 'mordavel/game/';
  const kScores = 'mordavel/scores';
  const kPiece = 65536;
  // The byte sizes of the story's pieces but the last, comma-separated.
  const kSizes = kGame + 'sizes';
  // Read at the start: the story's last pieces, 1 MB or more.
  const kHeldPieces = 16;
  const kBrokenKept = 3;
  const pieceKey = (folder, n) => folder + 'story/' + n;

  const values = new Map();  // the game and the score record, as kept
  // The names of the rest: copies kept aside, and the pieces of the story
  // not read.
  const others = new Set();
  let database = null;
  let queued = [];           // changes not yet handed to the storage
  let refused = '';          // why the storage refused the last of them
  const taken = [];
  // The kept story: its pieces, the last of them, its length in bytes and
  // that of each piece.
  let story = null;
  let sizesOwed = false;     // kSizes is to be written with the story
  const store = {
    lastError: '',
    // 0 this page keeps the game, 1 another page does (set by the page
    // before the game starts), 2 this browser keeps nothing.
    access: 0,
  };
  // Another page of the site that adds to the score record says so.
  const news = 'BroadcastChannel' in self ? new BroadcastChannel('mordavel') : null;
  if (news) news.onmessage = (event) => values.set(kScores, event.data.scores);

  const tracked = (key) => key.startsWith(kGame) || key === kScores;
  const valueOf = (key) => values.has(key) ? values.get(key) : null;
  const has = (key) => values.has(key) || others.has(key);
  const keysIn = (folder) => [...values.keys(), ...others].filter((key) => key.startsWith(folder));

  function whyRefused(error) {
    return (error && (error.message || error.name)) || 'this browser refused';
  }

  // Every change of one turn goes to the storage in one transaction.
  function flush() {
    const changes = queued;
    queued = [];
    if (!database || !changes.length) return;
    try {
      const transaction = database.transaction(kEntries, 'readwrite', {durability: 'strict'});
      const entries = transaction.objectStore(kEntries);
      for (const change of changes) change(entries);
      transaction.oncomplete = () => { refused = ''; };
      transaction.onabort = () => { refused = whyRefused(transaction.error); };
      if (transaction.commit) transaction.commit();
    } catch (error) {
      refused = whyRefused(error);
    }
  }
  function change(what) {
    if (!queued.length) queueMicrotask(flush);
    queued.push(what);
  }
  function put(key, value) {
    if (tracked(key)) values.set(key, value);
    else others.add(key);
    change((entries) => entries.put(value, key));
  }
  function drop(key) {
    values.delete(key);
    others.delete(key);
    change((entries) => entries.delete(key));
  }

  function move(from, to) {
    for (const key of keysIn(from)) {
      const target = to + key.slice(from.length);
      if (values.has(key)) {
        put(target, values.get(key));
      } else {
        others.add(target);
        change((entries) => {
          const read = entries.get(key);
          read.onsuccess = () => entries.put(read.result, target);
        });
      }
      drop(key);
    }
  }

  // How many pieces the story has: they are numbered from 0 on.
  function piecesOf(folder) {
    let count = 0;
    while (has(pieceKey(folder, count))) count++;
    return count;
  }

  const stamp = () => new Date().toISOString().replace(/[:.]/g, '-');
  const encoder = new TextEncoder();
  const bytesOf = (text) => encoder.encode(text);
  const textOf = (bytes) => new TextDecoder().decode(bytes);
  // A piece's length in bytes, found without keeping its bytes.
  const scratch = new Uint8Array(3 * kPiece);
  const sizeOf = (piece) => encoder.encodeInto(piece, scratch).written;

  // The sizes of the pieces but the last, as kSizes keeps them, or null.
  function sizesIn(kept) {
    if (typeof kept !== 'string') return null;
    const sizes = kept ? kept.split(',').map(Number) : [];
    return sizes.every((size) => Number.isSafeInteger(size) && size >= kPiece) ? sizes : null;
  }

  // Null when a piece is not what the game keeps.
  function knownStory() {
    if (!story) {
      const count = piecesOf(kGame);
      const pieces = Array.from({length: count}, (_, n) => valueOf(pieceKey(kGame, n)));
      const last = count ? pieces[count - 1] : '';
      // Without their sizes kept, the pieces were all read (open()).
      let kept = sizesIn(valueOf(kSizes));
      if (kept && kept.length !== Math.max(count - 1, 0)) kept = null;
      if (pieces.some((piece) => piece !== null && typeof piece !== 'string') ||
          typeof last !== 'string' || (!kept && pieces.includes(null))) {
        return null;
      }
      if (!kept && count) sizesOwed = true;
      const sizes = [...(kept || pieces.slice(0, -1).map(sizeOf)), ...(count ? [sizeOf(last)] : [])];
      story = {count, last, bytes: sizes.reduce((sum, size) => sum + size, 0), sizes};
    }
    return story;
  }

  function writeStory(text, first, bytes) {
    const sizes = story ? story.sizes.slice(0, first) : [];
    let n = first;
    for (;;) {
      const piece = text.slice(0, kPiece);
      put(pieceKey(kGame, n), piece);
      sizes.push(sizeOf(piece));
      if (text.length <= kPiece) break;
      text = text.slice(kPiece);
      n++;
    }
    story = {count: n + 1, last: text.slice(0, kPiece), bytes, sizes};
    // Only the last piece changed: the others' sizes stand.
    if (n !== first || sizesOwed) keepSizes();
  }

  // Keeps the sizes of the story's pieces but the last.
  function keepSizes() {
    put(kSizes, story.sizes.slice(0, -1).join(','));
    sizesOwed = false;
  }

  // Drops what lies after byte at of the story: the piece it falls in is
  // cut there.
  function cutStory(at) {
    const {sizes, count} = knownStory();
    let n = 0;
    let start = 0;
    while (n < count - 1 && start + sizes[n] < at) start += sizes[n++];
    const piece = count ? valueOf(pieceKey(kGame, n)) : '';
    if (typeof piece !== 'string' || at - start > (count ? sizes[n] : 0)) {
      throw new Error('the story kept is not there to be written after');
    }
    for (let m = n + 1; m < count; m++) drop(pieceKey(kGame, m));
    const last = textOf(bytesOf(piece).subarray(0, at - start));
    story = {count: n + 1, last, bytes: at, sizes: [...sizes.slice(0, n), at - start]};
    if (n < count - 1) sizesOwed = true;
  }

  // The numbers of the pieces that bytes from at to the story's end lie in.
  function piecesFrom(at) {
    const {sizes} = knownStory();
    const out = [];
    for (let n = 0, start = 0; n < sizes.length; start += sizes[n++])
      if (start + sizes[n] > at) out.push(n);
    return out;
  }

  // length bytes of the story from at, from the pieces they lie in; null
  // when it is shorter. Those pieces are held (bring()).
  function storyPart(at, length) {
    const {sizes} = knownStory();
    const out = new Uint8Array(length);
    let filled = 0;
    for (let n = 0, start = 0; n < sizes.length && filled < length; start += sizes[n++]) {
      if (start + sizes[n] <= at) continue;
      const piece = valueOf(pieceKey(kGame, n));
      if (typeof piece !== 'string') throw new Error('a part of the story was not read');
      const from = Math.max(at - start, 0);
      const part = bytesOf(piece).subarray(from, from + length - filled);
      out.set(part, filled);
      filled += part.length;
    }
    return filled === length ? out : null;
  }

  function replaceStory(text) {
    for (const key of keysIn(kGame + 'story/')) drop(key);
    story = null;
    sizesOwed = true;
    writeStory(text, 0, bytesOf(text).length);
  }

  // Runs a change of the storage; false, with lastError, when it refuses
  // it, or refused what it was handed last.
  function tried(change) {
    try {
      change();
    } catch (error) {
      refused = whyRefused(error);
    }
    if (!refused) return true;
    store.lastError = refused;
    story = null;  // what is kept is no longer known
    sizesOwed = true;
    return false;
  }

  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const finished = (t) => new Promise((resolve, reject) => {
    t.oncomplete = resolve;
    t.onabort = () => reject(t.error);
  });

  // A game kept by the page before this one, in localStorage, moves over
  // whole, and then leaves localStorage; true once it has. Only while
  // nothing is kept here: localStorage is read all at once, and the page
  // waits for it.
  async function moveOver(keys) {
    if (keys.some((key) => key.startsWith('mordavel/'))) return false;
    let old;
    try {
      old = Object.keys(localStorage).filter((key) => key.startsWith('mordavel/'));
    } catch (error) {
      return false;
    }
    if (!old.length) return false;
    const transaction = database.transaction(kEntries, 'readwrite');
    for (const key of old) transaction.objectStore(kEntries).put(localStorage.getItem(key), key);
    await finished(transaction);
    for (const key of old) localStorage.removeItem(key);
    return true;
  }

  // What the game reads, asked for at once in one transaction: the
  // snapshot, the story's sizes, the score record and the names of all that
  // is kept but the story's pieces (a lifetime's story has thousands); then
  // the last pieces, and the names of as many as the sizes count, once it
  // is sure there are that many and no more. Without such sizes, the names
  // of all the pieces and all of them. The rest are read when the game asks
  // for them (bring()), moved or saved.
  function readAll() {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(kEntries);
      const entries = transaction.objectStore(kEntries);
      const got = new Map();
      const names = [];
      const get = (key, then) => {
        entries.get(key).onsuccess = (event) => {
          if (event.target.result !== undefined) got.set(key, event.target.result);
          if (then) then();
        };
      };
      // The pieces' names run from 'mordavel/game/story/' up to, not
      // including, 'mordavel/game/story0' ('0' follows '/').
      const pieces = IDBKeyRange.bound(pieceKey(kGame, ''), kGame + 'story0', false, true);
      for (const range of [IDBKeyRange.upperBound(pieces.lower, true), IDBKeyRange.lowerBound(pieces.upper)])
        entries.getAllKeys(range).onsuccess = (event) => names.push(...event.target.result);
      const allPieces = () => {
        entries.getAllKeys(pieces).onsuccess = (event) => {
          for (const key of event.target.result) {
            names.push(key);
            get(key);
          }
        };
      };
      [kGame + 'state', kScores].forEach((key) => get(key));
      get(kSizes, () => {
        const sizes = sizesIn(got.get(kSizes));
        if (!sizes) return allPieces();
        const count = sizes.length + 1;
        for (let n = Math.max(count - kHeldPieces, 0); n < count; n++) get(pieceKey(kGame, n));
        const after = pieceKey(kGame, count);
        get(after, () => {
          if (got.has(after) || !got.has(pieceKey(kGame, count - 1))) {
            got.delete(after);
            return allPieces();
          }
          for (let n = 0; n < count; n++) names.push(pieceKey(kGame, n));
        });
      });
      transaction.oncomplete = () => resolve({names, got});
      transaction.onabort = () => reject(transaction.error);
    });
  }

  async function open(settled) {
    const opening = indexedDB.open(kDatabase, 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(kEntries);
    database = await request(opening);
    // Another page that needs the storage changed (a newer build) asks for it.
    database.onversionchange = () => database.close();
    // Opened at once, read once the lock is settled: the page before this
    // one in the tab keeps its last changes as it goes, and holds the lock
    // until then.
    await settled;
    let read = await readAll();
    if (await moveOver(read.names)) read = await readAll();
    for (const [key, value] of read.got) values.set(key, value);
    for (const key of read.names) if (!values.has(key)) others.add(key);
  }

  // Reads the pieces numbered in wanted that are not held, in one
  // transaction: a promise of them by number, or of null when the storage
  // refuses (lastError says why).
  function readPieces(wanted) {
    const read = new Map();
    const missing = wanted.filter((n) => !values.has(pieceKey(kGame, n)));
    if (!missing.length) return Promise.resolve(read);
    return new Promise((resolve) => {
      const transaction = database.transaction(kEntries);
      const entries = transaction.objectStore(kEntries);
      for (const n of missing) {
        entries.get(pieceKey(kGame, n)).onsuccess = (event) => {
          if (event.target.result !== undefined) read.set(n, event.target.result);
        };
      }
      transaction.oncomplete = () => resolve(read);
      transaction.onabort = () => {
        store.lastError = whyRefused(transaction.error);
        resolve(null);
      };
    });
  }
  const kToldNotLasting = 'mordavel/told-not-lasting';

  return Object.assign(store, {
    // Asks the browser to keep what is kept for as long as the player keeps
    // the site, not only while it has room to spare; calls refused, once
    // in this browser, when it will not.
    askToLast(refused) {
      if (!database || store.access !== 0) return;
      if (!navigator.storage || !navigator.storage.persist) return;
      navigator.storage.persist().then((granted) => {
        if (granted || others.has(kToldNotLasting)) return;
        put(kToldNotLasting, '1');
        refused();
      }, () => {});
    },

    // Reads what is kept, before the game starts, once settled (a promise)
    // is; a storage that cannot be opened keeps nothing, and says why.
    open: (settled) => open(settled).catch((error) => {
      database = null;
      store.access = 2;
      store.lastError = whyRefused(error);
    }),

    lockGame() {
      return store.access;
    },

    // Reads in the story from byte at on (at < 0: none), which the game
    // reads at its start; once it has, the game can start. A storage that
    // cannot read it keeps nothing: the game is not moved aside for it.
    bring(at) {
      if (!database || store.access !== 0 || !knownStory()) return Promise.resolve();
      // A story kept without its sizes (read whole) has them kept now.
      if (sizesOwed) keepSizes();
      if (at < 0) return Promise.resolve();
      return readPieces(piecesFrom(at)).then((read) => {
        if (!read) {
          database = null;
          store.access = 2;
          return;
        }
        for (const [n, piece] of read) {
          values.set(pieceKey(kGame, n), piece);
          others.delete(pieceKey(kGame, n));
        }
      });
    },

    // The story's first bytes, as strings, for the player to save: a
    // promise of them, or of null when they cannot all be read.
    storyText(bytes) {
      const kept = database && knownStory();
      if (!kept || kept.bytes < bytes) return Promise.resolve(null);
      const upTo = [];
      for (let n = 0, start = 0; start < bytes; start += kept.sizes[n++]) upTo.push(n);
      return readPieces(upTo).then((read) => {
        if (!read) return null;
        const out = [];
        let left = bytes;
        for (const n of upTo) {
          const piece = read.has(n) ? read.get(n) : valueOf(pieceKey(kGame, n));
          if (typeof piece !== 'string') return null;
          const size = kept.sizes[n];
          out.push(size <= left ? piece : textOf(bytesOf(piece).subarray(0, left)));
          left -= Math.min(size, left);
        }
        return out;
      });
    },

    // Its length in bytes: -1 nothing kept, -2 not what the game keeps.
    length(item) {
      try {
        if (item === 0) {
          const state = valueOf(kGame + 'state');
          if (state === null) return -1;
          if (typeof state !== 'string') return -2;
          taken[0] = Uint8Array.from(atob(state), (c) => c.charCodeAt(0));
        } else if (item === 1) {
          const kept = knownStory();
          return this.storyRange(0, kept ? kept.bytes : 0);
        } else if (item === 2) {
          const record = valueOf(kScores);
          if (record === null) return -1;
          if (typeof record !== 'string') return -2;
          taken[2] = bytesOf(record);
        } else {
          return -1;
        }
        return taken[item].length;
      } catch (error) {
        return error instanceof DOMException && error.name === 'InvalidCharacterError' ? -2 : -1;
      }
    },

    // The same for a part of the story (-3: it is shorter).
    storyRange(at, length) {
      try {
        if (!has(pieceKey(kGame, 0))) return -1;
        if (!knownStory()) return -2;
        const part = storyPart(at, length);
        if (!part) return -3;
        taken[1] = part;
        return length;
      } catch (error) {
        return -1;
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
          put(kGame + 'state', btoa(binary));
        } else if (item === 1) {
          replaceStory(textOf(bytes));
        } else if (item === 2) {
          put(kScores, textOf(bytes));
          if (news) news.postMessage({scores: values.get(kScores)});
        }
      });
    },

    // What lies after at (a tail no snapshot counts) goes first.
    append(item, at, bytes) {
      return tried(() => {
        if (item !== 1) throw new Error('only the story is added to');
        if (knownStory().bytes !== at) cutStory(at);
        writeStory(story.last + textOf(bytes), Math.max(story.count - 1, 0), at + bytes.length);
      });
    },

    // The name it now has, or '' when the storage refused. Only the newest
    // few broken games are kept: they are for looking into, not a history.
    moveAside(item) {
      let name = '';
      const moved = tried(() => {
        if (item === 2) {
          name = 'scores.broken-' + stamp();
          put('mordavel/' + name, valueOf(kScores));
          drop(kScores);
        } else {
          name = 'game.broken-' + stamp();
          move(kGame, 'mordavel/' + name + '/');
          story = null;
          const broken = [...new Set(keysIn('mordavel/game.broken-')
              .map((key) => key.split('/')[1]))].sort();
          for (const old of broken.slice(0, Math.max(broken.length - kBrokenKept, 0)))
            for (const key of keysIn('mordavel/' + old + '/')) drop(key);
        }
      });
      return moved ? name : '';
    },

    // The kept game becomes the backup; the older one goes only once the
    // newer one has taken its place (all in one transaction). A story
    // without its state is set aside too.
    setAside() {
      const backup = 'mordavel/backup/', older = 'mordavel/backup.old/';
      const clear = (folder) => keysIn(folder).forEach(drop);
      return tried(() => {
        if (keysIn(older).length) keysIn(backup).length ? clear(older) : move(older, backup);
        if (valueOf(kGame + 'state') === null && !has(pieceKey(kGame, 0))) return;
        clear(backup);
        move(kGame, backup);
        story = null;
      });
    },
  });
}
