// The files the page saves and loads: the timing table's file both ways,
// and the trace of what went to and from the unit.
import { $, file_button, on_enable, operation, state, tables, zova } from './common.js';
import { load_timing_bytes } from './timing.js';

// Hands bytes to the browser as a file of that name, as a download.
export function download(bytes, name, type) {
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

export function start_files() {
  on_enable(() => {
    // Offered once something went to a unit.
    $('trace-download').hidden = !state.traced;
    $('timing-save').disabled = !state.timing_open;
    $('timing-load').disabled = !(state.connected && state.timing_open);
    $('timing-load-button').disabled = $('timing-load').disabled;
  });
  file_button('timing-load-button', 'timing-load');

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
      if (!state.connected || !state.timing_open) return;
      await load_timing_bytes(new Uint8Array(await loaded));
    });
  });

  $('trace-download').addEventListener('click', () =>
    operation(() => {
      zova.ccall('web_trace_flush', null, [], []);
      download(zova.FS.readFile(tables.trace), `zova3-web-${stamp()}.jsonl`, 'application/x-ndjson');
    })
  );
}
