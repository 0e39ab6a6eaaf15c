// The browser's side of the game's store: what the game keeps, in this
// browser's IndexedDB, laid out as the desktop lays out its files. The
// snapshot (in base64) is replaced whole; the story lies in pieces of which
// only the last is rewritten (web_story_pieces.js); a game moved aside goes
// to game.broken-TIME (the newest few are kept), one a new game replaced to
// backup. Only the browser's own calls are made here: what is kept when,
// and what the player is told, is the game's.
//
// Of a lifetime's story only the end is held (web_store_entries.js): the
// last pieces, and those the game reads at its start (bring()), found by
// the pieces' sizes in bytes. The rest is read only to be moved or saved
// (storyText()).
//
// Items are numbered as the game numbers them: 0 the snapshot, 1 the
// story, 2 the score record, 3 the settings (none on the web).
import {kGame, pieceKey, KeptStory, piecesFrom, piecesUpTo, bytesOf, textOf} from './web_story_pieces.js';
import {KeptEntries, kScores} from './web_store_entries.js';
import {openDatabase, readAll, moveOver, readEntries, whyRefused} from './web_store_db.js';

const kBrokenKept = 3;
const kToldNotLasting = 'mordavel/told-not-lasting';
const stamp = () => new Date().toISOString().replace(/[:.]/g, '-');

export class WebStore {
  #entries = new KeptEntries();
  #story = new KeptStory(this.#entries);
  #taken = [];
  #news = null;
  lastError = '';
  // 0 this page keeps the game, 1 another page does (set by the page
  // before the game starts), 2 this browser keeps nothing.
  access = 0;

  constructor() {
    // Another page of the site that adds to the score record says so.
    if ('BroadcastChannel' in self) {
      this.#news = new BroadcastChannel('mordavel');
      this.#news.onmessage = (event) => this.#entries.heard(kScores, event.data.scores);
    }
  }

  // The storage is not to be used any more: nothing is kept.
  #keepNothing() {
    this.#entries.useDatabase(null);
    this.access = 2;
  }

  // Runs a change of the storage; false, with lastError, when it refuses
  // it, or refused what it was handed last.
  #tried(change) {
    try {
      change();
    } catch (error) {
      this.#entries.refuse(error);
    }
    if (!this.#entries.refused()) return true;
    this.lastError = this.#entries.refused();
    this.#story.forget();
    return false;
  }

  // Opened at once, read once the lock is settled: the page before this
  // one in the tab keeps its last changes as it goes, and holds the lock
  // until then.
  async #open(settled) {
    const database = await openDatabase();
    this.#entries.useDatabase(database);
    await settled;
    let read = await readAll(database);
    if (await moveOver(database, read.names)) read = await readAll(database);
    for (const [key, value] of read.got) this.#entries.held(key, value);
    for (const key of read.names) this.#entries.named(key);
  }

  // Reads the pieces numbered in wanted that are not held: a promise of
  // them by number, or of null when the storage refuses (lastError says
  // why).
  #readPieces(wanted) {
    const missing = wanted.filter((n) => !this.#entries.isHeld(pieceKey(kGame, n)));
    if (!missing.length) return Promise.resolve(new Map());
    return readEntries(this.#entries.database(), missing.map((n) => pieceKey(kGame, n))).then(
        (read) => new Map(missing.filter((n) => read.has(pieceKey(kGame, n)))
            .map((n) => [n, read.get(pieceKey(kGame, n))])),
        (error) => {
          this.lastError = whyRefused(error);
          return null;
        });
  }

  // The story's first bytes, from the pieces read, as strings.
  #firstBytes(kept, upTo, read, bytes) {
    const out = [];
    let left = bytes;
    for (const n of upTo) {
      const piece = read.has(n) ? read.get(n) : this.#entries.get(pieceKey(kGame, n));
      if (typeof piece !== 'string') return null;
      const size = kept.sizes[n];
      out.push(size <= left ? piece : textOf(bytesOf(piece).subarray(0, left)));
      left -= Math.min(size, left);
    }
    return out;
  }

  // A kept item's bytes, taken by the game next (take()); its length.
  #hold(item, bytes) {
    this.#taken[item] = bytes;
    return bytes.length;
  }

  #moveGameAside() {
    const entries = this.#entries;
    const name = 'game.broken-' + stamp();
    entries.move(kGame, 'mordavel/' + name + '/');
    this.#story.reread();
    const broken = [...new Set(entries.keysIn('mordavel/game.broken-')
        .map((key) => key.split('/')[1]))].sort();
    for (const old of broken.slice(0, Math.max(broken.length - kBrokenKept, 0)))
      for (const key of entries.keysIn('mordavel/' + old + '/')) entries.drop(key);
    return name;
  }

  // Asks the browser to keep what is kept for as long as the player keeps
  // the site, not only while it has room to spare; calls refused, once in
  // this browser, when it will not.
  askToLast(refused) {
    if (!this.#entries.database() || this.access !== 0) return;
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then((granted) => {
      if (granted || this.#entries.has(kToldNotLasting)) return;
      this.#entries.put(kToldNotLasting, '1');
      refused();
    }, () => {});
  }

  // Reads what is kept, before the game starts, once settled (a promise)
  // is; a storage that cannot be opened keeps nothing, and says why.
  open(settled) {
    return this.#open(settled).catch((error) => {
      this.#keepNothing();
      this.lastError = whyRefused(error);
    });
  }

  lockGame() {
    return this.access;
  }

  // Reads in the story from byte at on (at < 0: none), which the game
  // reads at its start; once it has, the game can start. A storage that
  // cannot read it keeps nothing: the game is not moved aside for it.
  bring(at) {
    if (!this.#entries.database() || this.access !== 0 || !this.#story.known()) return Promise.resolve();
    this.#story.keepSizesOwed();
    if (at < 0) return Promise.resolve();
    return this.#readPieces(piecesFrom(this.#story.known().sizes, at)).then((read) => {
      if (!read) {
        this.#keepNothing();
        return;
      }
      for (const [n, piece] of read) this.#entries.held(pieceKey(kGame, n), piece);
    });
  }

  // The story's first bytes, as strings, for the player to save: a promise
  // of them, or of null when they cannot all be read.
  storyText(bytes) {
    const kept = this.#entries.database() && this.#story.known();
    if (!kept || kept.bytes < bytes) return Promise.resolve(null);
    const upTo = piecesUpTo(kept.sizes, bytes);
    return this.#readPieces(upTo).then((read) => read && this.#firstBytes(kept, upTo, read, bytes));
  }

  // Its length in bytes: -1 nothing kept, -2 not what the game keeps.
  length(item) {
    try {
      if (item === 1) {
        const kept = this.#story.known();
        return this.storyRange(0, kept ? kept.bytes : 0);
      }
      const kept = item === 0 ? this.#entries.get(kGame + 'state') :
                   item === 2 ? this.#entries.get(kScores) : null;
      if (kept === null) return -1;
      if (typeof kept !== 'string') return -2;
      return this.#hold(item, item === 0 ? Uint8Array.from(atob(kept), (c) => c.charCodeAt(0)) : bytesOf(kept));
    } catch (error) {
      return error instanceof DOMException && error.name === 'InvalidCharacterError' ? -2 : -1;
    }
  }

  // The same for a part of the story (-3: it is shorter).
  storyRange(at, length) {
    try {
      if (!this.#entries.has(pieceKey(kGame, 0))) return -1;
      if (!this.#story.known()) return -2;
      const part = this.#story.part(at, length);
      return part ? this.#hold(1, part) : -3;
    } catch {
      return -1;
    }
  }

  take(item) {
    const bytes = this.#taken[item];
    this.#taken[item] = null;
    return bytes;
  }

  write(item, bytes) {
    return this.#tried(() => {
      if (item === 0) {
        let binary = '';
        for (const byte of bytes) binary += String.fromCharCode(byte);
        this.#entries.put(kGame + 'state', btoa(binary));
      } else if (item === 1) {
        this.#story.replace(textOf(bytes));
      } else if (item === 2) {
        this.#entries.put(kScores, textOf(bytes));
        if (this.#news) this.#news.postMessage({scores: this.#entries.get(kScores)});
      }
    });
  }

  append(item, at, bytes) {
    return this.#tried(() => {
      if (item !== 1) throw new Error('only the story is added to');
      this.#story.append(at, bytes);
    });
  }

  // The name it now has, or '' when the storage refused. Only the newest
  // few broken games are kept: they are for looking into, not a history.
  moveAside(item) {
    let name = '';
    const moved = this.#tried(() => {
      if (item === 2) {
        name = 'scores.broken-' + stamp();
        this.#entries.put('mordavel/' + name, this.#entries.get(kScores));
        this.#entries.drop(kScores);
      } else {
        name = this.#moveGameAside();
      }
    });
    return moved ? name : '';
  }

  // The kept game becomes the backup; the older one goes only once the
  // newer one has taken its place (all in one transaction). A story
  // without its state is set aside too.
  setAside() {
    const entries = this.#entries;
    const backup = 'mordavel/backup/', older = 'mordavel/backup.old/';
    const clear = (folder) => entries.keysIn(folder).forEach((key) => entries.drop(key));
    return this.#tried(() => {
      if (entries.keysIn(older).length) {
        if (entries.keysIn(backup).length) clear(older);
        else entries.move(older, backup);
      }
      if (entries.get(kGame + 'state') === null && !entries.has(pieceKey(kGame, 0))) return;
      clear(backup);
      entries.move(kGame, backup);
      this.#story.reread();
    });
  }
}
