// The kept story in pieces: the story lies in entries of kPiece characters
// each, of which only the last is rewritten, with the pieces' sizes in bytes
// kept beside them (kSizes), so that a part of it is found by its bytes
// without reading the rest. Here is only the arithmetic of the pieces over
// the entries a store holds (entries: get, has, put, drop and keysIn by key).
export const kPiece = 65536;
export const kGame = 'mordavel/game/';
// The byte sizes of the story's pieces but the last, comma-separated.
export const kSizes = kGame + 'sizes';
export const pieceKey = (folder, n) => folder + 'story/' + n;

const encoder = new TextEncoder();
export const bytesOf = (text) => encoder.encode(text);
export const textOf = (bytes) => new TextDecoder().decode(bytes);
// A piece's length in bytes, found without keeping its bytes.
const scratch = new Uint8Array(3 * kPiece);
export const sizeOf = (piece) => encoder.encodeInto(piece, scratch).written;

// The sizes of the pieces but the last, as kSizes keeps them, or null.
export function sizesIn(kept) {
  if (typeof kept !== 'string') return null;
  const sizes = kept ? kept.split(',').map(Number) : [];
  return sizes.every((size) => Number.isSafeInteger(size) && size >= kPiece) ? sizes : null;
}

// The numbers of the pieces (of those sizes) that bytes from at on lie in.
export function piecesFrom(sizes, at) {
  const out = [];
  for (let n = 0, start = 0; n < sizes.length; start += sizes[n++])
    if (start + sizes[n] > at) out.push(n);
  return out;
}

// The numbers of the pieces that the first bytes lie in.
export function piecesUpTo(sizes, bytes) {
  const out = [];
  for (let n = 0, start = 0; start < bytes; start += sizes[n++]) out.push(n);
  return out;
}

// The story the entries keep, as the pieces say it is: its pieces, the
// last of them, its length in bytes and that of each piece.
export class KeptStory {
  #entries;
  #story = null;
  #sizesOwed = false;  // kSizes is to be written with the story

  constructor(entries) {
    this.#entries = entries;
  }

  // How many pieces the story has: they are numbered from 0 on.
  #piecesOf(folder) {
    let count = 0;
    while (this.#entries.has(pieceKey(folder, count))) count++;
    return count;
  }

  // Null when a piece is not what the game keeps.
  known() {
    if (!this.#story) {
      const entries = this.#entries;
      const count = this.#piecesOf(kGame);
      const pieces = Array.from({length: count}, (_, n) => entries.get(pieceKey(kGame, n)));
      const last = count ? pieces[count - 1] : '';
      // Without their sizes kept, the pieces were all read.
      let kept = sizesIn(entries.get(kSizes));
      if (kept && kept.length !== Math.max(count - 1, 0)) kept = null;
      if (pieces.some((piece) => piece !== null && typeof piece !== 'string') ||
          typeof last !== 'string' || (!kept && pieces.includes(null))) {
        return null;
      }
      if (!kept && count) this.#sizesOwed = true;
      const sizes = [...(kept || pieces.slice(0, -1).map(sizeOf)), ...(count ? [sizeOf(last)] : [])];
      this.#story = {count, last, bytes: sizes.reduce((sum, size) => sum + size, 0), sizes};
    }
    return this.#story;
  }

  // Keeps the sizes of the story's pieces but the last.
  #keepSizes() {
    this.#entries.put(kSizes, this.#story.sizes.slice(0, -1).join(','));
    this.#sizesOwed = false;
  }

  // text from piece first on, the story then bytes long.
  #write(text, first, bytes) {
    const sizes = this.#story ? this.#story.sizes.slice(0, first) : [];
    let n = first;
    for (;;) {
      const piece = text.slice(0, kPiece);
      this.#entries.put(pieceKey(kGame, n), piece);
      sizes.push(sizeOf(piece));
      if (text.length <= kPiece) break;
      text = text.slice(kPiece);
      n++;
    }
    this.#story = {count: n + 1, last: text.slice(0, kPiece), bytes, sizes};
    // Only the last piece changed: the others' sizes stand.
    if (n !== first || this.#sizesOwed) this.#keepSizes();
  }

  // Drops what lies after byte at of the story: the piece it falls in is
  // cut there.
  cut(at) {
    const {sizes, count} = this.known();
    let n = 0;
    let start = 0;
    while (n < count - 1 && start + sizes[n] < at) start += sizes[n++];
    const piece = count ? this.#entries.get(pieceKey(kGame, n)) : '';
    if (typeof piece !== 'string' || at - start > (count ? sizes[n] : 0)) {
      throw new Error('the story kept is not there to be written after');
    }
    for (let m = n + 1; m < count; m++) this.#entries.drop(pieceKey(kGame, m));
    const last = textOf(bytesOf(piece).subarray(0, at - start));
    this.#story = {count: n + 1, last, bytes: at, sizes: [...sizes.slice(0, n), at - start]};
    if (n < count - 1) this.#sizesOwed = true;
  }

  // length bytes of the story from at, from the pieces they lie in; null
  // when it is shorter. Those pieces are held.
  part(at, length) {
    const {sizes} = this.known();
    const out = new Uint8Array(length);
    let filled = 0;
    for (let n = 0, start = 0; n < sizes.length && filled < length; start += sizes[n++]) {
      if (start + sizes[n] <= at) continue;
      const piece = this.#entries.get(pieceKey(kGame, n));
      if (typeof piece !== 'string') throw new Error('a part of the story was not read');
      const from = Math.max(at - start, 0);
      const bytes = bytesOf(piece).subarray(from, from + length - filled);
      out.set(bytes, filled);
      filled += bytes.length;
    }
    return filled === length ? out : null;
  }

  // bytes added after byte at: what lies after at (a tail no snapshot
  // counts) goes first.
  append(at, bytes) {
    if (this.known().bytes !== at) this.cut(at);
    const story = this.#story;
    this.#write(story.last + textOf(bytes), Math.max(story.count - 1, 0), at + bytes.length);
  }

  replace(text) {
    for (const key of this.#entries.keysIn(kGame + 'story/')) this.#entries.drop(key);
    this.#story = null;
    this.#sizesOwed = true;
    this.#write(text, 0, bytesOf(text).length);
  }

  // The story was moved: it is read again when next asked for.
  reread() {
    this.#story = null;
  }

  // What is kept is no longer known: read it again, and keep its sizes.
  forget() {
    this.#story = null;
    this.#sizesOwed = true;
  }

  // A story kept without its sizes (read whole) has them kept now.
  keepSizesOwed() {
    if (this.#sizesOwed && this.known()) this.#keepSizes();
  }
}
