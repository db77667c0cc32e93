// What the parts of the page share: the cores (zova3.js, zova3.wasm), the
// state the windows keep, one operation at a time, and the controls' turn to
// be enabled or disabled.

export const $ = (id) => document.getElementById(id);

// The cores and their tables, once load_cores has loaded them.
export let zova = null;
export let tables = null;

export async function load_cores() {
  zova = await zova3();
  zova.ccall('web_start', null, [], []);
  tables = JSON.parse(zova.ccall('web_tables', 'string', [], []));
}

export const call = (name, args = []) =>
  zova.ccall(
    name,
    'number',
    args.map(() => 'number'),
    args,
    { async: true }
  );

// The state the windows keep: whether the check found the unit and whether
// the timing window is open; and the page's own: whether the trace holds
// anything yet, and whether the unit in use is the page's model of it.
// unit_key names the unit in use for the lock other tabs respect (null: none).
export const state = { connected: false, timing_open: false, traced: false, trial: false, unit_key: null };

// What runs each operation: by itself until the guard (guard.js) takes every
// operation under the unit's lock.
let run_operation = (work) => work();
export function run_operations_with(runner) {
  run_operation = runner;
}

// One operation at a time: a call into the cores that waits yields to the
// browser, and no second call may start until it has returned. Later clicks
// wait their turn, in order. The page is busy while any is running or waiting.
let pending = 0;
let queue = Promise.resolve();
export function operation(work) {
  pending += 1;
  document.body.setAttribute('aria-busy', 'true');
  queue = queue
    .then(() => run_operation(work))
    .catch((error) => console.error(error))
    .finally(() => {
      pending -= 1;
      if (pending === 0) document.body.setAttribute('aria-busy', 'false');
    });
  return queue;
}

// Each part enables its own controls from the state.
const enablers = [];
export function on_enable(enabler) {
  enablers.push(enabler);
}
export function enable() {
  for (const enabler of enablers) enabler();
}

// A file input behind a real button: the button looks and works as the
// others do, and opens the browser's file dialog.
export function file_button(button_id, input_id) {
  $(button_id).addEventListener('click', () => $(input_id).click());
}
