// The page's one script, in its head: what starts at once (web_start.js),
// and the page the game's runtime (mordavel.js, at the end of the body)
// finds as Module.
import {startGame} from './web_start.js';
import {webPage} from './web_page.js';

globalThis.Module = webPage(startGame());
