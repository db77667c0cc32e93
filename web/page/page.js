// The page: what vsadjust's main window, timing, capture and remote windows do,
// over WebHID. The cores (zova3.js, zova3.wasm) do the talking to the unit;
// the page's parts draw the controls, run one operation at a time and show
// the windows' texts in the page's language.
import { $, enable, load_cores, operation } from './common.js';
import { start_capture } from './capture.js';
import { start_command_file } from './command_file.js';
import { connect_clicked, start_connection } from './connection.js';
import { start_files } from './files.js';
import { start_guard } from './guard.js';
import { start_install } from './install.js';
import { start_profiles } from './profiles.js';
import { show_texts, start_language } from './language.js';
import { start_remote } from './remote.js';
import { start_timing } from './timing.js';
import { start_trial } from './trial.js';
import { start_update } from './update.js';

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

await load_cores();
show_texts();
start_language();
start_timing();
start_remote();
start_connection();
start_files();
start_profiles();
start_capture();
start_command_file();
start_trial();
start_install();
start_update();
start_guard();

enable();
loaded_now();
