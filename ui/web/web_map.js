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

  // The plan (web_map.cpp) is in the window's pixels; the drawing scales
  // what is drawn to the panel. Only the letters' size is chosen here, where they can be
  // measured: a name is written whole where it fits its box, else in its
  // halves, at the largest size at which every name fits.
  const LINE = 1.15;  // a line's height, in letters' sizes
  const PROBE = 100;  // the size the letters are measured at

  function el(name, attributes, parent) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    parent.appendChild(node);
    return node;
  }

  const points = (p) => `${p[0]},${p[1]} ${p[2]},${p[3]} ${p[4]},${p[5]}`;

  // For each label, the largest size at which its text fits its box whole,
  // and in its halves; measured on the drawing, or guessed from the length
  // while the map is not laid out.
  function measure(labels) {
    const probe = el('text', {'font-size': PROBE}, svg);
    const largest = (label, lines) => {
      const [, , w, h] = label.box;
      probe.setAttribute('font-weight', label.bold ? 'bold' : 'normal');
      let size = h / (lines.length * LINE);
      for (const line of lines) {
        probe.textContent = line;
        const wide = probe.getComputedTextLength() || line.length * 0.6 * PROBE;
        size = Math.min(size, (w * PROBE) / wide);
      }
      return size;
    };
    const sizes = labels.map((label) => ({
      whole: largest(label, [label.text]),
      halves: label.halves.length === 2 ? largest(label, label.halves) : 0,
    }));
    probe.remove();
    return sizes;
  }

  // The one size at which every label fits its box, as large as `most`;
  // the lines each label is written in at that size.
  function fit(labels, most) {
    const sizes = measure(labels);
    const size = Math.min(most, ...sizes.map((s) => Math.max(s.whole, s.halves)));
    return {size, lines: labels.map((label, i) => (sizes[i].whole >= size ? [label.text] : label.halves))};
  }

  function drawHeadings(map) {
    const {size} = fit(map.headings, map.headingSize);
    for (const heading of map.headings) {
      const [x, y, , h] = heading.box;
      el('text', {x, y: y + h / 2, 'font-size': size, 'dominant-baseline': 'middle', fill: 'currentColor'}, svg)
        .textContent = heading.text;
    }
  }

  // The names in their rooms, a line each.
  function drawNames(rooms, most) {
    const {size, lines} = fit(rooms.map((room) => room.name), most);
    rooms.forEach((room, i) => {
      const [x, y, w, h] = room.name.box;
      const text = el('text', {y: y + h / 2 - ((lines[i].length - 1) * size * LINE) / 2, 'font-size': size,
                               'text-anchor': 'middle', 'dominant-baseline': 'middle',
                               'font-weight': room.here ? 'bold' : 'normal', fill: '#000'}, svg);
      lines[i].forEach((line, n) => {
        el('tspan', {x: x + w / 2, dy: n === 0 ? 0 : size * LINE}, text).textContent = line;
      });
    });
  }

  function drawExits(map) {
    for (const [x1, y1, x2, y2] of map.exits)
      el('line', {x1, y1, x2, y2, stroke: 'currentColor', 'stroke-width': 2}, svg);
    for (const arrow of map.arrows) el('polygon', {points: points(arrow), fill: 'currentColor'}, svg);
  }

  // Up and down: triangles in the right-hand corners, filled when it is
  // known where they lead.
  function drawRooms(map) {
    for (const room of map.rooms) {
      const [x, y, width, height] = room.box;
      el('rect', {x, y, width, height, fill: room.here ? '#F2C14E' : '#FFFDF6',
                  stroke: 'currentColor', 'stroke-width': room.border}, svg);
      for (const stair of room.stairs)
        el('polygon', {points: points(stair.points), fill: stair.filled ? 'currentColor' : 'none',
                       stroke: 'currentColor', 'stroke-width': 1}, svg);
    }
    drawNames(map.rooms, map.nameSize);
  }

  // The window's own plan: the floors with rooms entered from the top
  // down, each room where it lies, its exits under it.
  function draw(map) {
    svg.replaceChildren();
    list.replaceChildren();
    for (const line of map.lines) {
      const item = document.createElement('li');
      item.textContent = line;
      list.appendChild(item);
    }
    // What is drawn, as large as the panel lets it be.
    svg.setAttribute('viewBox', (map.rooms.length ? map.drawn : map.area).join(' '));
    drawHeadings(map);
    drawExits(map);
    drawRooms(map);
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
