// The page's language and the windows' texts in it.
import { $, tables } from './common.js';

export const language = (navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en';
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

// The texts of the controls the page is written with.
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
  $('timing-load-label').textContent = tr('timing', 'data load');
  $('remote-heading').textContent = tr('remote', 'ZOVA-3　リモコン');
  $('remote-keys').setAttribute('aria-label', page_text('remote_keys'));
}
