// Headless Chromium under the DevTools protocol, and the built page served on
// localhost (a secure context, as WebHID needs): what the browser tests and
// the VM scenario share.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.rules': 'text/plain; charset=utf-8',
};

// Serves folder on 127.0.0.1 at port (a free one when 0); resolves to
// {origin, close}. close also ends the connections the browser keeps open:
// after it, nothing is served at all.
function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) {
      file = path.join(file, 'index.html');
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      resolve({
        origin: `http://localhost:${server.address().port}`,
        port: server.address().port,
        close: () => {
          server.close();
          server.closeAllConnections();
        },
      });
    });
  });
}

let idleLimit = 30000;
function setIdleLimit(ms) {
  idleLimit = ms;
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Starts chromium headless with a fresh profile; lang sets the browser's
// language (navigator.language). Resolves to a browser connection.
async function launch({ lang = 'en-US', chromium = process.env.CHROMIUM || '/usr/bin/chromium', extraArgs = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zova3-web-'));
  const args = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--remote-debugging-port=0',
    `--user-data-dir=${profile}`,
    `--lang=${lang}`,
    `--accept-lang=${lang}`,
    ...extraArgs,
    'about:blank',
  ];
  const env = Object.assign({}, process.env, { LANGUAGE: lang.replace('-', '_'), LANG: 'C.UTF-8' });
  const proc = childProcess.spawn(chromium, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((r) => proc.once('exit', r));
  let stderr = '';
  proc.stderr.on('data', (d) => {
    stderr += d;
  });
  const portFile = path.join(profile, 'DevToolsActivePort');
  for (let i = 0; !fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2; ++i) {
    // Minutes, not seconds: in the kernel tests' guest under emulation a
    // browser takes over a minute to start.
    if (proc.exitCode !== null || i > 2400) {
      proc.kill('SIGKILL');
      throw new Error(`chromium did not start (${chromium}): ${stderr.slice(-2000)}`);
    }
    await sleep(100);
  }
  const [port, wsPath] = fs.readFileSync(portFile, 'utf8').split('\n');
  const ws = new WebSocket(`ws://127.0.0.1:${port}${wsPath}`, { perMessageDeflate: false });
  try {
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
    });
  } catch (e) {
    proc.kill('SIGKILL');
    fs.rmSync(profile, { recursive: true, force: true });
    throw new Error(`cannot reach chromium's DevTools on port ${port}: ${e.message}`);
  }
  // A connection that breaks later fails the commands that wait on it.
  ws.on('error', () => {});
  const browser = new Connection(ws);
  browser.port = Number(port);
  browser.close = async () => {
    try {
      await Promise.race([browser.send('Browser.close'), sleep(5000)]);
    } catch {
      // Already gone.
    }
    ws.close();
    await Promise.race([exited, sleep(10000)]);
    if (proc.exitCode === null && proc.signalCode === null) {
      proc.kill('SIGKILL');
      await Promise.race([exited, sleep(10000)]);
    }
    // The browser's helpers may still be writing their last files: the
    // profile goes when they are done, or is left in the temporary folder.
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.error(`left the browser's profile ${profile}: ${e.message}`);
    }
  };
  browser.stderr = () => stderr;
  return browser;
}

class Connection {
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    ws.on('close', () => {
      for (const p of this.pending.values()) {
        p.reject(new Error(`${p.method}: the browser's connection closed`));
      }
      this.pending.clear();
    });
    ws.on('message', (text) => {
      const m = JSON.parse(text);
      if (m.id !== undefined) {
        const p = this.pending.get(m.id);
        this.pending.delete(m.id);
        if (m.error) {
          p.reject(new Error(`${p.method}: ${m.error.message} ${m.error.data || ''}`));
        } else {
          p.resolve(m.result);
        }
      } else {
        for (const l of this.listeners.slice()) {
          l(m);
        }
      }
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) {
      message.sessionId = sessionId;
    }
    this.ws.send(JSON.stringify(message));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }
  // Resolves with the first event named method (of sessionId) for which test holds.
  waitFor(method, test = () => true, sessionId = undefined, ms = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners = this.listeners.filter((x) => x !== l);
        reject(new Error(`no ${method} within ${ms} ms`));
      }, ms);
      const l = (m) => {
        if (m.method === method && (!sessionId || m.sessionId === sessionId) && test(m.params)) {
          clearTimeout(timer);
          this.listeners = this.listeners.filter((x) => x !== l);
          resolve(m.params);
        }
      };
      this.listeners.push(l);
    });
  }
  // A tab of its own, with the page's console and errors collected.
  async page() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const p = new Page(this, sessionId);
    await p.send('Page.enable');
    await p.send('Runtime.enable');
    await p.send('DOM.enable');
    return p;
  }
}

const keyCodes = {
  Tab: { code: 'Tab', vk: 9 },
  Enter: { code: 'Enter', vk: 13, text: '\r' },
  ' ': { code: 'Space', vk: 32, text: ' ' },
  ArrowRight: { code: 'ArrowRight', vk: 39 },
  ArrowLeft: { code: 'ArrowLeft', vk: 37 },
  ArrowUp: { code: 'ArrowUp', vk: 38 },
  ArrowDown: { code: 'ArrowDown', vk: 40 },
};

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.log = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) {
        return;
      }
      if (m.method === 'Runtime.consoleAPICalled') {
        this.log.push(`console.${m.params.type}: ${m.params.args.map((a) => a.value ?? a.description).join(' ')}`);
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.log.push(`exception: ${d.exception ? d.exception.description : d.text}`);
      }
    });
  }
  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }
  // Runs before every document's own scripts from now on.
  addScript(source) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }
  async goto(url) {
    const loaded = this.browser.waitFor('Page.loadEventFired', () => true, this.sessionId, Math.max(30000, idleLimit));
    await this.send('Page.navigate', { url });
    await loaded;
  }
  // The value of a JavaScript expression (awaited when it is a promise).
  async eval(expression) {
    // As a person's action: what the page does may need a user activation
    // (requestDevice does).
    const r = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`in page: ${d.exception ? d.exception.description : d.text} (${expression.slice(0, 200)})`);
    }
    return r.result.value;
  }
  // Waits until the page says it is idle again after an action.
  async idle(ms = idleLimit) {
    await sleep(30);
    const ok = await this.eval(`new Promise((resolve) => {
      const end = Date.now() + ${ms};
      (function poll() {
        if (document.body && document.body.getAttribute('aria-busy') === 'false') resolve(true);
        else if (Date.now() > end) resolve(false);
        else setTimeout(poll, 10);
      })();
    })`);
    if (!ok) {
      throw new Error(`the page stayed busy for ${ms} ms`);
    }
  }
  async key(name, modifiers = 0) {
    const k = keyCodes[name] || { code: `Key${name.toUpperCase()}`, vk: name.toUpperCase().charCodeAt(0), text: name };
    const base = { key: name, code: k.code, windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk, modifiers };
    await this.send(
      'Input.dispatchKeyEvent',
      Object.assign({ type: k.text ? 'keyDown' : 'rawKeyDown', text: k.text }, base)
    );
    await this.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, base));
  }
  async typeText(text) {
    await this.send('Input.insertText', { text });
  }
  async setFile(selector, file) {
    const r = await this.send('Runtime.evaluate', {
      expression: `document.querySelector(${JSON.stringify(selector)})`,
    });
    if (!r.result.objectId) {
      throw new Error(`no element ${selector}`);
    }
    await this.send('DOM.setFileInputFiles', { files: [file], objectId: r.result.objectId });
  }
}

module.exports = { serve, launch, sleep, setIdleLimit };
