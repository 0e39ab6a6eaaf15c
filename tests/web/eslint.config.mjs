// ESLint on the page's modules and the tests' own scripts: its recommended
// rules, with the browser's globals and the one the game's runtime needs
// (Module). ESLint, its rules and the globals come from the checkers
// installed in the build tree (MORDAVEL_CHECKERS, tests/web/CMakeLists.txt).
import {createRequire} from 'node:module';
import path from 'node:path';

const checkers = process.env.MORDAVEL_CHECKERS;
if (!checkers) throw new Error('MORDAVEL_CHECKERS names the folder npm ci installed the checkers in');
const require = createRequire(path.resolve(checkers, 'node_modules', 'eslint.config.mjs'));
const js = require('@eslint/js');
const globals = require('globals');

export default [
  js.configs.recommended,
  {
    files: ['ui/web/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: {...globals.browser, Module: 'readonly'},
    },
  },
  {
    // The service worker, written out with the build's name and files.
    files: ['ui/web/web_worker.js'],
    languageOptions: {sourceType: 'script', globals: globals.serviceworker},
  },
  {
    files: ['tests/web/**/*.mjs'],
    languageOptions: {sourceType: 'module', globals: globals.node},
  },
];
