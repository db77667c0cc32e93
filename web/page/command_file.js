// vsadjust's command-file load: a file the owner picks, refused as the
// programs refuse it before anything is sent, else written into the unit's
// flash at the command-file address and verified by the unit's check sum.
import { $, call, enable, file_button, on_enable, operation, state, tables, zova } from './common.js';
import { lose_unit } from './connection.js';
import { underGuard } from './guard.js';
import { on_texts, tr } from './language.js';

let loading = false;

function show_message(text) {
  $('command-file-message').textContent = text;
}

const hex = (v) => v.toString(16).toUpperCase();

// The status line follows the offset of the frame being sent, but only about
// four times a second, as fast as anyone can read a changing number; the
// last offset is always shown when the download ends.
const offset_interval_ms = 250;
let shown_at = -Infinity;
let last_offset = null;

function show_offset() {
  if (last_offset === null) return;
  show_message(tr('flash', '%1byte').replace('%1', hex(last_offset)));
  last_offset = null;
  shown_at = performance.now();
}

// What the download reports as it goes: its stages, each frame's offset and
// the share of the bytes on their way.
function flash_event(what, a, b) {
  switch (what) {
    case 0:
      show_message(tr('flash', 'Erace'));
      break;
    case 1:
      show_message(tr('flash', 'Download'));
      break;
    case 2:
      show_offset();
      show_message(tr('flash', 'Download End'));
      break;
    case 3:
      show_message(tr('flash', 'check sum start'));
      break;
    case 4:
      last_offset = a;
      if (performance.now() - shown_at >= offset_interval_ms) show_offset();
      break;
    case 5:
      $('command-file-progress').max = b;
      $('command-file-progress').value = a;
      break;
  }
}

// flash::command_file_refusal's file that could not be opened, which the
// page words itself; the cores word the others.
const cannot_open = 1;
const failure_file = 1;

// The line that tells how the load ended: both sums and whether they agree,
// in vsadjust's own spelling.
function verification_line(ok, unit_sum, file_sum) {
  if (ok) {
    return tr('flash', 'Chack sum=%1  Write OK  rom=%2 file=%3')
      .replace('%1', hex(file_sum).padStart(4, '0'))
      .replace('%2', hex(unit_sum))
      .replace('%3', hex(file_sum));
  }
  return tr('flash', 'Write error  rom=%1 file=%2').replace('%1', hex(unit_sum)).replace('%2', hex(file_sum));
}

// One command-file load of the file's bytes, read before the check so that
// what is checked is what is written; one operation on the unit. No more is
// read than the programs ever write (a byte over it, so that the check sees
// a file too long): a huge file cannot fill the page's memory.
export async function load_command_file(file) {
  if (!state.connected) return;
  const bytes = new Uint8Array(await file.slice(0, tables.file_length_limit + 1).arrayBuffer());
  const at = zova._malloc(Math.max(bytes.length, 1));
  zova.HEAPU8.set(bytes, at);
  const refusal = zova.ccall('web_command_file_check', 'number', ['number', 'number'], [at, bytes.length]);
  zova._free(at);
  if (refusal === cannot_open) {
    show_message(tr('flash', 'ファイル オープン　エラー'));
    return;
  }
  const refused = zova.ccall('web_command_file_refusal_text', 'string', ['number'], [refusal]);
  if (refused !== '') {
    show_message(tr('vsadjust', refused));
    return;
  }
  loading = true;
  shown_at = -Infinity;
  last_offset = null;
  $('command-file-progress').value = 0;
  enable();
  let result;
  try {
    result = await call('web_command_file_load');
  } finally {
    loading = false;
    enable();
  }
  if (result < 0) {
    lose_unit();
    return;
  }
  show_offset();
  if (zova.ccall('web_command_file_failure', 'number', [], []) === failure_file) {
    show_message(tr('flash', 'ファイル オープン　エラー'));
    return;
  }
  show_message(
    verification_line(
      result === 0,
      zova.ccall('web_command_file_unit_sum', 'number', [], []),
      zova.ccall('web_command_file_file_sum', 'number', [], [])
    )
  );
}

export function show_command_file_texts() {
  $('command-file-heading').textContent = tr('vsadjust', 'zova cmd　load');
  $('command-file-button').textContent = tr('vsadjust', 'ファイルを開く');
}

export function start_command_file() {
  zova.flash_hooks = { event: flash_event };
  show_command_file_texts();
  on_texts(show_command_file_texts);
  file_button('command-file-button', 'command-file');
  on_enable(() => {
    $('command-file').disabled = !state.connected || loading;
    $('command-file-button').disabled = $('command-file').disabled;
  });
  $('command-file').addEventListener('change', () => {
    const input = $('command-file');
    const file = input.files[0];
    input.value = '';
    if (!file) return;
    // A write to the unit's flash: kept awake, and the tab asks before it closes.
    const what = $('command-file-heading').textContent;
    operation(() => underGuard({ write: true, what }, () => load_command_file(file)));
  });
}
