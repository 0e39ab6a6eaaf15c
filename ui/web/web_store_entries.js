// What the store holds of the browser's storage, and the changes it hands
// to it. The game reads and writes at once, so its own entries are held in
// memory, and every change made in one turn of the page goes to the
// storage as one transaction: a keep's story and its snapshot land
// together or not at all. While the storage refuses them (it is full),
// every change is still handed to it but fails, with the storage's reason,
// so that the game writes its game whole again, and says so, until one
// lands.
import {kGame} from './web_story_pieces.js';
import {kEntries, whyRefused} from './web_store_db.js';

export const kScores = 'mordavel/scores';

export function keptEntries() {
  const values = new Map();  // the game and the score record, as kept
  // The names of the rest: copies kept aside, and the pieces of the story
  // not read.
  const others = new Set();
  let database = null;
  let queued = [];           // changes not yet handed to the storage
  let refused = '';          // why the storage refused the last of them

  const tracked = (key) => key.startsWith(kGame) || key === kScores;
  const has = (key) => values.has(key) || others.has(key);
  const keysIn = (folder) => [...values.keys(), ...others].filter((key) => key.startsWith(folder));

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

  return {
    has,
    keysIn,
    put,
    drop,
    valueOf: (key) => values.has(key) ? values.get(key) : null,
    // What the storage holds, as read (values) or only named.
    held: (key, value) => {
      values.set(key, value);
      others.delete(key);
    },
    named: (key) => {
      if (!values.has(key)) others.add(key);
    },
    // Changed by another page: not written here.
    heard: (key, value) => values.set(key, value),
    isHeld: (key) => values.has(key),
    // The storage the changes go to, or null: nothing is written.
    useDatabase: (opened) => { database = opened; },
    database: () => database,
    // Why the storage refused a change, or '': noted here, or by the last
    // transaction handed to it.
    refuse: (error) => { refused = whyRefused(error); },
    refused: () => refused,

    // Everything under folder from goes under to.
    move(from, to) {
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
    },
  };
}
