// The firmware update, as vsupdate runs it: the owner gives the package with
// its images (files picked together, a folder, or files dropped on the page),
// the cores check the whole package as the programs do and the page shows the
// plan; nothing is erased before all of it passes. The write runs under the
// unit's lock, kept awake, with a journal that offers the same package again
// after a cut.
import { $, enable, file_button, on_enable, operation, state, zova } from './common.js';
import { lose_unit } from './connection.js';
import { refused, underGuard } from './guard.js';
import { clear_journal, digest_of, journal, keep_package, kept_package, note_entry } from './journal.js';
import { on_texts, page_text, tr } from './language.js';

// Every file the owner gave, by its path inside what was given (a folder's
// own name left out), its bytes read whole before anything is checked.
let given = new Map();
// The package as last checked: its path among the given files, its digest,
// the files written into the cores' file system, and the plan.
let checked = null;
let runs = 0;
let running = false;

const hex = (v, digits) => '0x' + v.toString(16).toUpperCase().padStart(digits, '0');
const seconds = (ms) => (ms / 1000).toFixed(1);
const folder_of = (path) => path.slice(0, path.lastIndexOf('/') + 1);
const entry_named = (position, name) => tr('vsupdate', '%1番目 %2').replace('%1', position).replace('%2', name);

function message(text) {
  $('update-message').textContent = text;
}

// A name inside the package as a path inside its folder, or null for one
// that would leave it (the cores then refuse the entry themselves).
function inside_path(name) {
  const path = name.replace(/\\/g, '/');
  const parts = path.split('/');
  if (path.startsWith('/') || /^.:/.test(path) || parts.some((p) => p === '..' || p === '')) return null;
  return path;
}

// The given file an entry names, as the programs find it, and also when only
// the Unicode form differs (macOS gives decomposed names) or, when that is
// unique, only the case.
function find_file(name, files) {
  if (files.has(name)) return name;
  const nfc = (s) => s.normalize('NFC');
  const same_form = [...files.keys()].filter((k) => nfc(k) === nfc(name));
  if (same_form.length > 0) return same_form[0];
  const same_letters = [...files.keys()].filter((k) => nfc(k).toLowerCase() === nfc(name).toLowerCase());
  return same_letters.length === 1 ? same_letters[0] : null;
}

// A folder of the cores' file system and everything in it.
function remove_tree(folder) {
  if (!zova.FS.analyzePath(folder).exists) return;
  for (const name of zova.FS.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = `${folder}/${name}`;
    if (zova.FS.isDir(zova.FS.stat(path).mode)) remove_tree(path);
    else zova.FS.unlink(path);
  }
  zova.FS.rmdir(folder);
}

function put_file(path, bytes) {
  const folder = path.slice(0, path.lastIndexOf('/'));
  if (folder) zova.FS.mkdirTree(folder);
  zova.FS.writeFile(path, bytes);
}

const ccall_string = (name, args) =>
  zova.ccall(
    name,
    'string',
    args.map(() => 'string'),
    args
  );

function show_plan(plan) {
  const list = $('update-plan');
  list.replaceChildren();
  let bytes = 0;
  let ms = 0;
  for (const e of plan.entries) {
    const item = document.createElement('li');
    item.id = `update-entry-${e.position}`;
    item.textContent = page_text('update_entry_plan')
      .replace('%1', e.position)
      .replace('%2', e.kind)
      .replace('%3', e.name)
      .replace('%4', hex(e.start, 6))
      .replace('%5', hex(e.start + e.length - 1, 6))
      .replace('%6', e.length)
      .replace('%7', seconds(e.milliseconds));
    list.append(item);
    bytes += e.length;
    ms += e.milliseconds;
  }
  $('update-total').textContent =
    plan.entries.length > 0 ? page_text('update_total').replace('%1', bytes).replace('%2', seconds(ms)) : '';
}

// The given files checked as a package: the one package among them, every
// image it names found, all of it in the cores' file system, and the whole
// package checked there as the programs check it.
function check_given() {
  checked = null;
  $('update-plan').replaceChildren();
  $('update-total').textContent = '';
  $('update-missing').textContent = '';
  const packages = [...given.keys()].filter((p) => p.toLowerCase().endsWith('.z3b'));
  if (packages.length !== 1) {
    message(page_text('update_one_package'));
    return;
  }
  const package_path = packages[0];
  const beside = new Map();
  const folder = folder_of(package_path);
  for (const [path, bytes] of given) {
    if (path.startsWith(folder) && path !== package_path) beside.set(path.slice(folder.length), bytes);
  }
  // Each check in a folder of its own: nothing of an earlier one can be
  // taken for an image of this one.
  remove_tree(`/update/${runs}`);
  runs += 1;
  const root = `/update/${runs}`;
  const package_name = package_path.slice(folder.length);
  put_file(`${root}/${package_name}`, given.get(package_path));
  const files = new Map([[package_path, given.get(package_path)]]);
  const missing = [];
  const { names } = JSON.parse(ccall_string('web_update_names', [`${root}/${package_name}`]));
  for (const name of names) {
    const path = inside_path(name);
    if (path === null) continue;
    const found = find_file(path, beside);
    if (found === null) {
      missing.push(name);
      continue;
    }
    put_file(`${root}/${path}`, beside.get(found));
    files.set(folder + found, beside.get(found));
  }
  if (missing.length > 0) {
    $('update-missing').textContent = page_text('update_missing').replace('%1', missing.join(', '));
    message('');
    return;
  }
  const plan = JSON.parse(ccall_string('web_update_check', [`${root}/${package_name}`]));
  // Why it is refused comes in the update window's words, from the cores.
  if (plan.refused !== null) {
    message(`${package_name}  ${tr('vsupdate', plan.refused)}`);
    return;
  }
  if (plan.failure) {
    const f = plan.failure;
    const cause = tr('vsupdate', f.cause).replace('%1', f.kind);
    message(
      tr('vsupdate', '%1番目: %2　何も書き込んでいません。')
        .replace('%1', f.position)
        .replace('%2', `${f.name || f.kind}  ${cause}`)
    );
    return;
  }
  show_plan(plan);
  message('');
  checked = { package_path, files, plan };
}

// Reads every byte of the files given before anything looks at them, then
// checks the package again with everything given so far.
async function take_files(list) {
  const read = await Promise.all(list.map(async ({ file, path }) => [path, new Uint8Array(await file.arrayBuffer())]));
  for (const [path, bytes] of read) given.set(path, bytes);
  check_given();
  enable();
}

// A folder's files by their path inside it.
const inside_folder = (path) => path.slice(path.indexOf('/') + 1);

async function folder_files(handle, prefix, out) {
  for await (const [name, child] of handle.entries()) {
    if (child.kind === 'file') out.push({ file: await child.getFile(), path: prefix + name });
    else await folder_files(child, `${prefix}${name}/`, out);
  }
  return out;
}

// Dropped files and folders, each dropped folder's files by their path inside it.
async function dropped_files(entries) {
  const out = [];
  const children = async (folder) => {
    const reader = folder.createReader();
    const all = [];
    for (;;) {
      const batch = await new Promise((ok, fail) => reader.readEntries(ok, fail));
      if (batch.length === 0) return all;
      all.push(...batch);
    }
  };
  const walk = async (entry, prefix) => {
    if (entry.isFile) {
      out.push({ file: await new Promise((ok, fail) => entry.file(ok, fail)), path: prefix + entry.name });
      return;
    }
    for (const child of await children(entry)) await walk(child, `${prefix}${entry.name}/`);
  };
  for (const entry of entries) {
    if (entry.isDirectory) {
      for (const child of await children(entry)) await walk(child, '');
    } else {
      await walk(entry, '');
    }
  }
  return out;
}

// The bars and the tab's title, a few times a second: each change makes the
// browser lay out and paint the page again, which would take the link's time.
let shown_at = -Infinity;
function show_progress(done_bytes, total_bytes, entry_done, entry_length, now = false) {
  const at = window.performance.now();
  if (!now && at - shown_at < 250) return;
  shown_at = at;
  const overall = total_bytes > 0 ? Math.min(1, done_bytes / total_bytes) : 0;
  $('update-overall').value = Math.round(overall * 1000);
  $('update-entry').value = entry_length > 0 ? Math.round((entry_done / entry_length) * 1000) : 0;
  document.title = `${Math.round(overall * 100)}% ${tr('vsupdate', 'ZOVA-3のアップデート：%1').replace('%1', checked_name())}`;
}

const checked_name = () => (checked ? checked.package_path.slice(folder_of(checked.package_path).length) : '');

function way_back(entries, cut_position) {
  const done = entries.filter((e) => e.position < cut_position).map((e) => entry_named(e.position, e.name));
  const cut = entries.find((e) => e.position === cut_position);
  return tr(
    'vsupdate',
    '完了：%1　中断：%2　ZOVA-3の電源を切らず、接続したままにしてください。同じパッケージをもう一度実行すると、すべてのイメージを書き直します。'
  )
    .replace('%1', done.length > 0 ? done.join('、') : tr('vsupdate', 'なし'))
    .replace('%2', cut ? entry_named(cut.position, cut.name) : '');
}

function offer_rerun(note) {
  $('update-cut').hidden = false;
  $('update-cut-text').textContent = way_back(note.entries, note.position);
}

// The write of the checked package, entry by entry, with the journal noted
// before each entry's first frame.
async function write_checked() {
  const { plan, files, package_path } = checked;
  const title = document.title;
  const digest = await digest_of(files.get(package_path));
  await keep_package(digest, package_path, files);
  const entries = plan.entries.map((e) => ({ position: e.position, name: e.name, start: e.start }));
  const total = plan.entries.reduce((sum, e) => sum + e.length, 0);
  let index = -1;
  let before = 0;
  $('update-sums').replaceChildren();
  $('update-cut').hidden = true;
  $('update-mcu').hidden = true;
  message(tr('vsupdate', 'ZOVA-3の電源を切らないでください。'));
  zova.on_update = (event) => {
    if (event.event === 'entry') {
      if (index >= 0) before += plan.entries[index].length;
      index += 1;
      const e = plan.entries[index];
      note_entry({ digest, position: e.position, name: e.name, address: e.start, entries });
      show_progress(before, total, 0, e.length, true);
    } else if (event.event === 'progress') {
      show_progress(before + event.done, total, event.done, event.length);
    } else if (event.event === 'finished' && index >= 0) {
      const e = plan.entries[index];
      const item = document.createElement('li');
      item.textContent = page_text('update_sum')
        .replace('%1', e.position)
        .replace('%2', e.name)
        .replace('%3', hex(event.unit_sum, 4))
        .replace('%4', hex(event.file_sum, 4));
      $('update-sums').append(item);
      if (event.ok) show_progress(before + e.length, total, e.length, e.length, true);
    }
  };
  running = true;
  enable();
  let outcome;
  try {
    outcome = JSON.parse(await zova.ccall('web_update_run', 'string', [], [], { async: true }));
  } finally {
    zova.on_update = null;
    running = false;
    document.title = title;
  }
  if (outcome.result === 'done') {
    clear_journal();
    message(tr('vsupdate', 'アップデート　正常終了'));
    if (outcome.microcontroller_image) offer_microcontroller_write();
  } else {
    message(tr('vsupdate', '書き込みエラーが発生しました。'));
    if (outcome.cut !== undefined) offer_rerun({ entries, position: outcome.cut });
    if (outcome.failure === 'lost_unit') lose_unit();
  }
  enable();
}

const mcu_instructions =
  'マイコン書き込みボタンを押してください。\nマイコン書き込み中はZOVA-3の電源を切らないでください\n。\n';
const mcu_wait = 'ZOVA-3のLEDが点滅終了するまでお待ちください。\n点滅終了後、本ソフトを終了してください。';

function offer_microcontroller_write() {
  $('update-mcu').hidden = false;
  $('update-mcu-text').textContent = tr('microcontroller', mcu_instructions);
  $('update-mcu-write').disabled = false;
}

// The dialog's button: the one frame, then the instructions to wait; the page
// says the unit is back when the browser sees it arrive again.
function microcontroller_write() {
  operation(() =>
    underGuard({ write: true, what: tr('microcontroller', 'ZOVA-3のマイコン書き込みの開始') }, async () => {
      if (!state.connected) return;
      $('update-mcu-write').disabled = true;
      $('update-mcu-text').textContent = tr('microcontroller', mcu_wait);
      if (navigator.hid) {
        const back = () => {
          navigator.hid.removeEventListener('connect', back);
          message(page_text('unit_back'));
        };
        navigator.hid.addEventListener('connect', back);
      }
      if ((await zova.ccall('web_mcu_write', 'number', [], [], { async: true })) < 0) lose_unit();
    })
  );
}

function write_clicked() {
  operation(async () => {
    if (!checked || !state.connected || running) return;
    const result = await underGuard({ write: true, what: page_text('update_what') }, write_checked);
    if (result === refused) enable();
  });
}

// The journal's package, from IndexedDB, checked and written again.
function rerun_clicked() {
  const note = journal();
  if (!note) return;
  operation(async () => {
    const kept = await kept_package(note.digest);
    if (!kept) {
      $('update-cut').hidden = true;
      clear_journal();
      message(page_text('update_one_package'));
      return;
    }
    given = kept.files;
    check_given();
    enable();
    if (!checked || !state.connected) return;
    await underGuard({ write: true, what: page_text('update_what') }, write_checked);
  });
}

export function show_update_texts() {
  $('update-heading').textContent = page_text('update_heading');
  $('update-files-button').textContent = page_text('update_files');
  $('update-folder').textContent = page_text('update_folder');
  $('update-drop').textContent = page_text('update_drop');
  $('update-write').textContent = tr('vsupdate', 'アップデート');
  $('update-overall-label').textContent = tr('vsupdate', '進行状況');
  $('update-entry-label').textContent = page_text('update_entry_progress');
  $('update-mcu-heading').textContent = tr('microcontroller', 'ZOVA-3 CPU書き込み');
  $('update-mcu-write').textContent = tr('microcontroller', 'マイコン　書き込み');
  $('update-mcu-cancel').textContent = tr('microcontroller', 'キャンセル');
  $('update-rerun').textContent = page_text('rerun');
}

export function start_update() {
  show_update_texts();
  on_texts(show_update_texts);
  file_button('update-files-button', 'update-files');
  on_enable(() => {
    $('update-write').disabled = !(checked && state.connected && !running);
    $('update-rerun').disabled = !(state.connected && !running);
    $('update-files').disabled = running;
    $('update-files-button').disabled = running;
    $('update-folder').disabled = running;
  });
  $('update-files').addEventListener('change', () => {
    const input = $('update-files');
    const list = Array.from(input.files, (file) => ({ file, path: file.webkitRelativePath || file.name }));
    input.value = '';
    operation(() => take_files(list));
  });
  $('update-folder-input').addEventListener('change', () => {
    const input = $('update-folder-input');
    const list = Array.from(input.files, (file) => ({ file, path: inside_folder(file.webkitRelativePath) }));
    input.value = '';
    given = new Map();
    operation(() => take_files(list));
  });
  // The browser's directory picker where it has one, else the folder input.
  $('update-folder').addEventListener('click', () => {
    if (!window.showDirectoryPicker) {
      $('update-folder-input').click();
      return;
    }
    window
      .showDirectoryPicker()
      .then((handle) =>
        operation(async () => {
          given = new Map();
          await take_files(await folder_files(handle, '', []));
        })
      )
      .catch(() => {});
  });
  const zone = $('update');
  zone.addEventListener('dragover', (event) => event.preventDefault());
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    // The dropped entries are the page's only while the event lasts: taken
    // now, read when the operation's turn comes.
    const entries = Array.from(event.dataTransfer.items || [])
      .map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
      .filter(Boolean);
    operation(async () => take_files(await dropped_files(entries)));
  });
  $('update-write').addEventListener('click', write_clicked);
  $('update-rerun').addEventListener('click', rerun_clicked);
  $('update-mcu-write').addEventListener('click', microcontroller_write);
  $('update-mcu-cancel').addEventListener('click', () => {
    $('update-mcu').hidden = true;
  });
  // A write that was cut, in this tab or one before it: the same package again.
  const note = journal();
  if (note) offer_rerun(note);
}
