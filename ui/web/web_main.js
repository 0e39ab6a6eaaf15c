// The page's one script, in its head: what starts at once (web_start.js),
// whether the opening the page comes with is for this visit, and the page
// the game's runtime (mordavel.js, at the end of the body)
// finds as Module.
import {startGame} from './web_start.js';
import {webPage} from './web_page.js';

// A browser that keeps a game shows its end, not a new game's opening
// (web_page.css hides it until the game is up; web_page.js says when).
try {
  if (localStorage.getItem('mordavel-keeps-a-game')) document.documentElement.classList.add('kept');
} catch {
  // No localStorage: the opening shows until the game is up.
}

globalThis.Module = webPage(startGame());
