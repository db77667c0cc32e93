// The timing profiles the page keeps in the browser: each a timing data file
// with a name, as the programs keep them, so that a profile moves between the
// page and the programs as a file. Apply sends what the data load sends. The
// profiles tuned for the input picture the unit reports are marked when the
// owner asks; nothing is applied by itself.
import { $, call, enable, file_button, on_enable, operation, state, zova } from './common.js';
import { lose_unit } from './connection.js';
import { on_texts, page_text, tr } from './language.js';
import { download } from './files.js';
import { load_timing_bytes } from './timing.js';

const key = 'zova3-timing-profiles';
const file_size = 257;
const loaded_bytes = 256;

const to_hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
const from_hex = (hex) => new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16)));

// Every profile, by name: its note, the input it was tuned for and its bytes.
// A store another page left damaged is no store: the list starts empty.
function stored() {
  try {
    const profiles = JSON.parse(window.localStorage.getItem(key) || '{}');
    return profiles && typeof profiles === 'object' ? profiles : {};
  } catch {
    return {};
  }
}
const keep = (profiles) => window.localStorage.setItem(key, JSON.stringify(profiles));

// A timing data file's bytes as a profile keeps them: the first 257, the
// 257th zero when a shorter file has none, as the programs store them.
function as_profile_bytes(bytes) {
  const kept = new Uint8Array(file_size);
  kept.set(bytes.subarray(0, file_size));
  return kept;
}

const chosen = () => $('profile-list').value;

// The input picture the unit reported when last asked, as its counts (pixels
// less 7, lines less 10); null when it reported none or was never asked.
let input = null;

const tuned_for_input = (profile) =>
  input !== null && profile.input != null && profile.input.h === input.h && profile.input.v === input.v;

// Asks the unit for its input picture: one frame, in the owner's operation.
// Undefined when the unit went away.
async function reported_input() {
  const answer = await call('web_picture_info');
  if (answer < 0) {
    lose_unit();
    return undefined;
  }
  return answer === 1
    ? { h: zova.ccall('web_picture_h', 'number', [], []), v: zova.ccall('web_picture_v', 'number', [], []) }
    : null;
}

// Marks the profiles tuned for what the unit reports now.
export async function match_input() {
  if (!state.connected) return;
  const reported = await reported_input();
  if (reported === undefined) return;
  input = reported;
  show_list();
}

function show_list(select_name) {
  const list = $('profile-list');
  const keep_name = select_name ?? chosen();
  list.replaceChildren();
  const profiles = stored();
  for (const name of Object.keys(profiles).sort()) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = tuned_for_input(profiles[name])
      ? tr('timing profiles', '%1 (入力に合う)').replace('%1', name)
      : name;
    option.selected = name === keep_name;
    list.append(option);
  }
  enable();
}

// The data load's steps with the profile's bytes.
async function apply(name) {
  const profile = stored()[name];
  if (!profile || !state.connected || !state.timing_open) return;
  await load_timing_bytes(from_hex(profile.data).subarray(0, loaded_bytes));
}

export function show_profile_texts() {
  $('profiles-heading').textContent = tr('timing profiles', 'タイミングプロファイル');
  $('profile-apply').textContent = tr('timing profiles', '適用');
  $('profile-save').textContent = tr('timing profiles', '名前を付けて保存...');
  $('profile-rename').textContent = tr('timing profiles', '名前の変更...');
  $('profile-delete').textContent = tr('timing profiles', '削除');
  $('profile-export').textContent = page_text('profile_export');
  $('profile-match').textContent = tr('timing profiles', '入力に合うもの');
  $('profile-import-button').textContent = page_text('profile_import');
}

export function start_profiles() {
  show_profile_texts();
  on_texts(show_profile_texts);
  file_button('profile-import-button', 'profile-import');
  on_enable(() => {
    const one = chosen() !== '';
    $('profile-apply').disabled = !(one && state.connected && state.timing_open);
    $('profile-save').disabled = !state.timing_open;
    $('profile-rename').disabled = !one;
    $('profile-delete').disabled = !one;
    $('profile-export').disabled = !one;
    $('profile-match').disabled = !state.connected;
  });
  $('profile-list').addEventListener('change', enable);
  $('profile-apply').addEventListener('click', () => operation(() => apply(chosen())));

  $('profile-match').addEventListener('click', () => operation(match_input));

  // The table as it stands, as the window's "data save" writes it, with the
  // input picture the unit reports, as zova3's save records it; saved while
  // the unit is away, a profile keeps the input it had.
  $('profile-save').addEventListener('click', () =>
    operation(async () => {
      const name = window.prompt(tr('timing profiles', 'プロファイルを保存'), chosen());
      if (!name) return;
      const profiles = stored();
      if (
        profiles[name] &&
        !window.confirm(tr('timing profiles', 'プロファイル %1 はすでにあります。置き換えますか?').replace('%1', name))
      ) {
        return;
      }
      const at = zova.ccall('web_timing_file_content', 'number', [], []);
      const size = zova.ccall('web_timing_file_size', 'number', [], []);
      const data = to_hex(zova.HEAPU8.slice(at, at + size));
      const reported = state.connected ? await reported_input() : undefined;
      // Read again after the unit's answer: another tab may have saved meanwhile.
      const latest = stored();
      const kept = latest[name] || { note: '', input: null };
      latest[name] = { ...kept, input: reported === undefined ? kept.input : reported, data };
      keep(latest);
      show_list(name);
    })
  );
  $('profile-rename').addEventListener('click', () => {
    const old_name = chosen();
    const name = window.prompt(tr('timing profiles', 'プロファイルの名前を変更'), old_name);
    const profiles = stored();
    if (!name || name === old_name || profiles[name] || !profiles[old_name]) return;
    profiles[name] = profiles[old_name];
    delete profiles[old_name];
    keep(profiles);
    show_list(name);
  });
  $('profile-delete').addEventListener('click', () => {
    const name = chosen();
    if (!window.confirm(tr('timing profiles', 'プロファイル %1 を削除しますか?').replace('%1', name))) return;
    const profiles = stored();
    delete profiles[name];
    keep(profiles);
    show_list('');
  });
  $('profile-export').addEventListener('click', () => {
    const profile = stored()[chosen()];
    if (profile) download(from_hex(profile.data), `${chosen()}.bin`, 'application/octet-stream');
  });

  // A timing data file becomes a profile named after it; one that a load
  // would refuse (shorter than 256 bytes) is refused here too.
  $('profile-import').addEventListener('change', () => {
    const input = $('profile-import');
    const file = input.files[0];
    input.value = '';
    if (!file) return;
    operation(async () => {
      const bytes = new Uint8Array(await file.slice(0, file_size).arrayBuffer());
      if (bytes.length < loaded_bytes) return;
      const name = file.name.replace(/\.[^.]*$/, '') || file.name;
      const profiles = stored();
      if (profiles[name]) return;
      profiles[name] = { note: '', input: null, data: to_hex(as_profile_bytes(bytes)) };
      keep(profiles);
      show_list(name);
    });
  });
  show_list();
}
