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

export class KeptEntries {
  #values = new Map();  // the game and the score record, as kept
  // The names of the rest: copies kept aside, and the pieces of the story
  // not read.
  #others = new Set();
  #database = null;
  #queued = [];         // changes not yet handed to the storage
  #refused = '';        // why the storage refused the last of them

  #tracked(key) {
    return key.startsWith(kGame) || key === kScores;
  }

  has(key) {
    return this.#values.has(key) || this.#others.has(key);
  }

  keysIn(folder) {
    return [...this.#values.keys(), ...this.#others].filter((key) => key.startsWith(folder));
  }

  get(key) {
    return this.#values.has(key) ? this.#values.get(key) : null;
  }

  // Held as read: the value is the storage's.
  isHeld(key) {
    return this.#values.has(key);
  }

  held(key, value) {
    this.#values.set(key, value);
    this.#others.delete(key);
  }

  // Named by the storage, not read.
  named(key) {
    if (!this.#values.has(key)) this.#others.add(key);
  }

  // Changed by another page: not written here.
  heard(key, value) {
    this.#values.set(key, value);
  }

  // The storage the changes go to, or null: nothing is written.
  useDatabase(database) {
    this.#database = database;
  }

  database() {
    return this.#database;
  }

  // Why the storage refused a change, or '': noted here, or by the last
  // transaction handed to it.
  refuse(error) {
    this.#refused = whyRefused(error);
  }

  refused() {
    return this.#refused;
  }

  // Every change of one turn goes to the storage in one transaction.
  #flush() {
    const changes = this.#queued;
    this.#queued = [];
    if (!this.#database || !changes.length) return;
    try {
      const transaction = this.#database.transaction(kEntries, 'readwrite', {durability: 'strict'});
      const entries = transaction.objectStore(kEntries);
      for (const change of changes) change(entries);
      transaction.oncomplete = () => { this.#refused = ''; };
      transaction.onabort = () => { this.#refused = whyRefused(transaction.error); };
      if (transaction.commit) transaction.commit();
    } catch (error) {
      this.#refused = whyRefused(error);
    }
  }

  #change(what) {
    if (!this.#queued.length) queueMicrotask(() => this.#flush());
    this.#queued.push(what);
  }

  put(key, value) {
    if (this.#tracked(key)) this.#values.set(key, value);
    else this.#others.add(key);
    this.#change((entries) => entries.put(value, key));
  }

  drop(key) {
    this.#values.delete(key);
    this.#others.delete(key);
    this.#change((entries) => entries.delete(key));
  }

  // Everything under folder from goes under to.
  move(from, to) {
    for (const key of this.keysIn(from)) {
      const target = to + key.slice(from.length);
      if (this.#values.has(key)) {
        this.put(target, this.#values.get(key));
      } else {
        this.#others.add(target);
        this.#change((entries) => {
          const read = entries.get(key);
          read.onsuccess = () => entries.put(read.result, target);
        });
      }
      this.drop(key);
    }
  }
}
