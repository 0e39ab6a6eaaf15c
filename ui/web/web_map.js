// The map of the castle on the page: a Map button on the picture, and its
// key (m), show the rooms entered in place of the picture, as an SVG drawing
// that fits a phone and, for a screen reader, as a list in the words the
// terminal prints; the button again, m or Escape bring the picture back.
// The game hands the map over (Module.page.map, web_map.cpp) when asked,
// and again after every event while it shows; its style is the page's
// (web_page.css).
import {kMapKey} from './web_fixed_keys.js';

export function webMap(view) {
  const SVG = 'http://www.w3.org/2000/svg';
  const picture = document.getElementById('picture');
  // The plan's cells, in the drawing's units.
  const CELL_W = 150, CELL_H = 70, GAP_X = 26, GAP_Y = 22, HEADING = 26, TEXT = 17;

  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'map-button';
  button.textContent = 'Map';
  button.setAttribute('aria-controls', 'map');
  button.setAttribute('aria-expanded', 'false');
  button.title = 'Key: ' + kMapKey;
  // Shown once the game is up: until then there is nothing to map.
  button.hidden = true;
  const panel = document.createElement('section');
  panel.id = 'map';
  panel.hidden = true;
  panel.setAttribute('aria-label', 'Map of the castle');
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
  const list = document.createElement('ul');
  list.id = 'map-rooms';
  list.className = 'unseen';
  panel.append(svg, list);
  picture.append(panel, button);

  function el(name, attributes, parent) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    parent.appendChild(node);
    return node;
  }

  // A name on one line, or two split at the space nearest its middle.
  function nameLines(name) {
    if (name.length <= 12 || name.indexOf(' ') < 0) return [name];
    let best = -1;
    for (let i = 0; i < name.length; ++i)
      if (name[i] === ' ' && (best < 0 || Math.abs(i - name.length / 2) < Math.abs(best - name.length / 2)))
        best = i;
    return [name.slice(0, best), name.slice(best + 1)];
  }

  // The same plan as the window's: the floors with rooms entered from the
  // top down, the columns entered on any floor so that the stairs line up.
  function draw(map) {
    svg.replaceChildren();
    list.replaceChildren();
    for (const line of map.lines) {
      const item = document.createElement('li');
      item.textContent = line;
      list.appendChild(item);
    }
    if (map.rooms.length === 0) return;
    const firstRow = [9, 9, 9], lastRow = [-1, -1, -1];
    let firstColumn = 9, lastColumn = 0;
    for (const room of map.rooms) {
      firstColumn = Math.min(firstColumn, room.column);
      lastColumn = Math.max(lastColumn, room.column);
      firstRow[room.floor] = Math.min(firstRow[room.floor], room.row);
      lastRow[room.floor] = Math.max(lastRow[room.floor], room.row);
    }
    const floorTop = [];
    let height = 0;
    for (let f = 0; f < 3; ++f) {
      if (lastRow[f] < 0) continue;
      floorTop[f] = height;
      height += HEADING + CELL_H * (lastRow[f] - firstRow[f] + 1);
    }
    const width = CELL_W * (lastColumn - firstColumn + 1);
    // Room around for the stubs of the outer rooms.
    svg.setAttribute('viewBox', `${-GAP_X / 2} ${-GAP_Y / 2} ${width + GAP_X} ${height + GAP_Y}`);
    const cell = (room) => ({
      x: (room.column - firstColumn) * CELL_W + GAP_X / 2,
      y: floorTop[room.floor] + HEADING + (room.row - firstRow[room.floor]) * CELL_H + GAP_Y / 2,
      w: CELL_W - GAP_X, h: CELL_H - GAP_Y,
    });
    const byId = new Map(map.rooms.map((room) => [room.id, room]));

    for (let f = 0; f < 3; ++f)
      if (lastRow[f] >= 0)
        el('text', {x: 4, y: floorTop[f] + HEADING - 8, 'font-size': TEXT, fill: 'currentColor'}, svg)
          .textContent = map.floors[f];

    const ink = {stroke: 'currentColor', 'stroke-width': 2.5};
    const step = [null, [0, -1], [0, 1], [1, 0], [-1, 0]];
    for (const room of map.rooms) {
      const a = cell(room);
      for (const exit of room.exits) {
        if (exit.direction > 4) continue;
        const to = byId.get(exit.to);
        if (to && to.floor === room.floor) {
          const b = cell(to);
          el('line', {x1: a.x + a.w / 2, y1: a.y + a.h / 2, x2: b.x + b.w / 2, y2: b.y + b.h / 2, ...ink}, svg);
          if (exit.oneWay) {
            // The tip on the edge of the room it leads into.
            const dx = Math.sign(b.x - a.x), dy = Math.sign(b.y - a.y);
            const tx = b.x + b.w / 2 - dx * b.w / 2, ty = b.y + b.h / 2 - dy * b.h / 2;
            const s = 10;
            el('polygon', {points: `${tx},${ty} ${tx - dx * s - dy * s * 0.6},${ty - dy * s - dx * s * 0.6} ` +
                                   `${tx - dx * s + dy * s * 0.6},${ty - dy * s + dx * s * 0.6}`,
                           fill: 'currentColor'}, svg);
          }
        } else {
          const [dx, dy] = step[exit.direction];
          const sx = a.x + a.w / 2 + dx * a.w / 2, sy = a.y + a.h / 2 + dy * a.h / 2;
          el('line', {x1: sx, y1: sy, x2: sx + dx * GAP_X * 0.7, y2: sy + dy * GAP_Y * 0.7, ...ink}, svg);
        }
      }
    }
    for (const room of map.rooms) {
      const c = cell(room);
      el('rect', {x: c.x, y: c.y, width: c.w, height: c.h, fill: room.here ? '#F2C14E' : '#FFFDF6',
                  stroke: 'currentColor', 'stroke-width': room.here ? 4 : 1.5}, svg);
      const lines = nameLines(room.name);
      const text = el('text', {x: c.x + c.w / 2, y: c.y + c.h / 2 - (lines.length - 1) * TEXT * 0.55,
                               'font-size': TEXT, 'text-anchor': 'middle', 'dominant-baseline': 'middle',
                               'font-weight': room.here ? 'bold' : 'normal', fill: '#000'}, svg);
      lines.forEach((line, i) => {
        el('tspan', {x: c.x + c.w / 2, dy: i === 0 ? 0 : TEXT * 1.1}, text).textContent = line;
      });
      // Up and down: triangles in the right-hand corners, filled when it is
      // known where they lead.
      for (const exit of room.exits) {
        if (exit.direction < 5) continue;
        const up = exit.direction === 5, s = 12, x = c.x + c.w - s - 4;
        const y = up ? c.y + 4 : c.y + c.h - s - 4;
        const tip = up ? y : y + s, base = up ? y + s : y;
        el('polygon', {points: `${x + s / 2},${tip} ${x},${base} ${x + s},${base}`,
                       fill: exit.to ? 'currentColor' : 'none', stroke: 'currentColor', 'stroke-width': 1.5}, svg);
      }
    }
  }

  const shown = () => !panel.hidden;
  // The map as a view of its own (a smaller screen, web_page.css): drawn
  // no smaller than names can be read at, scrolled to the player's room
  // (its name the one in bold); elsewhere it fits the picture's panel.
  const small = matchMedia('not ((min-width: 800px) and (min-height: 600px))');
  const kLeastScale = 0.8;
  function fitForReading() {
    const box = svg.viewBox.baseVal;
    if (!small.matches || !shown() || !box || !box.width) {
      svg.removeAttribute('width');
      svg.removeAttribute('height');
      return;
    }
    const room = {w: panel.clientWidth, h: panel.clientHeight};
    const scale = Math.max(kLeastScale, Math.min(room.w / box.width, room.h / box.height));
    svg.setAttribute('width', box.width * scale);
    svg.setAttribute('height', box.height * scale);
    const here = svg.querySelector('[font-weight="bold"]');
    if (!here) return;
    const at = here.getBBox();
    panel.scrollLeft = (at.x + at.width / 2 - box.x) * scale - room.w / 2;
    panel.scrollTop = (at.y + at.height / 2 - box.y) * scale - room.h / 2;
  }
  small.addEventListener('change', view.guarded(fitForReading));
  function show(on) {
    panel.hidden = !on;
    picture.classList.toggle('showing-map', on);
    button.textContent = on ? 'Picture' : 'Map';
    button.setAttribute('aria-expanded', on ? 'true' : 'false');
    if (on) {
      Module._web_map();
      if (small.matches) picture.scrollIntoView({block: 'start'});
    } else {
      fitForReading();
    }
  }
  const toggle = () => show(!shown());

  button.addEventListener('click', view.guarded(toggle));
  document.addEventListener('keydown', view.guarded((event) => {
    if (event.altKey || event.metaKey || event.ctrlKey || !view.ready()) return;
    if (event.key.toLowerCase() === kMapKey) {
      toggle();
      event.preventDefault();
    } else if (event.key === 'Escape' && shown()) {
      show(false);
      event.preventDefault();
    }
  }));

  return {
    draw(map) {
      draw(map);
      fitForReading();
    },
    // After every event the game hands over, the map as it now stands.
    updated() {
      button.hidden = false;
      // Once the game's own call has returned.
      if (shown()) queueMicrotask(view.guarded(() => Module._web_map()));
    },
  };
}
