// The page as an installed app: its version, and the service worker (sw.js)
// that keeps its files for use with no network. A new version of the site
// waits until the owner asks for it, and is never taken while a write to the
// unit runs: taking it reloads the page.
import { $, tables } from './common.js';
import { onWriteChange, writeRunning } from './activity.js';
import { on_texts, page_text } from './language.js';

let waiting = null; // the new version's worker, once one waits
let asked = false;

function show_update(worker) {
  waiting = worker;
  $('new-version').hidden = false;
  $('new-version-reload').disabled = writeRunning();
}

function install_texts() {
  $('version').textContent = page_text('version').replace('%1', tables.version);
  $('new-version-text').textContent = page_text(writeRunning() ? 'new_version_busy' : 'new_version');
  $('new-version-reload').textContent = page_text('new_version_reload');
}

// The reload itself, once no write runs: a write that started meanwhile is
// let finish first.
function reload_when_idle() {
  if (!writeRunning()) {
    window.location.reload();
    return;
  }
  onWriteChange((running) => {
    if (!running) window.location.reload();
  });
}

export function start_install() {
  on_texts(install_texts);
  install_texts();
  onWriteChange((running) => {
    $('new-version-reload').disabled = running;
    install_texts();
  });
  if (!('serviceWorker' in navigator)) return;
  $('new-version-reload').addEventListener('click', () => {
    if (!waiting || writeRunning()) return;
    asked = true;
    waiting.postMessage('take-new-version');
  });
  // Another tab of the page may take the new version; this one keeps what
  // it runs until its owner reloads it.
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (asked) reload_when_idle();
  });
  navigator.serviceWorker
    .register('sw.js')
    .then((registration) => {
      // Only a page that a worker already serves has a new version to take.
      const found = (worker) => {
        if (worker && navigator.serviceWorker.controller) show_update(worker);
      };
      found(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed') found(worker);
        });
      });
    })
    .catch((error) => console.error(error));
}
