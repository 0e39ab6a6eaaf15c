// The arithmetic of the kept story's pieces (ui/web/web_story_pieces.js),
// under node's own test runner, over entries held in a Map as the store
// holds them: the pieces' sizes in bytes, a cut at a byte, a part read
// from a byte on.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {kPiece, kSizes, KeptStory, pieceKey, piecesFrom, piecesUpTo, sizesIn, kGame}
  from '../../ui/web/web_story_pieces.js';

const piece = (n) => pieceKey(kGame, n);
const bytes = (text) => new TextEncoder().encode(text);
const text = (part) => new TextDecoder().decode(part);

// Entries as the store holds them; keys written are counted in puts.
function entriesOf(kept) {
  const values = new Map(Object.entries(kept));
  const puts = [];
  return {
    values,
    puts,
    has: (key) => values.has(key),
    get: (key) => values.has(key) ? values.get(key) : null,
    put: (key, value) => { values.set(key, value); puts.push(key); },
    drop: (key) => values.delete(key),
    keysIn: (folder) => [...values.keys()].filter((key) => key.startsWith(folder)),
  };
}

// A story written through the store's own path, in pieces.
function written(story) {
  const entries = entriesOf({});
  new KeptStory(entries).replace(story);
  return entries;
}

// 'é' is two bytes, '€' three: a piece of kPiece characters is longer in
// bytes.
const long = 'a'.repeat(kPiece - 1) + 'é' + '€'.repeat(kPiece) + 'end\n';

test('the sizes kept are whole numbers of at least a piece, or nothing is', () => {
  for (const [kept, sizes] of [
    ['', []], ['65536', [65536]], ['65536,70000', [65536, 70000]],
    ['65535', null], ['65536,', null], ['65536,x', null], ['1e99', null], [null, null], [7, null],
  ]) {
    assert.deepEqual(sizesIn(kept), sizes, `sizes ${kept}`);
  }
});

test('a story is kept in pieces of kPiece characters, with their sizes in bytes', () => {
  for (const [story, sizes] of [
    ['', [0]],
    ['short\n', [6]],
    ['a'.repeat(kPiece), [kPiece]],
    ['a'.repeat(kPiece + 1), [kPiece, 1]],
    [long, [kPiece + 1, 3 * kPiece, 4]],
  ]) {
    const entries = written(story);
    const known = new KeptStory(entries).known();
    assert.deepEqual(known.sizes, sizes, `a story of ${story.length}`);
    assert.equal(known.bytes, bytes(story).length);
    assert.equal(known.count, sizes.length);
    assert.equal(entries.get(kSizes), sizes.slice(0, -1).join(','));
    // Read again, from what was written.
    assert.deepEqual(new KeptStory(entriesOf(Object.fromEntries(entries.values))).known().sizes, sizes);
  }
});

test('pieces are found by the bytes they hold', () => {
  const sizes = [65536, 70000, 10];
  for (const [at, from, upTo] of [
    [0, [0, 1, 2], []], [1, [0, 1, 2], [0]], [65535, [0, 1, 2], [0]], [65536, [1, 2], [0]],
    [65537, [1, 2], [0, 1]], [135536, [2], [0, 1]], [135545, [2], [0, 1, 2]], [135546, [], [0, 1, 2]],
  ]) {
    assert.deepEqual(piecesFrom(sizes, at), from, `from ${at}`);
    assert.deepEqual(piecesUpTo(sizes, at), upTo, `up to ${at}`);
  }
});

test('a part of the story is read from the pieces it lies in, or is null past its end', () => {
  const all = bytes(long);
  for (const [at, length] of [
    [0, 10], [kPiece - 2, 5], [kPiece + 1, 3], [0, all.length], [all.length - 4, 4],
    [all.length, 0], [all.length - 3, 4], [all.length + 1, 1],
  ]) {
    const part = new KeptStory(written(long)).part(at, length);
    if (at + length > all.length) assert.equal(part, null, `${length} from ${at}`);
    else assert.deepEqual(part, all.subarray(at, at + length), `${length} from ${at}`);
  }
});

test('a part in a piece not read says so', () => {
  const entries = written(long);
  entries.values.set(piece(0), null);
  assert.throws(() => new KeptStory(entries).part(0, 10), /not read/);
});

test('a cut keeps the story up to its byte, and what is added goes on from there', () => {
  const all = bytes(long);
  for (const at of [0, 5, kPiece - 1, kPiece + 1, kPiece + 4, all.length - 1, all.length]) {
    const entries = written(long);
    const story = new KeptStory(entries);
    story.append(at, bytes('added'));
    const kept = story.known();
    const expected = [...all.subarray(0, at), ...bytes('added')];
    assert.equal(kept.bytes, expected.length, `cut at ${at}`);
    assert.deepEqual([...story.part(0, kept.bytes)], expected, `cut at ${at}`);
    // The pieces after the cut are gone, and the sizes kept tell the rest.
    assert.equal(entries.has(piece(kept.count)), false);
    const again = new KeptStory(entriesOf(Object.fromEntries(entries.values))).known();
    assert.deepEqual(again.sizes, kept.sizes, `cut at ${at}`);
  }
});

test('a cut past the story is refused, and leaves it as it was', () => {
  const entries = written(long);
  const story = new KeptStory(entries);
  assert.throws(() => story.cut(bytes(long).length + 1), /not there/);
  assert.equal(text(story.part(0, story.known().bytes)), long);
});

test('a story whose pieces are not text, or whose sizes do not count them, is told', () => {
  assert.equal(new KeptStory(entriesOf({[piece(0)]: 7})).known(), null);
  const entries = written(long);
  entries.values.set(kSizes, '65537');
  entries.values.set(piece(1), null);
  assert.equal(new KeptStory(entries).known(), null);
  // Without sizes, the pieces read are measured, and their sizes kept.
  const measured = written(long);
  measured.values.delete(kSizes);
  const story = new KeptStory(measured);
  assert.deepEqual(story.known().sizes, [kPiece + 1, 3 * kPiece, 4]);
  story.keepSizesOwed();
  assert.equal(measured.get(kSizes), `${kPiece + 1},${3 * kPiece}`);
});
