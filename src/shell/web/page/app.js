// Starts the app in the page: one running app per origin (Web Locks), the store loaded from
// IndexedDB, then frames on requestAnimationFrame at the frame rate while the page is visible,
// each followed by what changed on the screen (screen_view.js). The browser's back is the
// app's back key; the store's dialog is a bottom sheet (purchase_sheet.js).
'use strict';

// The first paint's placeholder gives way to the app's screen, or to a notice saying why there
// is none.
const endSplash = () => {
  const splash = document.getElementById('splash');
  if (splash) splash.remove();
  document.getElementById('screen').removeAttribute('aria-busy');
};

const notice = text => {
  const box = document.getElementById('notice');
  box.textContent = text;
  box.hidden = !text;
  if (text) endSplash();
};

// Frames per second: `?fps=N` on the address (1 to 240), 60 otherwise.
function frameRate() {
  const asked = Number(new URLSearchParams(location.search).get('fps'));
  return Number.isInteger(asked) && asked >= 1 && asked <= 240 ? asked : 60;
}

// The loader instantiates the module that index.html began compiling at the first byte.
function loadModule() {
  let failed;
  const failure = new Promise((_, reject) => {
    failed = reject;
  });
  const options = {
    instantiateWasm(imports, receive) {
      window.qztWasm
          .then(compiled => WebAssembly.instantiate(compiled, imports).then(instance => receive(instance, compiled)))
          .catch(failed);
      return {};
    },
  };
  return Promise.race([createQztMiner(options), failure]);
}

async function startApp() {
  // The store opens while the WebAssembly compiles.
  const loading = loadModule();
  // The screen files are read as soon as the module is there, while the store may still open.
  loading.then(module => module._qzt_web_load(), () => {});
  let prefs;
  try {
    prefs = await QztPrefsDb.open();
  } catch (e) {
    notice(e.message);
    registerWorker();
    return;
  }
  const log = [];
  window.qztLog = log;
  let module;
  try {
    module = await loading;
  } catch (e) {
    notice(`The app cannot be loaded: ${e.message}`);
    registerWorker();
    return;
  }
  module.qztPrefs = prefs;
  // The browser closed the store under the app and it could not be opened again: said until it
  // can, since nothing the person does is kept meanwhile.
  let unsaved = '';
  prefs.onLost = why => {
    unsaved = `Nothing is being saved: the browser's storage for this site cannot be opened (${why}). ` +
              'What you do now is lost when the page closes.';
    notice(unsaved);
  };
  prefs.onReopened = () => {
    if (unsaved && document.getElementById('notice').textContent === unsaved) notice('');
    unsaved = '';
  };
  // Storage the browser keeps until the person clears it, rather than evicting it when space is
  // short: a browser may say no, and the store then works as before.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  // The start is a task of its own, not a tail of the store's last answer.
  await new Promise(resolve => setTimeout(resolve, 0));
  module.qztLog = line => {
    log.push(line);
    console.log(line);
  };
  module.qztLinkBlocked = address => notice(
      `The browser did not open a new tab for ${address}. Allow this page to open tabs, or open the address yourself.`);
  const stage = document.getElementById('screen');
  const view = new QztScreenView(stage, module.qztFont, action => {
    if (action.tap !== undefined) module.ccall('qzt_web_tap', 'number', ['string'], [action.tap]);
    else module.ccall('qzt_web_type', 'number', ['string', 'string'], action.type);
    wake();
  });
  const sheet = purchaseSheet(module, () => wake());
  module.qztConfirm = (id, title, price) => setTimeout(() => sheet.show(id, title, price), 0);
  const error =
      module.ccall('qzt_web_start', 'number', ['string', 'string'], [navigator.language || 'en-US', location.origin]);
  if (error) {
    notice(module.UTF8ToString(error));
    module._free(error);
    registerWorker();
    return;
  }
  window.qztApp = module;
  const palette = module._qzt_web_palette();
  document.documentElement.style.cssText += module.UTF8ToString(palette);
  module._free(palette);
  // The scene as a scenario's dump prints it, for tests and for a look from the console.
  window.qztDump = () => {
    const ptr = module._qzt_web_dump();
    const text = module.UTF8ToString(ptr);
    module._free(ptr);
    return text;
  };

  // Frames fall on a grid of 1/fps from the first; a display faster than the rate skips
  // animation frames, and a page coming back into sight runs one frame at the present time
  // rather than the ones it missed.
  const period = 1000 / frameRate();
  let base = -1, next = 0;
  let scheduled = false;
  let ended = false;
  const stats = window.qztStats = {frames: 0, firstFrame: -1, backs: 0};
  const draw = () => {
    const ptr = module._qzt_web_view(stage.clientWidth, stage.clientHeight);
    const json = module.UTF8ToString(ptr);
    module._free(ptr);
    if (!json) return;
    if (stats.frames === 0) endSplash();
    view.apply(JSON.parse(json));
  };
  const frame = time => {
    scheduled = false;
    if (ended || document.hidden) return;
    if (time + 0.5 >= next) {
      const running = module._qzt_web_frame(time);
      draw();
      ++stats.frames;
      if (stats.firstFrame < 0) {
        stats.firstFrame = performance.now();
        performance.mark('qzt-first-frame');
        registerWorker();
      }
      if (base < 0) base = time;
      next = base + period * (Math.floor((time + 0.5 - base) / period) + 1);
      if (!running) {
        ended = true;
        showEnded();
        return;
      }
    }
    wake();
  };
  function wake() {
    if (!scheduled && !ended && !document.hidden) {
      scheduled = true;
      requestAnimationFrame(frame);
    }
  }

  // Hidden, the page runs no frames (as a phone app in the background) and what changed is
  // saved, since a hidden page may be closed without another word.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) module._qzt_web_save();
    else wake();
  });
  window.addEventListener('pagehide', () => module._qzt_web_save());
  window.addEventListener('resize', () => wake());

  // The app ended (Quit): its last screen, the quit dialog with it, gives way to a screen that
  // says so and opens the app again, anew from the store, as a start does.
  function showEnded() {
    if (sheet.open) sheet.cancel();
    const screen = document.createElement('section');
    screen.id = 'ended';
    const text = document.createElement('p');
    text.textContent = 'The app has ended.';
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Open again';
    again.addEventListener('click', () => location.reload());
    screen.append(text, again);
    stage.replaceChildren(screen);
    again.focus();
  }

  // Back, from the browser or Escape (the desktop's back key): an open keyboard closes first
  // (Escape in an entry only ends the edit, as on the desktop), then the store's sheet, then the
  // app hears its back key.
  const back = () => {
    const focused = document.activeElement;
    if (focused && focused.tagName === 'INPUT') focused.blur();
    else if (sheet.open) sheet.cancel();
    else module._qzt_web_back();
    ++stats.backs;
    wake();
  };
  // One history entry stands for the app, pushed again after every back.
  history.replaceState({qzt: 'start'}, '');
  history.pushState({qzt: 'app'}, '');
  window.addEventListener('popstate', () => {
    if (ended) return;
    history.pushState({qzt: 'app'}, '');
    back();
  });
  // The sheet, a modal dialog, hears its own Escape (as its cancel).
  window.addEventListener('keydown', event => {
    if (event.key !== 'Escape' || ended || sheet.open || event.defaultPrevented || event.repeat) return;
    event.preventDefault();
    back();
  });

  wake();
}

// A new version of the service worker takes over as soon as it is installed; the page then
// starts on it. The browser looks for one at every start; registering it waits until the app
// has drawn (or failed to start), so that its copy of the app's files never competes with the
// start for the network.
const workers = 'serviceWorker' in navigator && location.protocol !== 'file:';
if (workers) {
  let reloaded = false;
  const hadController = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadController && !reloaded) {
      reloaded = true;
      location.reload();
    }
  });
}
function registerWorker() {
  if (!workers || registerWorker.done) return;
  registerWorker.done = true;
  navigator.serviceWorker.register('sw.js').catch(e => console.log(`service worker: ${e.message}`));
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
