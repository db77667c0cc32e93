// The start-up check: the unit the person grants the page, whether it
// answers, and what the page does when it goes away.
import { $, call, enable, on_enable, operation, state, tables, zova } from './common.js';
import { tr } from './language.js';

export function show_status(text) {
  $('status').textContent = text;
}

// The unit went away: the operation ends with the windows' text, and
// nothing more is sent until the check has found a unit again. The timing
// window stays open, as the window does: its table can still be saved.
export function lose_unit() {
  state.connected = false;
  show_status(tr('unit', 'ZOVA-3との接続が切れました。'));
  enable();
}

const accepted = (device) => tables.units.some((u) => u.vendor === device.vendorId && u.product === device.productId);

export function connect_clicked() {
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
    state.connected = (await call('web_connect')) === 1;
    state.timing_open = false;
    show_status(
      state.connected
        ? tr('vsadjust', 'ＺＯＶＡ－３  Ｃｏｎｎｅｃｔ')
        : tr('vsadjust', 'ＺＯＶＡ－３　No　Ｃｏｎｎｅｃｔ')
    );
    enable();
  });
}

export function start_connection() {
  zova.webhid.on_lost(() => {
    if (state.connected) lose_unit();
  });
  on_enable(() => {
    $('connect').disabled = !navigator.hid;
  });
}
