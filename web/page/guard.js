// What keeps an operation on the unit from being cut in on, with the
// browser's own tools: a lock per unit that other tabs of the page respect
// (the desktop programs' lock cannot see a browser, nor a browser theirs),
// and for a write a screen wake lock, taken again whenever the tab comes back
// to the front, and a question before the tab closes or reloads.
import { $, run_operations_with, state } from './common.js';
import { setWriteRunning } from './activity.js';
import { page_text } from './language.js';

// What underGuard returns when another tab holds the unit: nothing ran.
export const refused = Symbol('refused');

let writes = 0;
let wake = null;

// One lock per unit the page can tell apart (the same key in every tab of
// the page: its ids and its place among the units granted); with no unit in
// use, one for the page's unit as such.
function lock_name() {
  return state.unit_key ? `zova3-unit-${state.unit_key}` : 'zova3-unit';
}

// The locks this tab holds now: an operation inside another under the same
// lock runs in it (a browser's locks are not taken twice).
const held_here = new Set();

async function take_wake_lock() {
  if (!navigator.wakeLock || document.visibilityState !== 'visible' || (wake && !wake.released)) return;
  try {
    const held = await navigator.wakeLock.request('screen');
    // The write may have ended while the browser was granting it.
    if (writes === 0) {
      held.release().catch(() => {});
      return;
    }
    wake = held;
  } catch {
    // No wake lock (the battery saver, a policy): the write goes on, and the
    // note still asks to keep the tab in front.
    wake = null;
  }
}

async function let_go_wake_lock() {
  const held = wake;
  wake = null;
  if (held && !held.released) await held.release().catch(() => {});
}

// A browser gives the wake lock up when the tab goes to the background.
document.addEventListener('visibilitychange', () => {
  if (writes > 0 && document.visibilityState === 'visible') take_wake_lock();
});

function ask_before_closing(event) {
  event.preventDefault();
  event.returnValue = '';
}

function note(text) {
  const shown = $('write-note');
  if (shown) {
    shown.textContent = text;
    shown.hidden = text === '';
  }
}

async function start_write(what) {
  writes += 1;
  setWriteRunning(true);
  if (writes === 1) {
    window.addEventListener('beforeunload', ask_before_closing);
    note(`${what} ${page_text('keep_front')}`.trim());
  }
  await take_wake_lock();
}

async function end_write() {
  writes -= 1;
  setWriteRunning(false);
  if (writes === 0) {
    await let_go_wake_lock();
    window.removeEventListener('beforeunload', ask_before_closing);
    note('');
  }
}

// Runs work under the unit's lock: at once when no other tab holds it, else
// not at all (the status says another tab has the unit) and refused is
// returned. A write also keeps the screen awake and the tab from closing
// unasked until work has ended; what names it for the owner.
export async function underGuard({ write = false, what = '' } = {}, work) {
  const run = async () => {
    if (write) await start_write(what);
    try {
      return await work();
    } finally {
      if (write) await end_write();
    }
  };
  const name = lock_name();
  if (!navigator.locks || held_here.has(name)) return run();
  return navigator.locks.request(name, { ifAvailable: true }, async (lock) => {
    if (lock === null) {
      $('status').textContent = page_text('in_use_tab');
      return refused;
    }
    held_here.add(name);
    try {
      return await run();
    } finally {
      held_here.delete(name);
    }
  });
}

// Every operation of the page on the unit runs under the unit's lock.
export function start_guard() {
  run_operations_with((work) => underGuard({}, work));
}
