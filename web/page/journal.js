// The way back after a cut write: before each entry the page notes which
// package (its digest), which entry and where in the flash; the package's
// files are kept whole in IndexedDB, so that a page opened again after the
// tab was closed, reloaded or lost its unit mid-write can write the same
// package again without the owner finding its files.
const journal_key = 'zova3-update-journal';
const database = 'zova3';
const store = 'packages';

export async function digest_of(bytes) {
  const sum = new Uint8Array(await window.crypto.subtle.digest('SHA-256', bytes));
  return Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
}

function open_database() {
  return new Promise((resolve, reject) => {
    const request = window.indexedDB.open(database, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(store);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function in_store(mode, act) {
  const db = await open_database();
  try {
    return await new Promise((resolve, reject) => {
      const t = db.transaction(store, mode);
      const request = act(t.objectStore(store));
      t.oncomplete = () => resolve(request.result);
      t.onerror = () => reject(t.error);
    });
  } finally {
    db.close();
  }
}

// The package's files (path to bytes, the package's own among them) under
// its digest; only the last package written is kept.
export async function keep_package(digest, package_path, files) {
  await in_store('readwrite', (s) => {
    s.clear();
    return s.put({ digest, package_path, files: Array.from(files) }, 'last');
  });
}

// The kept package of that digest: {package_path, files}, or null.
export async function kept_package(digest) {
  try {
    const kept = await in_store('readonly', (s) => s.get('last'));
    if (!kept || kept.digest !== digest) return null;
    return { package_path: kept.package_path, files: new Map(kept.files) };
  } catch {
    return null;
  }
}

// Written synchronously, before the entry's first frame: a tab closed at
// any later moment leaves it behind.
export function note_entry(note) {
  window.localStorage.setItem(journal_key, JSON.stringify(note));
}

export function journal() {
  try {
    return JSON.parse(window.localStorage.getItem(journal_key) || 'null');
  } catch {
    return null;
  }
}

export function clear_journal() {
  window.localStorage.removeItem(journal_key);
}
