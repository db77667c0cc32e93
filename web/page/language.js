// The page's language and the windows' texts in it: the browser's language
// at first, English or Japanese as the owner switches, remembered.
import { $, tables } from './common.js';

const key = 'zova3-language';
const languages = ['en', 'ja'];

function first_language() {
  try {
    const kept = window.localStorage.getItem(key);
    if (languages.includes(kept)) return kept;
  } catch {
    // No storage (a private window may refuse it): the browser's language.
  }
  return (navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en';
}

export let language = first_language();
document.documentElement.lang = language;

// A text in the page's language, found as the programs find it: by its
// context and its source text in the catalogues (texts.js).
export function tr(context, source) {
  const text = zova_texts[language][context + '\u0004' + source];
  if (text === undefined) {
    console.error(`no text for ${context}: ${source}`);
    return source;
  }
  return text;
}

// One of the page's own texts, by its name in the cores' table.
export const page_text = (id) => tr('web', tables.texts[id]);

// Each part puts its texts in place again when the language changes.
const texters = [];
export function on_texts(texter) {
  texters.push(texter);
}

// The owner's switch: every text at once, and the choice kept.
export function set_language(chosen) {
  if (!languages.includes(chosen)) return;
  language = chosen;
  document.documentElement.lang = chosen;
  try {
    window.localStorage.setItem(key, chosen);
  } catch {
    // Not kept, but switched.
  }
  show_texts();
}

// The texts of the controls the page is written with, then every part's.
export function show_texts() {
  document.title = tr('vsadjust', 'ZOVA-3 映像信号調整TOOL Ver 1.11');
  $('title').textContent = document.title;
  $('connect').textContent = page_text('connect');
  $('status').setAttribute('aria-label', tr('vsadjust', '接続状態'));
  $('trace-download').textContent = page_text('trace_download');
  $('timing-heading').textContent = tr('timing', '入出力映像信号調整');
  $('timing-open').textContent = tr('vsadjust', '入出力映像信号調整');
  $('timing-close').textContent = page_text('timing_close');
  $('timing-save').textContent = tr('timing', 'data save');
  $('timing-load-button').textContent = tr('timing', 'data load');
  $('remote-heading').textContent = tr('remote', 'ZOVA-3　リモコン');
  $('remote-keys').setAttribute('aria-label', page_text('remote_keys'));
  $('languages').setAttribute('aria-label', page_text('language'));
  for (const l of languages) $(`language-${l}`).setAttribute('aria-pressed', String(l === language));
  for (const texter of texters) texter();
}

export function start_language() {
  for (const l of languages) $(`language-${l}`).addEventListener('click', () => set_language(l));
}
