// The page as the game shows it: the story, the buttons, the picture and
// the notices. What it shows is what the game calls once for each event
// (Module.page, put together in web_page.js; web_platform.cpp).
import {kRestartKey} from './web_fixed_keys.js';

// The lines that stay as long as what they say holds (a tab that does not
// keep the game, a new version waiting), each under its name; a line that
// can be dismissed has a button for it.
function standingLines(box) {
  const lines = new Map();
  return (name, text, dismissable = false) => {
    lines.get(name)?.remove();
    lines.delete(name);
    if (!text) return;
    const line = document.createElement('p');
    line.textContent = text;
    if (dismissable) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Dismiss';
      button.addEventListener('click', () => {
        line.remove();
        lines.delete(name);
      });
      line.append(' ', button);
    }
    lines.set(name, line);
    box.append(line);
  };
}

// A label that breaks only between the parts of a web address, as the page
// comes with it (web_opening.cpp).
const breakable = (label) => label.split(/(?<=\.)/)
    .flatMap((part, i) => (i ? [document.createElement('wbr'), part] : [part]));

// Why something failed, in a few words.
export const why = (error) => (error && (error.message || error.name)) || String(error);

// The notices outside the story.
function notices(notice) {
  // A notice, with a button when it offers something.
  function say(text, buttonLabel, onPress) {
    notice.textContent = text;
    if (buttonLabel) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = buttonLabel;
      button.addEventListener('click', onPress);
      notice.append(' ', button);
    }
  }

  // A notice beside what is already told.
  function sayAlso(text) {
    if (notice.textContent) notice.prepend(text + '\n\n');
    else notice.textContent = text;
  }

  // What the player asked for, run so that whatever goes wrong in it (now
  // or in what it waits for) is told, and the page goes on.
  function guarded(action) {
    const failed = (error) => sayAlso(`That did not work: ${why(error)}.`);
    return (...args) => {
      try {
        const result = action(...args);
        if (result && typeof result.catch === 'function') result.catch(failed);
      } catch (error) {
        failed(error);
      }
    };
  }

  return {say, sayAlso, guarded};
}

// The story as told in this page (told), in its box.
function storyShown(story) {
  const told = [];
  let openLine = story.lastElementChild;  // the last line, while it has no end
  let openText = '';

  // The end of the story stays in view after every event, and when the
  // story's box changes size (buttons come and go, the window turns, a
  // notice comes) or a part of it is first laid out at its real size,
  // while the end was in view; a new game opens at its start.
  let endInView = true;
  let atStart = false;
  let scrolledTo = -1;  // where showEnd put it: a scroll of the page's own
  function showEnd() {
    if (atStart) return;
    story.scrollTop = story.scrollHeight;
    scrolledTo = story.scrollTop;
    endInView = true;
  }
  // The reader's own scroll, told after the story may have grown.
  story.addEventListener('scroll', () => {
    if (story.scrollTop === scrolledTo) return;
    endInView = story.scrollTop + story.clientHeight >= story.scrollHeight - 4;
  }, {passive: true});
  const resized = new ResizeObserver(() => {
    if (endInView) showEnd();
  });
  resized.observe(story);

  // Finished lines go into blocks of their own, and the blocks into parts
  // of at most kBlocksAPart blocks or about kPartText characters; only the
  // unfinished last line is ever rewritten. A press lays out and paints
  // what it adds and the part it adds to, however long the story has
  // grown; parts out of view are skipped (content-visibility in the
  // style), and a long text (a kept story's end) comes in parts of its own.
  const kBlocksAPart = 64;
  const kPartText = 8192;
  let part = null;
  let partText = 0;
  function addBlock(text) {
    if (!part || part.childElementCount >= kBlocksAPart || partText + text.length > kPartText) {
      part = document.createElement('div');
      part.className = 'part';
      story.insertBefore(part, openLine);
      resized.observe(part);
      partText = 0;
    }
    const block = document.createElement('div');
    block.textContent = text;
    part.appendChild(block);
    partText += text.length;
  }
  // A new game's opening comes in the page (web_opening.cpp) and is
  // shown until the game tells its own story: the same text, laid out the
  // same, so nothing on screen moves when the game takes over.
  let opening = Array.from(story.querySelectorAll('.part'));
  function append(text) {
    if (opening) {
      for (const shown of opening) shown.remove();
      openLine.textContent = '';
      opening = null;
    }
    told.push(text);
    const all = openText + text;
    const cut = all.lastIndexOf('\n') + 1;
    for (let from = 0; from < cut;) {
      // At a line's end about kPartText on, or the first after it.
      let to = cut;
      if (to - from > kPartText) {
        to = all.lastIndexOf('\n', from + kPartText - 1) + 1;
        if (to <= from) to = all.indexOf('\n', from + kPartText) + 1;
      }
      addBlock(all.slice(from, to));
      from = to;
    }
    openText = all.slice(cut);
    openLine.textContent = openText;
  }

  return {
    told,
    append,
    showEnd,
    // A new game: its story is read from the start, until the player
    // presses.
    showStart() {
      atStart = true;
      endInView = false;
      story.scrollTop = 0;
    },
    pressed() {
      atStart = false;
    },
  };
}

// The action buttons and the fixed ones, and where the focus goes.
function buttonsShown(actions, fixed) {
  function reachable() {
    return [...actions.children, ...fixed.filter((b) => !b.hidden)];
  }

  // As in the window: after a press the focus stays on a button that is
  // still there, otherwise it goes to the first action button (or the first
  // button of all when there is none); a tick leaves it on a fixed button.
  // Restart, once it shows, has the focus: the game is over.
  function settleFocus(pressed, restartShown) {
    const ring = reachable();
    if (ring.length === 0) return;
    const restart = fixed.find((b) => b.dataset.key === kRestartKey);
    if (restartShown && ring.includes(restart)) {
      restart.focus();
      return;
    }
    const at = document.activeElement;
    const onRing = ring.includes(at);
    if (pressed ? onRing : onRing && fixed.includes(at)) return;
    ring[0].focus();
  }

  function showActions(list) {
    const wanted = list.split('\n').filter(Boolean).map((line) => line.split('\t'))
        .sort((a, b) => a[1] - b[1]);
    const now = Array.from(actions.children);
    const same = now.length === wanted.length &&
        wanted.every(([, , label], i) => now[i].textContent === label);
    if (same) {
      wanted.forEach(([id], i) => { now[i].dataset.id = id; });
      return false;
    }
    // How many rows the buttons reach: eight move up (web_page.css).
    actions.dataset.rows = wanted.reduce((most, [, row]) => Math.max(most, Number(row) + 1), 0);
    actions.replaceChildren(...wanted.map(([id, row, label]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.id = id;
      button.dataset.row = row;
      button.textContent = label;
      return button;
    }));
    return true;
  }

  // The buttons the game shows (a bit for each fixed button's id) and its
  // action buttons (null: as they were); whether Restart came.
  function show(shown, actionList) {
    const restart = fixed.find((b) => b.dataset.key === kRestartKey);
    const restartWasHidden = restart.hidden;
    for (const button of fixed) button.hidden = !(shown & (1 << Number(button.dataset.id)));
    const restartShown = restartWasHidden && !restart.hidden;
    const changed = actionList !== null && showActions(actionList);
    return {changed, restartShown};
  }

  return {show, settleFocus};
}

// The picture panel. The page comes with the first room's picture; one
// that does not load leaves the panel plain.
function picturePanel(pictureImg) {
  let picturePath = pictureImg.getAttribute('src');
  let pictureAsked = 0;
  const pictureFailed = () => { pictureImg.hidden = true; };
  pictureImg.addEventListener('error', pictureFailed);
  if (pictureImg.complete && !pictureImg.naturalWidth) pictureFailed();

  // The browser decodes the picture; one that does not load leaves the
  // panel as it was. A folder is never a picture: not even asked for.
  return (path) => {
    if (path === picturePath || path.endsWith('/')) return;
    const asked = ++pictureAsked;
    const image = new Image();
    image.onload = () => {
      if (asked !== pictureAsked) return;
      picturePath = path;
      // The first picture's sharper copy is for the first picture only.
      pictureImg.removeAttribute('srcset');
      pictureImg.src = image.src;
      pictureImg.hidden = false;
    };
    image.src = path;
  };
}

function follow(href) {
  const link = document.createElement('a');
  link.href = href;
  link.target = '_blank';
  link.rel = 'noopener';
  link.click();
}

export function webView() {
  const byId = (id) => document.getElementById(id);
  const game = byId('game');
  const story = byId('story');
  const actions = byId('actions');
  const said = byId('said');
  const fixed = Array.from(byId('fixed').querySelectorAll('button'));
  const {say, sayAlso, guarded} = notices(byId('notice'));
  const storyView = storyShown(story);
  const buttons = buttonsShown(actions, fixed);
  const picture = picturePanel(byId('picture-img'));

  let keptBefore = 0;
  let turn = '';  // what the last press and the tick after it told
  // A turn is read out whole; a longer text (a kept story's end) only its
  // last lines: the live region lays it out on one line.
  const kSaidMost = 4096;
  let ready = false;
  function readOut(text, pressed) {
    turn = pressed ? text : turn + text;
    if (turn.length > kSaidMost) {
      const line = turn.indexOf('\n', turn.length - kSaidMost);
      turn = turn.slice(line < 0 ? turn.length - kSaidMost : line + 1);
    }
    said.textContent = turn;
  }

  const shows = {
    // The dice of the address's ?seed=N, as the terminal's --seed N; -1 for
    // the clock's.
    seed() {
      const value = new URLSearchParams(location.search).get('seed');
      if (value === null) return -1;
      if (/^[0-9]{1,10}$/.test(value) && Number(value) <= 4294967295) return Number(value);
      say('?seed= takes a whole number from 0 to 4294967295: this game\'s dice are not seeded.');
      return -1;
    },

    open(title, labels) {
      document.title = title;
      for (const line of labels.split('\n').filter(Boolean)) {
        const [id, label] = line.split('\t');
        const button = fixed.find((b) => b.dataset.id === id);
        if (button && button.textContent !== label) button.replaceChildren(...breakable(label));
      }
    },

    update(text, actionList, shown, pressed) {
      if (text) {
        storyView.append(text);
        readOut(text, pressed);
      } else if (pressed) {
        turn = '';
      }
      if (pressed) storyView.pressed();
      // The opening's buttons the page came with are the game's only if it
      // says so: a kept game that ended has none.
      const {changed, restartShown} = buttons.show(shown, actionList ?? (ready ? null : ''));
      if (text) storyView.showEnd();
      // The first update settles the focus too: the opening's buttons that
      // the page came with are the game's, unchanged.
      if (pressed || changed || restartShown || !ready) buttons.settleFocus(pressed, restartShown);
      if (!ready) performance.mark('buttons');  // for bench/web_budget.py
      ready = true;
    },

    picture,

    // The story shown begins at byte at of the whole story kept.
    keptStoryAt(at) {
      keptBefore = at;
    },

    showStart: storyView.showStart,

    openAddress(address) {
      follow(address);
    },

    // Shipped beside the page.
    openDocument(name) {
      follow(name);
    },
  };

  return {
    ...shows,
    say,
    sayAlso,
    guarded,
    standing: standingLines(byId('standing')),
    told: storyView.told,
    // The whole story's bytes before the first told (a long kept story's
    // beginning is not shown: the store has it).
    keptBefore: () => keptBefore,
    game,
    story,
    actions,
    fixed,
    // Once the game has shown its first buttons.
    ready: () => ready,
  };
}
