// The capture window's read-out: the unit's picture, each line drawn as it
// arrives, stopped at the end of a line on request, and saved as the window
// saves it (a BMP from the cores' own writer) or as a PNG of the same pixels.
import { $, call, enable, on_enable, operation, state, tables, zova } from './common.js';
import { lose_unit } from './connection.js';
import { download } from './files.js';
import { on_texts, page_text, tr } from './language.js';

// Whether a read-out runs, whether the owner asked it to stop, and whether
// a picture was ever accepted (the store then holds one to save).
const capture = { reading: false, stop: false, taken: false };

function show_message(text) {
  $('capture-message').textContent = text;
}

// The canvas holds what the cores' store holds: a fresh picture is black
// until its lines arrive, as the store starts, so a stopped read-out saves
// the same pixels in either format.
function accepted(width, height) {
  const canvas = $('capture-picture');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  $('capture-progress').max = height;
  $('capture-progress').value = 0;
  capture.taken = true;
  show_message(
    tr('capture', '画面情報：水平SIZE= %1dot , 垂直SIZE= %2dot , RGB　24bit')
      .replace('%1', String(width))
      .replace('%2', String(height))
  );
}

// One line from the store (blue, green, red per pixel) onto the canvas;
// the answer says whether the read-out goes on.
function line(y, row) {
  const canvas = $('capture-picture');
  const width = row.length / 3;
  const pixels = new ImageData(width, 1);
  for (let x = 0; x < width; ++x) {
    pixels.data[x * 4] = row[x * 3 + 2];
    pixels.data[x * 4 + 1] = row[x * 3 + 1];
    pixels.data[x * 4 + 2] = row[x * 3];
    pixels.data[x * 4 + 3] = 255;
  }
  canvas.getContext('2d').putImageData(pixels, 0, y);
  $('capture-progress').value = y + 1;
  return !capture.stop;
}

// One capture, from the check that the unit can capture to the live picture
// given back; one operation on the unit.
export async function capture_picture() {
  if (!state.connected) return;
  capture.reading = true;
  capture.stop = false;
  enable();
  let end;
  try {
    end = await call('web_capture');
  } finally {
    capture.reading = false;
    enable();
  }
  switch (end) {
    case 0:
      break;
    case 1:
      show_message(page_text('capture_stopped'));
      break;
    case 2:
      show_message(tr('capture', '入力映像が無いか、不適切です。'));
      break;
    case 3:
      show_message(page_text('capture_not_ready'));
      break;
    case 4:
      show_message(tr('unit', 'ZOVA-3から応答がありません。'));
      break;
    default:
      show_message(tr('unit', 'ZOVA-3との接続が切れました。'));
      lose_unit();
  }
}

// The store as the capture window's "BMP保存" writes it, byte for byte.
function save_bmp() {
  if (zova.ccall('web_capture_bmp', 'number', [], []) !== 1) return;
  const bytes = zova.FS.readFile(tables.capture_bmp);
  zova.FS.unlink(tables.capture_bmp);
  download(bytes, 'capture.bmp', 'image/bmp');
}

// The canvas, which holds the store's pixels, as a PNG.
function save_png() {
  return new Promise((resolve) => {
    $('capture-picture').toBlob((blob) => {
      if (blob) download(blob, 'capture.png', 'image/png');
      resolve();
    }, 'image/png');
  });
}

export function show_capture_texts() {
  $('capture-heading').textContent = tr('vsadjust', 'キャプチャー');
  $('capture-start').textContent = tr('capture', 'キャプチャー');
  $('capture-stop').textContent = tr('capture', '停止');
  $('capture-bmp').textContent = tr('capture', 'BMP保存');
  $('capture-png').textContent = page_text('capture_png');
  $('capture-picture').setAttribute('aria-label', tr('capture', 'キャプチャー画像'));
}

export function start_capture() {
  zova.capture_hooks = { accepted, line };
  show_capture_texts();
  on_texts(show_capture_texts);
  on_enable(() => {
    $('capture-start').disabled = !state.connected || capture.reading;
    $('capture-stop').disabled = !capture.reading;
    $('capture-bmp').disabled = !capture.taken || capture.reading;
    $('capture-png').disabled = !capture.taken || capture.reading;
  });
  $('capture-start').addEventListener('click', () => operation(capture_picture));
  // Heard at once, while the read-out runs: it ends after the line in hand.
  $('capture-stop').addEventListener('click', () => {
    capture.stop = true;
  });
  $('capture-bmp').addEventListener('click', () => operation(save_bmp));
  $('capture-png').addEventListener('click', () => operation(save_png));
}
