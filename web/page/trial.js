// Trying the page without a unit: the owner's choice, never made for them.
// The page then talks to the virtual unit's model in WebAssembly
// (unit-model.js, loaded only now), as zova3-sim serves the programs, and
// says so at the top of the page and in its title for as long as it lasts.
import { $, on_enable, operation, state, tables } from './common.js';
import { check_unit, release_unit } from './connection.js';
import { on_texts, page_text } from './language.js';

let model = null;

function load_model() {
  if (model) return model;
  model = new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'unit-model.js';
    script.onload = () => createUnitModel().then(resolve, reject);
    script.onerror = () => reject(new Error('unit-model.js did not load'));
    document.head.append(script);
  }).catch((error) => {
    model = null;
    throw error;
  });
  return model;
}

// The model behind the few members of a WebHID device the page uses: its
// identity, its reports' lengths, open and close, and output reports, each
// answered by input reports delivered later, as a browser delivers them.
class ModelDevice extends EventTarget {
  constructor(unit, vendor, product) {
    super();
    this.unit = unit;
    this.vendorId = vendor;
    this.productId = product;
    this.productName = 'ZOVA-3';
    const report = (length) => ({
      reportId: 0,
      items: [{ reportSize: 8, reportCount: length - 1, usages: [0xff000001], isArray: false }],
    });
    this.collections = [
      {
        usagePage: 0xff00,
        usage: 0x01,
        type: 0x01,
        children: [],
        inputReports: [report(unit._unit_input_length())],
        outputReports: [report(unit._unit_output_length())],
        featureReports: [],
      },
    ];
    this.opened = false;
    unit._unit_reset(vendor, product);
  }
  async open() {
    this.opened = true;
  }
  async close() {
    this.opened = false;
  }
  async sendReport(reportId, data) {
    const unit = this.unit;
    const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    const at = unit._malloc(Math.max(bytes.length, unit._unit_input_length()) + 1);
    unit.HEAPU8.set(bytes, at);
    unit._unit_output_report(reportId, at, bytes.length);
    const answers = [];
    for (let n = unit._unit_take_input_report(at); n > 0; n = unit._unit_take_input_report(at)) {
      answers.push(unit.HEAPU8.slice(at, at + n));
    }
    unit._free(at);
    for (const answer of answers) setTimeout(() => this.deliver(answer), 0);
  }
  deliver(report) {
    if (!this.opened) return;
    const event = new Event('inputreport');
    Object.defineProperties(event, {
      device: { value: this },
      reportId: { value: report[0] },
      data: { value: new DataView(report.buffer, report.byteOffset + 1, report.byteLength - 1) },
    });
    this.dispatchEvent(event);
  }
}

function trial_texts() {
  $('trial').textContent = page_text('trial');
  $('trial-banner-text').textContent = page_text('trial_banner');
  $('trial-end').textContent = page_text('trial_end');
  if (state.trial) document.title = `${page_text('trial_title')} ${document.title}`;
}

export function start_trial() {
  on_texts(trial_texts);
  trial_texts();
  let titled = state.trial;
  on_enable(() => {
    $('trial-banner').hidden = !state.trial;
    $('trial').closest('.row').hidden = state.trial;
    document.body.classList.toggle('trying', state.trial);
    if (titled !== state.trial) {
      titled = state.trial;
      if (state.trial) document.title = `${page_text('trial_title')} ${document.title}`;
      else document.title = $('title').textContent;
    }
  });
  $('trial').addEventListener('click', () =>
    operation(async () => {
      const unit = await load_model();
      const accepted = tables.units[0];
      await check_unit(new ModelDevice(unit, accepted.vendor, accepted.product), true);
    })
  );
  $('trial-end').addEventListener('click', () => operation(release_unit));
}
