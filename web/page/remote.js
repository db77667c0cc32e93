// The remote: its keys in the panel's order, each sent to the unit when
// clicked.
import { $, call, on_enable, operation, state, tables } from './common.js';
import { lose_unit } from './connection.js';
import { on_texts, tr } from './language.js';

const keys = [];

function send_key(code) {
  operation(async () => {
    if (!state.connected) return;
    if ((await call('web_key', [code])) < 0) lose_unit();
  });
}

// The keys by the faces the remote window shows; an arrow is named in words
// for a screen reader.
export function start_remote() {
  const spoken_arrows = () => ({
    '↖': tr('remote', '左上'),
    '↗': tr('remote', '右上'),
    '↙': tr('remote', '左下'),
    '↘': tr('remote', '右下'),
    '▲': tr('remote', '上'),
    '◀': tr('remote', '左'),
    '▶': tr('remote', '右'),
    '▼': tr('remote', '下'),
    '▲/◀': tr('remote', '上/左'),
    '▼/▶': tr('remote', '下/右'),
  });
  const show_faces = () => {
    const arrows = spoken_arrows();
    tables.keys.forEach((key, i) => {
      if (key.face in arrows) {
        keys[i].textContent = key.face;
        keys[i].className = 'symbol';
        keys[i].setAttribute('aria-label', arrows[key.face]);
      } else {
        keys[i].textContent = tr('remote keys', key.face);
      }
    });
  };
  for (const key of tables.keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = `key-${key.name}`;
    button.disabled = true;
    button.addEventListener('click', () => send_key(key.code));
    $('remote-keys').append(button);
    keys.push(button);
  }
  show_faces();
  on_texts(show_faces);
  on_enable(() => {
    for (const button of keys) button.disabled = !state.connected;
  });
}
