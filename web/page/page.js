// The page: what vsadjust's main window, timing window and remote panel do,
// over WebHID. The cores (zova3.js, zova3.wasm) do the talking to the unit;
// this script draws the controls, runs one operation at a time and shows the
// windows' texts in the page's language.
'use strict';

(async () => {
  const language = (navigator.language || '').toLowerCase().startsWith('ja') ? 'ja' : 'en';
  document.documentElement.lang = language;

  // A text in the page's language, found as the programs find it: by its
  // context and its source text in the catalogues.
  function tr(context, source) {
    const text = zova_texts[language][context + '\u0004' + source];
    if (text === undefined) {
      console.error(`no text for ${context}: ${source}`);
      return source;
    }
    return text;
  }

  const $ = (id) => document.getElementById(id);
  const body = document.body;

  // One operation at a time: a call into the cores that waits yields to the
  // browser, and no second call may start until it has returned. Later clicks
  // wait their turn, in order.
  let pending = 0;
  let queue = Promise.resolve();
  function operation(work) {
    pending += 1;
    body.dataset.busy = '1';
    queue = queue
      .then(work)
      .catch((error) => console.error(error))
      .finally(() => {
        pending -= 1;
        if (pending === 0) body.dataset.busy = '0';
      });
    return queue;
  }

  // The page is busy until the cores are loaded and the controls drawn; a
  // click on Connect meanwhile waits its turn instead of going unheard.
  let loaded_now;
  const loaded = new Promise((resolve) => {
    loaded_now = resolve;
  });
  operation(() => loaded);
  $('connect').addEventListener('click', () => {
    loaded.then(connect_clicked);
  });

  const zova = await zova3();
  zova.ccall('web_start', null, [], []);
  const tables = JSON.parse(zova.ccall('web_tables', 'string', [], []));
  const page_text = (id) => tr('web', tables.texts[id]);
  const call = (name, args = []) =>
    zova.ccall(
      name,
      'number',
      args.map(() => 'number'),
      args,
      { async: true }
    );

  // The state the windows keep: whether the check found the unit, whether the
  // timing window is open, and what the timing table holds per parameter.
  let connected = false;
  let timing_open = false;
  const shown = tables.parameters.map(() => 0);

  // ---- Texts and the controls drawn from the cores' tables ----

  document.title = tr('vsadjust', 'ZOVA-3 映像信号調整TOOL Ver 1.11');
  $('title').textContent = document.title;
  $('connect').textContent = page_text('connect');
  $('status').setAttribute('aria-label', tr('vsadjust', '接続状態'));
  $('trace-download').textContent = page_text('trace_download');
  $('timing-heading').textContent = tr('timing', '入出力映像信号調整');
  $('timing-open').textContent = tr('vsadjust', '入出力映像信号調整');
  $('timing-close').textContent = page_text('timing_close');
  $('timing-save').textContent = tr('timing', 'data save');
  $('timing-load-label').textContent = tr('timing', 'data load');
  $('remote-heading').textContent = tr('remote', 'ZOVA-3　リモコン');
  $('remote-keys').setAttribute('aria-label', page_text('remote_keys'));

  // The timing window's groups, each with its rows in reading order.
  const ranges = [];
  const numbers = [];
  const timing_groups = tables.groups.map((caption, g) => [
    tr('timing', caption),
    tables.reading_order.filter((i) => tables.parameters[i].group === g),
  ]);
  for (const [caption, rows] of timing_groups) {
    const group = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = caption;
    group.append(legend);
    for (const i of rows) {
      const p = tables.parameters[i];
      const name = p.name;
      const row = document.createElement('div');
      row.className = 'parameter';
      const label = document.createElement('label');
      label.htmlFor = `range-${name}`;
      label.textContent = p.label;
      const range = document.createElement('input');
      range.type = 'range';
      range.id = `range-${name}`;
      range.min = '0';
      range.max = String(p.maximum);
      range.step = '1';
      range.value = '0';
      range.disabled = true;
      const number = document.createElement('input');
      number.type = 'number';
      number.id = `number-${name}`;
      number.min = '0';
      number.max = String(p.maximum);
      number.step = '1';
      number.value = '000';
      number.disabled = true;
      number.setAttribute('aria-label', p.label);
      row.append(label, range, number);
      group.append(row);
      ranges[i] = range;
      numbers[i] = number;
    }
    $('timing-groups').append(group);
  }

  // The remote's keys in the panel's order, by the faces the remote window
  // shows; an arrow is named in words for a screen reader.
  const spoken_arrows = {
    '↖': tr('remote', '左上'),
    '↗': tr('remote', '右上'),
    '↙': tr('remote', '左下'),
    '↘': tr('remote', '右下'),
    '▲': tr('remote', '上'),
    '◀': tr('remote', '左'),
    '▶': tr('remote', '右'),
    '▼': tr('remote', '下'),
    '▲/◀': tr('remote', '上/左'),
    '▼/▶': tr('remote', '下/右'),
  };
  const keys = [];
  for (const key of tables.keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = `key-${key.name}`;
    button.disabled = true;
    if (key.face in spoken_arrows) {
      button.textContent = key.face;
      button.className = 'symbol';
      button.setAttribute('aria-label', spoken_arrows[key.face]);
    } else {
      button.textContent = tr('remote keys', key.face);
    }
    button.addEventListener('click', () => send_key(key.code));
    $('remote-keys').append(button);
    keys.push(button);
  }

  function enable() {
    $('connect').disabled = !navigator.hid;
    $('trace-download').disabled = false;
    $('timing-open').disabled = !connected;
    $('timing-close').disabled = !(connected && timing_open);
    for (const control of [...ranges, ...numbers]) control.disabled = !(connected && timing_open);
    $('timing-save').disabled = !timing_open;
    $('timing-load').disabled = !(connected && timing_open);
    for (const button of keys) button.disabled = !connected;
  }

  function show_status(text) {
    $('status').textContent = text;
  }

  // The unit went away: the operation ends with the windows' text, and
  // nothing more is sent until the check has found a unit again. The timing
  // window stays open, as the window does: its table can still be saved.
  function lose_unit() {
    connected = false;
    show_status(tr('unit', 'ZOVA-3との接続が切れました。'));
    enable();
  }
  zova.webhid.on_lost(() => {
    if (connected) lose_unit();
  });

  // ---- The start-up check ----

  const accepted = (device) => tables.units.some((u) => u.vendor === device.vendorId && u.product === device.productId);

  function connect_clicked() {
    if (!navigator.hid) return;
    // The chooser needs the click's activation: it is asked for at once, the
    // check waits its turn.
    const granted = navigator.hid
      .getDevices()
      .then((devices) => {
        const units = devices.filter(accepted);
        if (units.length > 0) return units;
        return navigator.hid.requestDevice({
          filters: tables.units.map((u) => ({ vendorId: u.vendor, productId: u.product })),
        });
      })
      .catch(() => []);
    operation(async () => {
      const devices = await granted;
      if (devices.length > 0) zova.webhid.use(devices[0]);
      connected = (await call('web_connect')) === 1;
      timing_open = false;
      show_status(
        connected ? tr('vsadjust', 'ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ') : tr('vsadjust', 'ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ')
      );
      enable();
    });
  }

  // ---- The timing window ----

  // Controls show what the table holds: a value above what a slider takes
  // puts it at its end and shows the value in the box, and sends nothing.
  function show_value(i, value) {
    shown[i] = value;
    ranges[i].value = String(Math.min(value, tables.parameters[i].maximum));
    numbers[i].value = String(value);
  }

  // As the window sets its scroll bars after a read or a load: a box whose
  // slider does not move keeps its text.
  function refresh_timing_controls() {
    tables.parameters.forEach((p, i) => {
      const value = zova.ccall('web_timing_value', 'number', ['number'], [i]);
      if (value !== shown[i] || value > p.maximum || Number(ranges[i].value) !== value) show_value(i, value);
    });
  }

  $('timing-open').addEventListener('click', () =>
    operation(async () => {
      if (!connected) return;
      if (timing_open) {
        // An open window is only brought forward: nothing is read again.
        ranges[0].focus();
        return;
      }
      if ((await call('web_timing_open')) < 0) {
        lose_unit();
        return;
      }
      timing_open = true;
      refresh_timing_controls();
      enable();
    })
  );

  $('timing-close').addEventListener('click', () =>
    operation(async () => {
      if (!connected || !timing_open) return;
      timing_open = false;
      enable();
      await call('web_timing_close');
    })
  );

  function timing_changed(i) {
    const value = Number(ranges[i].value);
    numbers[i].value = String(value);
    operation(async () => {
      if (!connected || !timing_open) return;
      const sent = await call('web_timing_set', [i, value]);
      if (sent < 0) {
        // The change never reached the unit: the controls show what it holds.
        show_value(i, zova.ccall('web_timing_value', 'number', ['number'], [i]));
        lose_unit();
        return;
      }
      shown[i] = value;
    });
  }

  // A typed value counts as the window's box takes it: a whole decimal
  // number within the slider's range that differs from its value moves the
  // slider; anything else puts back the value the table holds.
  function timing_typed(i) {
    const text = numbers[i].value.trim();
    const value = /^[+-]?[0-9]+$/.test(text) ? Number(text) : NaN;
    const p = tables.parameters[i];
    if (
      !Number.isInteger(value) ||
      value < 0 ||
      value > p.maximum ||
      ranges[i].disabled ||
      value === Number(ranges[i].value)
    ) {
      numbers[i].value = String(shown[i]);
      return;
    }
    ranges[i].value = String(value);
    timing_changed(i);
  }

  tables.parameters.forEach((p, i) => {
    // A drag reports one change, when the thumb is released; an arrow key one per step.
    ranges[i].addEventListener('change', () => timing_changed(i));
    numbers[i].addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        timing_typed(i);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        numbers[i].value = String(shown[i]);
      }
    });
    // Leaving the box puts back what the table holds.
    numbers[i].addEventListener('blur', () => {
      numbers[i].value = String(shown[i]);
    });
  });

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  const stamp = () => new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);

  // The whole table, 257 bytes, under the name the window's dialog proposes
  // with its star filled in.
  $('timing-save').addEventListener('click', () =>
    operation(() => {
      const at = zova.ccall('web_timing_file_content', 'number', [], []);
      const size = zova.ccall('web_timing_file_size', 'number', [], []);
      download(zova.HEAPU8.slice(at, at + size), `zova3_syc${stamp()}.bin`, 'application/octet-stream');
    })
  );

  // The data load: a file that is refused changes nothing and sends nothing;
  // otherwise the blocks go out, the controls follow the table and the unit
  // applies the values.
  $('timing-load').addEventListener('change', () => {
    const input = $('timing-load');
    const file = input.files[0];
    if (!file) return;
    const loaded = file.slice(0, 256).arrayBuffer();
    input.value = '';
    operation(async () => {
      if (!connected || !timing_open) return;
      const bytes = new Uint8Array(await loaded);
      const at = zova._malloc(Math.max(bytes.length, 1));
      zova.HEAPU8.set(bytes, at);
      const result = await call('web_timing_load', [at, bytes.length]);
      zova._free(at);
      if (result < 0) {
        lose_unit();
        return;
      }
      if (result > 0) return;
      refresh_timing_controls();
      if ((await call('web_timing_apply')) < 0) lose_unit();
    });
  });

  // ---- The remote ----

  function send_key(code) {
    operation(async () => {
      if (!connected) return;
      if ((await call('web_key', [code])) < 0) lose_unit();
    });
  }

  // ---- The trace ----

  $('trace-download').addEventListener('click', () =>
    operation(() => {
      zova.ccall('web_trace_flush', null, [], []);
      download(zova.FS.readFile(tables.trace), `zova3-web-${stamp()}.jsonl`, 'application/x-ndjson');
    })
  );

  if (!navigator.hid) show_status(page_text('no_webhid'));
  enable();
  loaded_now();
})();
