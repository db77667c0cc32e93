// The timing window: its groups of sliders and boxes, opened, changed and
// closed on the unit.
import { $, call, enable, on_enable, operation, state, tables, zova } from './common.js';
import { asWrite } from './activity.js';
import { lose_unit } from './connection.js';
import { on_texts, tr } from './language.js';

// Each parameter's slider and box, and what the timing table holds for it.
const ranges = [];
const numbers = [];
let shown = [];

// The timing window's groups, each with its rows in reading order.
function draw_groups() {
  const timing_groups = tables.groups.map((caption, g) => [
    caption,
    tables.reading_order.filter((i) => tables.parameters[i].group === g),
  ]);
  for (const [caption, rows] of timing_groups) {
    const group = document.createElement('fieldset');
    const legend = document.createElement('legend');
    const show_caption = () => {
      legend.textContent = tr('timing', caption);
    };
    show_caption();
    on_texts(show_caption);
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
}

// Controls show what the table holds: a value above what a slider takes
// puts it at its end and shows the value in the box, and sends nothing.
function show_value(i, value) {
  shown[i] = value;
  ranges[i].value = String(Math.min(value, tables.parameters[i].maximum));
  numbers[i].value = String(value);
}

// As the window sets its scroll bars after a read or a load: a box whose
// slider does not move keeps its text.
export function refresh_timing_controls() {
  tables.parameters.forEach((p, i) => {
    const value = zova.ccall('web_timing_value', 'number', ['number'], [i]);
    if (value !== shown[i] || value > p.maximum || Number(ranges[i].value) !== value) show_value(i, value);
  });
}

function timing_changed(i) {
  const value = Number(ranges[i].value);
  numbers[i].value = String(value);
  operation(async () => {
    if (!state.connected || !state.timing_open) return;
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

// The data load of a timing file's bytes, from a file or a kept profile: a
// file that is refused changes nothing and sends nothing; otherwise the blocks
// go out, the controls follow the table and the unit applies the values.
// A write to the unit's memory from its first frame to the apply.
export const load_timing_bytes = (bytes) => asWrite(() => send_timing_bytes(bytes));
async function send_timing_bytes(bytes) {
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
}

export function start_timing() {
  shown = tables.parameters.map(() => 0);
  draw_groups();
  on_enable(() => {
    const usable = state.connected && state.timing_open;
    $('timing-open').disabled = !state.connected;
    $('timing-close').disabled = !usable;
    for (const control of [...ranges, ...numbers]) control.disabled = !usable;
  });

  $('timing-open').addEventListener('click', () =>
    operation(async () => {
      if (!state.connected) return;
      if (state.timing_open) {
        // An open window is only brought forward: nothing is read again.
        ranges[0].focus();
        return;
      }
      if ((await call('web_timing_open')) < 0) {
        lose_unit();
        return;
      }
      state.timing_open = true;
      refresh_timing_controls();
      enable();
    })
  );

  $('timing-close').addEventListener('click', () =>
    operation(async () => {
      if (!state.connected || !state.timing_open) return;
      state.timing_open = false;
      enable();
      await call('web_timing_close');
    })
  );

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
}
