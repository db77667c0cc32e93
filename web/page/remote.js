// The remote: its keys in the panel's order, each sent to the unit when
// clicked.
import { $, call, on_enable, operation, state, tables } from './common.js';
import { lose_unit } from './connection.js';
import { tr } from './language.js';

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
  const spoken_arrows = {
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
  };
  for (const key of tables.keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = `key-${key.name}`;
    button.disabled = true;
    if (key.face in spoken_arrows) {
      button.textContent = key.face;
      button.className = 'symbol';
      button.setAttribute('aria-label', spoken_arrows[key.face]);
    } else {
      button.textContent = tr('remote keys', key.face);
    }
    button.addEventListener('click', () => send_key(key.code));
    $('remote-keys').append(button);
    keys.push(button);
  }
  on_enable(() => {
    for (const button of keys) button.disabled = !state.connected;
  });
}
