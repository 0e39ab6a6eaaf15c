"""The game kept in the browser's storage: a reloaded page goes on, a new
game on request, a game that cannot be read is told and moved aside, a
storage that refuses is told until a keep lands while the game plays on; a
second page keeps nothing but adds to the record of finished games."""
import base64
import functools
import os
import random
import re
import unittest
import zlib

from web_harness import PageTest, kept_by_terminal, terminal_story, wait_for
from web_play_test import LETTERS, TO_A_DEATH, TO_THE_EXIT

STATE = "mordavel/game/state"
STORY = "mordavel/game/story/0"
SIZES = "mordavel/game/sizes"
PIECE = 65536  # characters a piece of the story
# What a page with ?seed=N says when the kept game goes on instead.
SEED_NOT_USED = (r"Seed (\d+) is not used, for the kept game goes on with its own dice: "
                 r"New game starts a game with seed \1\.")
GOES_ON = r"^Your game from .+ goes on\. " + SEED_NOT_USED
HAS_ENDED = r"^Your game from .+ has ended\. " + SEED_NOT_USED


@functools.lru_cache(maxsize=None)
def long_game():
    """The state (base64) and the story of a game the terminal kept, whose
    story is longer than the part a page reads at its start: over 16 pieces."""
    pick = random.Random(5)
    moves = "".join(pick.choice("12345cisr") + "\n" for _ in range(12000))
    state, story = kept_by_terminal(lambda length: None if length else moves, ["--seed", "5"])
    assert len(story) > 17 * PIECE, len(story)
    return state, story


class KeptGame(PageTest):

    def press(self, labels, keys):
        for label in labels:
            if label in LETTERS:
                keys.append(LETTERS[label])
            else:
                self.assertIn(label, self.actions(), f"after {keys}")
                keys.append(str(self.actions().index(label) + 1))
            self.click(label)

    def notice(self):
        return self.js("return document.getElementById('notice').textContent;")

    def stored(self, key):
        return self.kept().get(key)

    def store(self, key, value):
        self.keep({key: value})

    def keys_stored(self):
        return sorted(self.kept())

    def reload(self):
        self.driver.refresh()
        self.settle("the page after a reload")

    def test_a_reloaded_page_goes_on_with_its_game_to_the_same_end(self):
        seed, labels = TO_THE_EXIT
        self.open(f"?seed={seed}")
        keys = []
        self.press(labels[:6], keys)
        story, actions = self.story(), self.actions()
        self.reload()
        self.assertStoryEqual(story, self.story())
        self.assertEqual(self.actions(), actions)
        self.assertEqual(self.focused(), actions[0])
        self.assertRegex(self.notice(), GOES_ON + r" New game$")
        # The dice go on as they would have: the rest of the way tells the
        # uninterrupted game's story.
        self.press(labels[6:], keys)
        self.assertStoryEqual(terminal_story(seed, keys), self.story())
        # The rooms seen before the reload count too (14 on the way out).
        self.assertRegex(self.notice(), r"^Your best: 75 on [-0-9]+; this game: 1st of 1\.$")
        self.assertRegex(self.stored("mordavel/scores"), r"\n\d+ escaped 75 14 0 0 [0-9a-f]{16}\n")
        self.assertEqual(self.console_errors(), [])

    def test_a_seed_asked_for_while_a_game_goes_on_is_told_and_new_game_starts_it(self):
        self.open("?seed=1")
        self.press(["Take Sword"], [])
        self.open("?seed=13")
        self.assertStoryEqual(terminal_story(1, ["3"]), self.story())
        self.assertRegex(self.notice(), r"^Your game from .+ goes on\. Seed 13 is not used, for "
                                        r"the kept game goes on with its own dice: New game "
                                        r"starts a game with seed 13\. New game$")
        self.click_to_reload("New game", "the new game")
        self.assertStoryEqual(terminal_story(13, []), self.story())

    def test_new_game_puts_the_kept_game_aside_and_starts_afresh(self):
        self.open("?seed=1")
        self.press(["Take Sword", "Go East"], [])
        kept = self.stored(STATE)
        self.reload()
        self.click_to_reload("New game", "the new game")
        self.assertStoryEqual(terminal_story(1, []), self.story())
        self.assertEqual(self.notice(), "")
        self.assertEqual(self.stored("mordavel/backup/state"), kept)
        self.assertNotEqual(self.stored(STATE), kept)

    def test_a_reload_after_a_game_over_shows_its_end_until_it_is_restarted(self):
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        keys = []
        self.press(labels[:5], keys)
        story = self.story()
        self.assertIn("GAME OVER", story)
        place = self.notice()
        self.assertRegex(place, r"^Your best: \d+ on [-0-9]+; this game: 1st of 1\.$")
        self.open("")
        self.assertStoryEqual(story, self.story())
        self.assertEqual(self.actions(), [])
        self.assertRegex(self.notice(), r"^Your game from [-0-9: ]+ has ended\.\s+" +
                         re.escape(place) + "$")
        self.assertEqual(self.focused(), "Restart Game")
        # Restarted, it goes on as a game again; the score is recorded once.
        self.press(labels[5:], keys)
        self.reload()
        self.assertStoryEqual(terminal_story(seed, keys), self.story())
        self.assertEqual(self.stored("mordavel/scores").count(" died "), 1)

    def keep_long_game(self, state, story, sizes=True):
        """Keeps a game in pieces as the page keeps it; with sizes, the
        pieces' sizes in bytes beside them, as the page writes them."""
        pieces = {f"mordavel/game/story/{n}": story[at:at + PIECE]
                  for n, at in enumerate(range(0, len(story), PIECE))}
        if sizes is True:
            pieces[SIZES] = ",".join(str(len(p.encode())) for p in list(pieces.values())[:-1])
        elif sizes is not None:
            pieces[SIZES] = sizes
        self.open("?seed=1")
        self.keep({STATE: state, **pieces}, clear=True)

    def save_the_story(self):
        self.button("Save the story").click()
        saved = os.path.join(self.browser.downloads, "mordavel-story.txt")
        wait_for(lambda: os.path.isfile(saved), "the saved story")
        with open(saved, encoding="utf-8", newline="") as f:
            return f.read()

    def test_a_long_kept_story_shows_its_end_and_is_saved_whole(self):
        state, story = long_game()
        # Kept without the pieces' sizes (by an earlier page), or with sizes
        # that do not count them: all are read once, and the sizes are kept.
        for sizes in (None, "65536,65536", "65536,lost"):
            with self.subTest(sizes=sizes):
                self.keep_long_game(state, story, sizes)
                self.open("")
                self.assertRegex(self.notice(), r"^Your game from .+ (goes on|has ended)\.")
                shown = self.story()
                self.assertLess(len(shown), len(story) // 2)
                self.assertTrue(story.endswith(shown))
                self.assertEqual(self.save_the_story(), story)
                os.remove(os.path.join(self.browser.downloads, "mordavel-story.txt"))
                self.click("Show Stats" if "s" in self.fixed() else "Restart Game")
                self.settle()
                kept = self.kept()
                pieces = []
                while f"mordavel/game/story/{len(pieces)}" in kept:
                    pieces.append(kept[f"mordavel/game/story/{len(pieces)}"])
                self.assertTrue("".join(pieces).startswith(story))
                self.assertGreater(len("".join(pieces)), len(story))
                self.assertEqual(kept[SIZES], ",".join(str(len(p.encode())) for p in pieces[:-1]))

    def test_of_a_lifetime_story_only_the_end_is_read_until_it_is_saved(self):
        state, story = long_game()
        self.keep_long_game(state, story)
        # A piece the start must not read: it lies long before the end.
        self.keep({"mordavel/game/story/0": 7})
        self.open("")
        self.assertRegex(self.notice(), r"^Your game from .+ (goes on|has ended)\.")
        self.assertTrue(story.endswith(self.story()))
        # Saving reads it, and says that it could not.
        self.button("Save the story").click()
        wait_for(lambda: "could not be read back" in self.notice(), "the notice")
        self.assertEqual(self.notice(), "The beginning of the story could not be read back, "
                                        "so it was not saved.")

    def test_a_storage_taken_away_from_the_page_is_told_when_the_story_is_saved(self):
        state, story = long_game()
        self.keep_long_game(state, story)
        self.open("")
        self.assertRegex(self.notice(), r"^Your game from .+ (goes on|has ended)\.")
        # Deleted as another page of the site would: the page gives its
        # storage up, and reading the story's beginning then fails.
        self.driver.execute_async_script(
            "const done = arguments[0]; const r = indexedDB.deleteDatabase('mordavel');"
            "r.onsuccess = r.onerror = () => done();")
        self.button("Save the story").click()
        wait_for(lambda: "could not be read back" in self.notice(), "the notice")
        self.assertEqual(self.notice(), "The beginning of the story could not be read back, "
                                        "so it was not saved.")
        self.assertEqual(self.console_errors(), [])

    def test_a_story_to_be_checked_from_far_back_is_read_from_there(self):
        state, story = long_game()
        # As if kept without a checkpoint (an unknown line of the note is
        # passed over): the whole story is read and checked at the start.
        raw = bytearray(base64.b64decode(state))
        at = raw.index(b"story-checkpoint ")
        raw[at:at + 17] = b"story-checkpoinx "
        raw[16:20] = zlib.crc32(bytes(raw[:16] + raw[20:])).to_bytes(4, "little")
        self.keep_long_game(base64.b64encode(bytes(raw)).decode(), story)
        self.open("")
        self.assertRegex(self.notice(), r"^Your game from .+ (goes on|has ended)\.")
        self.assertTrue(story.endswith(self.story()))
        self.assertEqual(self.save_the_story(), story)

    def test_a_restarted_game_is_kept_with_the_whole_story(self):
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        keys = []
        self.press(labels, keys)  # died, restarted, one press more
        self.reload()
        self.assertStoryEqual(terminal_story(seed, keys), self.story())

    def test_a_kept_game_that_cannot_be_read_is_told_moved_aside_and_a_new_game_begins(self):
        self.open("?seed=1")
        self.press(["Take Sword", "Go East"], [])
        state, story = self.stored(STATE), self.stored(STORY)
        flipped = state[:40] + ("A" if state[40] != "A" else "B") + state[41:]
        cases = [
            ("not even base64", {STATE: "not a kept game!"}, "it is not what the game keeps"),
            ("cut short", {STATE: state[:len(state) // 2]}, None),
            ("a bit changed", {STATE: flipped}, None),
            ("another story", {STORY: story.replace("Sword", "Spoon")},
             "its story does not belong to it"),
            ("a story too short", {STORY: story[:100]},
             "its story: it is shorter than it should be"),
        ]
        for name, bad, why in cases:
            with self.subTest(name):
                entries = {STATE: state, STORY: story, **bad}
                self.keep({k: v for k, v in entries.items() if v is not None}, clear=True)
                self.reload()
                told = self.notice()
                self.assertRegex(told, r"^Your kept game could not be read \(.+\), so a new game "
                                       r"begins\. The old one is kept as "
                                       r"game\.broken-[-0-9TZ]+\.$")
                if why:
                    self.assertIn(f"({why})", told)
                aside = told.split("kept as ")[1][:-1]
                self.assertEqual(self.stored(f"mordavel/{aside}/state"), bad.get(STATE, state))
                self.assertEqual(self.stored(f"mordavel/{aside}/story/0"), bad.get(STORY, story))
                self.assertStoryEqual(terminal_story(1, []), self.story())
                self.assertIsNotNone(self.stored(STATE), "the new game is kept")
        # A story without its state is a new game's first keep cut short:
        # a game never told kept, not a broken one. A new game begins, with
        # nothing said and nothing moved aside.
        with self.subTest("a story without its state"):
            self.keep({STORY: story}, clear=True)
            self.reload()
            self.assertEqual(self.notice(), "")
            self.assertStoryEqual(terminal_story(1, []), self.story())
            self.assertIsNotNone(self.stored(STATE), "the new game is kept")
            self.assertNotIn("game.broken-", " ".join(self.keys_stored()))
        self.assertEqual(self.console_errors(), [])

    def test_finished_games_go_into_the_score_record_with_their_place_shown(self):
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        self.press(labels[:5], [])
        self.assertRegex(self.notice(), r"^Your best: 10 on \d{4}-\d\d-\d\d; this game: 1st of 1\.$")
        seed, labels = TO_THE_EXIT
        # The ended game stays until a new one is asked for.
        self.open(f"?seed={seed}")
        self.assertRegex(self.notice(), HAS_ENDED)
        self.click_to_reload("New game", "the new game")
        self.press(labels, [])
        self.assertRegex(self.notice(), r"^Your best: 75 on \d{4}-\d\d-\d\d; this game: 1st of 2\.$")
        record = self.stored("mordavel/scores").split("\n")
        self.assertEqual(record[0], "mordavel scores 1")
        # When, how, score, rooms seen, kills, treasure, the game's identity.
        self.assertRegex(record[1], r"^\d+ died 10 6 0 0 [0-9a-f]{16}$")
        self.assertRegex(record[2], r"^\d+ escaped 75 14 0 0 [0-9a-f]{16}$")
        self.assertRegex(record[3], r"^end [0-9a-f]{8}$")

    def test_a_score_record_that_cannot_be_read_is_moved_aside_and_begun_anew(self):
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        self.store("mordavel/scores", "mordavel scores 1\nnot a game\nend 00000000\n")
        self.reload()
        self.press(labels[:5], [])
        told = self.notice()
        self.assertRegex(told, r"^Your score record could not be read \(.+\), so a new one "
                               r"begins; the old one is moved aside\.\n\nYour best: 10 on "
                               r"[-0-9]+; this game: 1st of 1\.$")
        aside = [key for key in self.keys_stored() if key.startswith("mordavel/scores.broken-")]
        self.assertEqual(len(aside), 1, self.keys_stored())
        self.assertEqual(self.stored(aside[0]),
                         "mordavel scores 1\nnot a game\nend 00000000\n")
        self.assertRegex(self.stored("mordavel/scores"), r"^mordavel scores 1\n\d+ died 10 6 0 0 [0-9a-f]{16}\n")

    def test_a_full_storage_is_told_until_a_keep_lands_and_no_move_is_lost(self):
        self.open("?seed=1")
        # Chromium's quota cannot be made small enough here: the storage
        # refuses the page's writes as a full one does, once handed to it.
        self.js("const commit = IDBTransaction.prototype.commit;"
                "window.full = true;"
                "IDBTransaction.prototype.commit = function () {"
                "  if (window.full) this.abort(); else commit.call(this); };")
        kept = self.stored(STATE)
        full = (r"^Mordavel could not keep your game \(this browser refused\): it tries again "
                r"after your next move\.$")
        keys = []
        # The storage says it refused a keep once that keep has been handed
        # to it: from then on the notice stays, press after press.
        self.press(["Take Sword", "Go East"], keys)
        for label in ["Go South", "Go South", "Go East"]:
            self.assertRegex(self.notice(), full, f"after {keys}")
            self.press([label], keys)
        self.assertRegex(self.notice(), full)
        self.assertEqual(self.stored(STATE), kept, "nothing was kept")
        # Room again: the game is kept whole, and the notice goes.
        self.js("window.full = false;")
        self.press(["Go Up", "Go North"], keys)
        self.assertEqual(self.notice(), "")
        self.reload()
        self.assertStoryEqual(terminal_story(1, keys), self.story())
        self.assertRegex(self.notice(), GOES_ON + r" New game$")

    def test_a_second_page_says_it_keeps_nothing_and_the_first_loses_no_move(self):
        seed, labels = TO_THE_EXIT
        self.open(f"?seed={seed}")
        keys = []
        self.press(labels[:2], keys)
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.open(f"?seed={seed}")
        self.assertEqual(self.notice(), "Mordavel is already running and keeps your game "
                                        "there: this game will not be kept.")
        kept = self.stored(STATE)
        self.click("Go East")
        self.assertEqual(self.stored(STATE), kept, "the second page keeps nothing")
        self.driver.close()
        self.driver.switch_to.window(first)
        self.press(labels[2:4], keys)
        self.reload()
        self.assertRegex(self.notice(), GOES_ON + r" New game$")
        self.assertStoryEqual(terminal_story(seed, keys), self.story())

    def test_a_second_page_adds_its_finished_game_to_the_same_record(self):
        seed, labels = TO_A_DEATH
        self.open(f"?seed={seed}")
        self.press(labels[:5], [])
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.open(f"?seed={seed}")
        self.assertEqual(self.notice(), "Mordavel is already running and keeps your game "
                                        "there: this game will not be kept.")
        self.press(labels[:5], [])
        self.assertRegex(self.notice(), r"; this game: [12](st|nd) of 2\.$")
        self.assertEqual(len(re.findall(r"\n\d+ died 10 6 0 0", self.stored("mordavel/scores"))), 2)
        self.driver.close()
        self.driver.switch_to.window(first)

    def test_a_reload_right_after_the_winning_press_ends_the_game_as_it_would_have(self):
        seed, labels = TO_THE_EXIT
        self.open(f"?seed={seed}")
        keys = []
        self.press(labels[:-1], keys)
        self.press(labels[-1:], keys)  # the keys typed, for the terminal's story
        self.keep({}, clear=True)
        self.open(f"?seed={seed}")
        self.press(labels[:-1], [])
        # The winning press, and the page gone before the tick that acts on it
        # (its timer never runs).
        self.js("window.setTimeout = () => 0; arguments[0].click(); location.reload();",
                self.button(labels[-1]))
        self.settle("the page after a reload")
        self.assertStoryEqual(terminal_story(seed, keys), self.story())
        self.assertEqual(self.fixed(), "rvh")  # as at every game over
        self.assertRegex(self.notice(), HAS_ENDED + r"\n\nYour best: 75 on "
                                        r"[-0-9]+; this game: 1st of 1\. New game$")
        self.assertRegex(self.stored("mordavel/scores"), r"\n\d+ escaped 75 14 0 0 [0-9a-f]{16}\n")

if __name__ == "__main__":
    unittest.main()
