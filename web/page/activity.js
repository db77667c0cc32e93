// Whether a write to the unit runs: a timing data load, a profile's apply, or
// any other part's write that says so. What must not happen in the middle of
// one (taking a new version of the page, which reloads it) asks here first.
let writes = 0;
const listeners = [];

// A part's write starts (true) or ends (false); writes may nest.
export function setWriteRunning(running) {
  writes = Math.max(0, writes + (running ? 1 : -1));
  for (const listener of listeners) listener(writes > 0);
}

export function writeRunning() {
  return writes > 0;
}

// Told each time a write starts or ends, with whether one runs.
export function onWriteChange(listener) {
  listeners.push(listener);
}

// One write around an async function, however it ends.
export async function asWrite(work) {
  setWriteRunning(true);
  try {
    return await work();
  } finally {
    setWriteRunning(false);
  }
}
