// Starts the app in the page: one running app per origin (Web Locks), the store loaded from
// IndexedDB, then frames at every animation frame while the page is visible. A plain view of
// the screen: every shown object a line; a click on a line taps that object.
'use strict';

const notice = text => {
  const box = document.getElementById('notice');
  box.textContent = text;
  box.style.display = text ? 'block' : 'none';
};

async function startApp() {
  let prefs;
  try {
    prefs = await QztPrefsDb.open();
  } catch (e) {
    notice(e.message);
    return;
  }
  const log = [];
  window.qztLog = log;
  const module = await createQztMiner({qztPrefs: prefs});
  module.qztLog = line => { log.push(line); console.log(line); };
  module.qztConfirm = (id, title, price) => {
    // The simulated store's dialog: OK buys, Cancel fails the purchase as the person cancelling.
    setTimeout(() => {
      const bought = window.confirm(`${title}\n${price}\n\nBuy?`);
      module.ccall('qzt_web_purchase', 'number', ['string', 'string'], [id, bought ? '' : 'UserCancelled']);
    }, 0);
  };
  const error = module.ccall('qzt_web_start', 'number', ['string', 'string'],
                             [navigator.language || 'en-US', location.origin]);
  if (error) {
    notice(module.UTF8ToString(error));
    module._free(error);
    return;
  }
  window.qztApp = module;
  const screen = document.getElementById('screen');
  let shown = '';
  const render = () => {
    const ptr = module._qzt_web_dump();
    const text = module.UTF8ToString(ptr);
    module._free(ptr);
    if (text === shown) return;
    shown = text;
    screen.replaceChildren(...text.split('\n').filter(Boolean).map(line => {
      const row = document.createElement('div');
      row.textContent = line;
      const name = line.includes(': "') ? line.slice(0, line.indexOf(': "')) : line;
      row.onclick = () => module.ccall('qzt_web_tap', 'number', ['string'], [name]);
      return row;
    }));
  };
  document.getElementById('back').onclick = () => module._qzt_web_back();
  const frame = time => {
    if (module._qzt_web_frame(time)) {
      render();
      if (!document.hidden) requestAnimationFrame(frame);
    } else {
      render();
      notice('The app has ended.');
    }
  };
  // The frames pause while the page is hidden; what changed is saved as it goes out of sight.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) module._qzt_web_save();
    else requestAnimationFrame(frame);
  });
  window.addEventListener('pagehide', () => module._qzt_web_save());
  requestAnimationFrame(frame);
}

if (!navigator.locks) {
  notice('This browser cannot make sure that the app runs in one tab only, so it does not start.');
} else {
  navigator.locks.request('qzt-miner', {ifAvailable: true}, lock => {
    if (!lock) {
      notice('QZT Vantor Miner is already open in another tab or window. Close it there to use it here.');
      return undefined;
    }
    startApp();
    return new Promise(() => {});  // held for the life of the page
  });
}
