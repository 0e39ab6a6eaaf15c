// The page's keys, as the window's: 1 to 8 press the action buttons, a
// letter its fixed button, the arrows walk the action buttons and Ctrl+S
// saves the story. press(button) hands a press to the game; the store
// has the story kept before this page.
import {why} from './web_view.js';

export function webKeys(view, store, press) {
  const {story, actions, fixed, told} = view;

  function moveFocus(step) {
    const column = Array.from(actions.children);
    if (column.length === 0) return;
    const at = column.indexOf(document.activeElement);
    const next = at < 0 ? (step > 0 ? 0 : column.length - 1)
                        : (at + step + column.length) % column.length;
    column[next].focus();
  }

  // Ctrl+S, or the button for it: the whole story as a text file, exactly
  // as told: what was told before this page from the store, then the rest.
  function saveStory() {
    const before = view.keptBefore();
    const kept = before ? store.storyText(before) : Promise.resolve([]);
    return kept.then((parts) => {
      if (!parts) {
        view.say('The beginning of the story could not be read back, so it was not saved.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([...parts, ...told],
                                               {type: 'text/plain;charset=utf-8'}));
      link.download = 'mordavel-story.txt';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }).catch((error) => view.say(`The story could not be saved: ${why(error)}.`));
  }

  document.getElementById('save-story').addEventListener('click', saveStory);

  function pressButton(button) {
    button.focus();
    button.click();
  }

  document.addEventListener('keydown', view.guarded((event) => {
    if (event.altKey || event.metaKey) return;
    const key = event.key;
    if (event.ctrlKey) {
      if (key === 's' || key === 'S') {
        event.preventDefault();
        saveStory();
      }
      return;
    }
    if (key >= '1' && key <= '8' && key.length === 1) {
      const button = actions.children[Number(key) - 1];
      if (button) pressButton(button);
      event.preventDefault();
    } else if ((key === 'ArrowDown' || key === 'ArrowUp') && document.activeElement !== story) {
      // In the story the arrows scroll it.
      moveFocus(key === 'ArrowDown' ? 1 : -1);
      event.preventDefault();
    } else if (key.length === 1) {
      const button = fixed.find((b) => b.dataset.key === key.toLowerCase() && !b.hidden);
      if (button) {
        button.focus();
        press(button);
        event.preventDefault();
      }
    }
  }));
}
