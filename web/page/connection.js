// Finding the unit and the start-up check: the units the browser granted the
// page, checked with no click when there is one, chosen by the owner when
// there are several; a unit plugged in later is checked once, a pulled one
// is reported at once. Nothing is sent while the page idles.
import { $, call, enable, on_enable, operation, state, tables, zova } from './common.js';
import { refused, underGuard } from './guard.js';
import { on_texts, page_text, tr } from './language.js';

// The status line, kept as a text in the page's language.
let status = () => '';
export function show_status(text) {
  status = typeof text === 'function' ? text : () => text;
  $('status').textContent = status();
}

const not_connected = () => tr('vsadjust', 'ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ');
const plug_in = () => page_text('plug_in');

// The unit went away: the operation ends with the windows' text, and
// nothing more is sent until the check has found a unit again. The timing
// window stays open, as the window does: its table can still be saved.
export function lose_unit() {
  state.connected = false;
  show_status(() => tr('unit', 'ZOVA-3との接続が切れました。'));
  enable();
}

const accepted = (device) => tables.units.some((u) => u.vendor === device.vendorId && u.product === device.productId);
const filters = () => tables.units.map((u) => ({ vendorId: u.vendor, productId: u.product }));

// The units granted to the page, in the order the browser gives them (the
// order they were granted): WebHID tells units apart by nothing else, so a
// name the owner gives is kept by that place.
let units = [];
let in_use = null;
// The WebHID device the link talks to (the page's model in a trial), or
// null: what a part that locks the unit for a long write keys its lock by.
export const unit_in_use = () => in_use;
const names_key = 'zova3-unit-names';
const unit_key = (i) => {
  const d = units[i];
  const same = units.slice(0, i + 1).filter((u) => u.vendorId === d.vendorId && u.productId === d.productId);
  return `${d.vendorId}:${d.productId}:${same.length}`;
};
function names() {
  try {
    const kept = JSON.parse(window.localStorage.getItem(names_key) || '{}');
    return kept && typeof kept === 'object' ? kept : {};
  } catch {
    return {};
  }
}
function unit_label(i) {
  const plain = `${units[i].productName || 'ZOVA-3'} ${i + 1}`;
  const name = names()[unit_key(i)];
  return name ? `${name} (${plain})` : plain;
}

function draw_units() {
  const list = $('unit-list');
  list.replaceChildren();
  if (units.length > 1 && !units.includes(in_use)) {
    const none = document.createElement('option');
    none.value = '';
    none.textContent = page_text('unit_choose');
    list.append(none);
  }
  units.forEach((device, i) => {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = unit_label(i);
    option.selected = device === in_use;
    list.append(option);
  });
  $('units').hidden = units.length === 0;
}

async function find_units() {
  units = (await navigator.hid.getDevices()).filter(accepted);
  draw_units();
}

// The unit the list shows chosen; with several and none chosen yet, none.
function chosen_unit() {
  const value = $('unit-list').value;
  if (value === '') return units.length === 1 ? units[0] : null;
  return units[Number(value)] ?? null;
}

// The start-up check with a unit (or with the one the link already has):
// connected, no unit, a unit the system would not open, or one that does
// not answer, each with its own words.
export async function check_unit(device, trial = false) {
  if (device) {
    zova.webhid.use(device);
    in_use = device;
    state.trial = trial;
    const i = units.indexOf(device);
    state.unit_key = trial ? 'trial' : i >= 0 ? unit_key(i) : `${device.vendorId}:${device.productId}`;
  }
  // The check goes to the unit under its own lock: another tab may hold it.
  const result = await underGuard({}, () => call('web_connect'));
  if (result === refused) {
    state.connected = false;
    state.timing_open = false;
    draw_units();
    enable();
    return;
  }
  state.connected = result === 1;
  state.timing_open = false;
  // Something went to the unit (it answered or stayed silent): the trace holds it.
  if (result === 1 || result === 3) state.traced = true;
  show_access_help(result === 2);
  if (result === 1) {
    show_status(() => tr('vsadjust', 'ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ'));
  } else if (result === 2) {
    show_status(() => `${not_connected()}\n${page_text('denied')}`);
  } else if (result === 3) {
    show_status(() => `${not_connected()}\n${tr('unit', 'ZOVA-3から応答がありません。')} ${page_text('no_answer')}`);
  } else {
    show_status(() => `${not_connected()}\n${plug_in()}`);
  }
  draw_units();
  enable();
}

// Nothing is in use any more: the trial ended or the unit was forgotten.
export function release_unit() {
  zova.webhid.release();
  in_use = null;
  state.unit_key = null;
  state.connected = false;
  state.timing_open = false;
  state.trial = false;
  show_access_help(false);
  show_status(plug_in);
  draw_units();
  enable();
}

// On Linux a unit the system would not open wants the rule the Debian package
// installs: only the person logged in at the computer may open the unit's
// nodes. Shown with the two commands that put it in place without the package.
const on_linux = () =>
  /linux/i.test((navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || '') &&
  !/android/i.test(navigator.userAgent);
let rule = null;
function show_access_help(denied) {
  const help = $('access-help');
  help.hidden = !(denied && on_linux());
  $('access-copied').textContent = '';
  if (help.hidden || rule !== null) return;
  rule = fetch('60-zova3.rules')
    .then((response) => (response.ok ? response.text() : Promise.reject(new Error(response.statusText))))
    .then((text) => {
      $('access-commands').textContent =
        `sudo tee /etc/udev/rules.d/60-zova3.rules >/dev/null <<'EOF'\n${text.trimEnd()}\nEOF\n` +
        'sudo udevadm control --reload-rules && sudo udevadm trigger --subsystem-match=hidraw';
    })
    .catch((error) => {
      rule = null;
      console.error(error);
    });
}

function access_texts() {
  $('status').textContent = status();
  $('unit-list-label').textContent = page_text('unit_list');
  $('unit-rename').textContent = page_text('unit_rename');
  $('unit-forget').textContent = page_text('unit_forget');
  $('unit-add').textContent = page_text('unit_add');
  $('access-help-text').textContent = page_text('denied_linux');
  $('access-copy').textContent = page_text('copy');
  if ($('access-copied').textContent !== '') $('access-copied').textContent = page_text('copied');
  if (units.length > 0) draw_units();
}

// The chooser, which needs the click's activation: asked for at once, the
// check waits its turn.
function choose_and_check() {
  const granted = navigator.hid
    .requestDevice({ filters: filters() })
    .then((devices) => devices[0] ?? null)
    .catch(() => null);
  operation(async () => {
    const device = await granted;
    await find_units();
    await check_unit(device);
  });
}

export function connect_clicked() {
  if (!navigator.hid) return;
  const device = chosen_unit();
  if (!device) {
    choose_and_check();
    return;
  }
  operation(() => check_unit(device));
}

export function start_connection() {
  on_texts(access_texts);
  access_texts();
  on_enable(() => {
    $('connect').disabled = !navigator.hid;
    const one = chosen_unit() !== null;
    $('unit-rename').disabled = !one;
    $('unit-forget').disabled = !one;
  });
  // WebHID lives in secure contexts only: a plain http:// address is named
  // as the cause rather than the browser.
  if (!window.isSecureContext) {
    show_status(() => page_text('insecure'));
    return;
  }
  if (!navigator.hid) {
    show_status(() => page_text('no_webhid'));
    return;
  }
  show_status(plug_in);
  zova.webhid.on_lost(() => {
    if (state.connected && !state.trial) lose_unit();
  });

  $('unit-list').addEventListener('change', () => {
    const device = chosen_unit();
    enable();
    if (device && device !== in_use) operation(() => check_unit(device));
  });
  $('unit-add').addEventListener('click', choose_and_check);
  $('unit-rename').addEventListener('click', () => {
    const i = units.indexOf(chosen_unit());
    if (i < 0) return;
    const kept = names();
    const name = window.prompt(page_text('unit_rename_prompt'), kept[unit_key(i)] || '');
    if (name === null) return;
    if (name.trim() === '') delete kept[unit_key(i)];
    else kept[unit_key(i)] = name.trim();
    window.localStorage.setItem(names_key, JSON.stringify(kept));
    draw_units();
  });
  $('unit-forget').addEventListener('click', () => {
    const device = chosen_unit();
    if (!device) return;
    operation(async () => {
      if (device === in_use && !state.trial) release_unit();
      await device.forget();
      await find_units();
      enable();
    });
  });
  $('access-copy').addEventListener('click', () => {
    navigator.clipboard.writeText($('access-commands').textContent).then(
      () => {
        $('access-copied').textContent = page_text('copied');
      },
      (error) => console.error(error)
    );
  });

  // A unit plugged in later is checked once, unless one is in use or the
  // owner is trying the page without one; a pulled one leaves the list.
  navigator.hid.addEventListener('connect', (event) => {
    if (!accepted(event.device)) return;
    operation(async () => {
      await find_units();
      if (!state.connected && !state.trial) await check_unit(event.device);
    });
  });
  navigator.hid.addEventListener('disconnect', (event) => {
    if (accepted(event.device)) operation(find_units);
  });

  // At load: a unit the browser already granted is checked with no click;
  // several wait for the owner's choice.
  operation(async () => {
    await find_units();
    if (units.length === 1) await check_unit(units[0]);
    else if (units.length > 1) show_status(() => page_text('choose_unit'));
    enable();
  });
}
