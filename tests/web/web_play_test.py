"""Seeded games played by clicks in the page, told against the terminal game
given the same seed and the same choices: the same story, byte for byte."""
import unittest

from web_harness import PageTest, terminal_story

# Labels of the fixed buttons and the letters the terminal knows them by.
LETTERS = {"Show Inventory": "i", "Consume": "c", "Show Stats": "s", "Restart Game": "r"}

# Seed 1 walks out of the castle, past the dragon; seed 13 meets a monster
# on the stairs up and dies of it.
TO_THE_EXIT = (1, ["Take Sword", "Show Stats", "Go East", "Go South", "Go South", "Go East",
                   "Go Up", "Go North", "Go East", "Go South", "Go East", "Go North", "Go Down",
                   "Go South", "Go East"])
TO_A_DEATH = (13, ["Go East", "Go South", "Go South", "Go East", "Go Up", "Restart Game",
                   "Show Inventory"])


class SeededGame(PageTest):

    def play(self, seed, labels):
        """Clicks each label in turn; returns the keys the terminal types for
        the same presses."""
        self.open(f"?seed={seed}")
        keys = []
        for label in labels:
            if label in LETTERS:
                keys.append(LETTERS[label])
            else:
                shown = self.actions()
                self.assertIn(label, shown, f"after {keys}")
                keys.append(str(shown.index(label) + 1))
            self.click(label)
        return keys

    def test_a_game_to_the_exit_tells_the_terminals_story(self):
        seed, labels = TO_THE_EXIT
        keys = self.play(seed, labels)
        story = self.story()
        self.assertTrue(story.endswith("for more games and information.\n\nGAME OVER\n"), story[-300:])
        self.assertEqual(self.fixed(), "rvh")
        self.assertStoryEqual(terminal_story(seed, keys), story)
        self.assertEqual(self.console_errors(), [])

    def test_a_game_to_a_death_and_the_next_game_tell_the_terminals_story(self):
        seed, labels = TO_A_DEATH
        keys = self.play(seed, labels)
        story = self.story()
        self.assertIn(" for more games\n\nGAME OVER\n\nRestart Game\n\nGame has been reset.\n\n"
                      "Mordavel, v1.0", story)
        self.assertStoryEqual(terminal_story(seed, keys), story)
        self.assertEqual(self.console_errors(), [])

    def test_presses_quicker_than_the_tick_tell_the_same_story(self):
        self.open("?seed=1")
        # Three presses in one go, the tick after each still due: each press
        # has the tick it was owed delivered first.
        self.js("const press = (label) => Array.from(document.querySelectorAll('#actions button'))"
                "  .find((b) => b.textContent === label).click();"
                "press('Take Sword'); press('Go East'); press('Go South');")
        self.settle()
        self.assertStoryEqual(terminal_story(1, ["3", "1", "1"]), self.story())

    def test_a_seed_the_terminal_would_refuse_is_told_and_the_game_plays_unseeded(self):
        for seed in ("abc", "-1", "4294967296", ""):
            with self.subTest(seed):
                self.clear_storage()
                self.open(f"?seed={seed}")
                self.assertEqual(
                    self.js("return document.getElementById('notice').textContent;"),
                    "?seed= takes a whole number from 0 to 4294967295: this game's dice are "
                    "not seeded.")
                self.assertEqual(self.actions(), ["Go East", "Examine Sword", "Take Sword"])

    def test_the_same_seed_tells_the_same_story_twice(self):
        seed, labels = TO_A_DEATH
        self.play(seed, labels[:3])
        first = self.story()
        self.keep({}, clear=True)  # or the kept game would go on
        self.play(seed, labels[:3])
        self.assertStoryEqual(first, self.story())


if __name__ == "__main__":
    unittest.main()
