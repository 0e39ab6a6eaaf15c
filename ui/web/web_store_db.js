// The browser's own calls for the store: the IndexedDB database the game is
// kept in, opened, read at the start and read again for pieces of the
// story not held.
import {kGame, kSizes, pieceKey, sizesIn} from './web_story_pieces.js';

const kDatabase = 'mordavel';
export const kEntries = 'kept';
// Read at the start: the story's last pieces, 1 MB or more.
const kHeldPieces = 16;

export function whyRefused(error) {
  return (error && (error.message || error.name)) || 'this browser refused';
}

const request = (r) => new Promise((resolve, reject) => {
  r.onsuccess = () => resolve(r.result);
  r.onerror = () => reject(r.error);
});
const finished = (t) => new Promise((resolve, reject) => {
  t.oncomplete = resolve;
  t.onabort = () => reject(t.error);
});

export async function openDatabase() {
  const opening = indexedDB.open(kDatabase, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore(kEntries);
  const database = await request(opening);
  // Another page that needs the storage changed (a newer build) asks for it.
  database.onversionchange = () => database.close();
  return database;
}

// A game kept by the page before this one, in localStorage, moves over
// whole, and then leaves localStorage; true once it has. Only while
// nothing is kept here: localStorage is read all at once, and the page
// waits for it.
export async function moveOver(database, keys) {
  if (keys.some((key) => key.startsWith('mordavel/'))) return false;
  let old;
  try {
    old = Object.keys(localStorage).filter((key) => key.startsWith('mordavel/'));
  } catch {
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
// for them (readPieces()), moved or saved. A promise of {names, got}.
export function readAll(database) {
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
    [kGame + 'state', 'mordavel/scores'].forEach((key) => get(key));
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

// Reads the entries named, in one transaction: a promise of those kept, by
// name. A storage that refuses rejects, with its reason.
export function readEntries(database, keys) {
  return new Promise((resolve, reject) => {
    const read = new Map();
    const transaction = database.transaction(kEntries);
    const entries = transaction.objectStore(kEntries);
    for (const key of keys) {
      entries.get(key).onsuccess = (event) => {
        if (event.target.result !== undefined) read.set(key, event.target.result);
      };
    }
    transaction.oncomplete = () => resolve(read);
    transaction.onabort = () => reject(transaction.error);
  });
}
