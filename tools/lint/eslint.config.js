// ESLint's recommended rules for the tree's JavaScript, with the globals each
// kind of script meets: the page's modules in the browser, beside the
// emscripten module, the generated texts and the unit's model; the page's
// service worker; the tests' and the benchmark's
// drivers in node; the WebHID stand-in in the browser, beside the unit model.
'use strict';

const js = require('@eslint/js');

const browser = {
  window: 'readonly',
  document: 'readonly',
  navigator: 'readonly',
  console: 'readonly',
  setTimeout: 'readonly',
  clearTimeout: 'readonly',
  URL: 'readonly',
  Blob: 'readonly',
  Event: 'readonly',
  EventTarget: 'readonly',
  MessageChannel: 'readonly',
  ImageData: 'readonly',
  performance: 'readonly',
  DOMException: 'readonly',
  Navigator: 'readonly',
  fetch: 'readonly',
};
const node = {
  require: 'readonly',
  module: 'writable',
  process: 'readonly',
  console: 'readonly',
  Buffer: 'readonly',
  URL: 'readonly',
  __dirname: 'readonly',
  setTimeout: 'readonly',
  clearTimeout: 'readonly',
  setInterval: 'readonly',
  clearInterval: 'readonly',
};

module.exports = [
  js.configs.recommended,
  {
    files: ['web/page/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...browser, zova3: 'readonly', zova_texts: 'readonly', createUnitModel: 'readonly' },
    },
  },
  {
    // The service worker, written into sw.js after the site's table.
    files: ['web/page/worker.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        self: 'readonly',
        caches: 'readonly',
        fetch: 'readonly',
        Request: 'readonly',
        URL: 'readonly',
        site: 'readonly',
      },
    },
  },
  {
    // Bundled by emscripten into zova3.js, where Module is the module being built.
    files: ['web/webhid.js'],
    languageOptions: { sourceType: 'script', globals: { ...browser, Module: 'readonly' } },
  },
  {
    files: ['tests/web/*.js', 'bench/*.js', 'tools/lint/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: node },
  },
  {
    files: ['tests/web/fake_webhid.js'],
    languageOptions: { sourceType: 'script', globals: { ...browser, createUnitModel: 'readonly' } },
  },
];
