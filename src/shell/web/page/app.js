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

// Frames per second: `?fps=N` on the address (1 to 240), 30 otherwise. 30 is what games on a
// phone run at to spare its battery: nothing on the screen needs more (the texts change once a
// second, a tap is answered in the next frame), and the ticker's motion between frames is the
// compositor's, as smooth as the display.
const kDefaultFps = 30;
function frameRate() {
  const asked = Number(new URLSearchParams(location.search).get('fps'));
  return Number.isInteger(asked) && asked >= 1 && asked <= 240 ? asked : kDefaultFps;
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
  // The screen files are read as soon as the module is there, while the store may still open: in
  // a task of its own, not the tail of the module's instantiation, so that neither is a long one
  // on a slow phone.
  loading.then(module => setTimeout(() => module._qzt_web_load(), 0), () => {});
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
    // The console shows the start of a line of megabytes (a long document's): handing it all to
    // an open DevTools took the page's task 110 ms for 4 MiB. qztLog keeps every line whole.
    const shown = 64 * 1024;
    console.log(line.length > shown ? `${line.slice(0, shown)}\u2026 (${line.length - shown} more characters)` : line);
  };
  module.qztLinkBlocked = address => notice(
      `The browser did not open a new tab for ${address}. Allow this page to open tabs, or open the address yourself.`);
  const stage = document.getElementById('screen');
  const view = new QztScreenView(
      stage, module.qztFont,
      action => {
        if (action.tap !== undefined) module.ccall('qzt_web_tap', 'number', ['string'], [action.tap]);
        else module.ccall('qzt_web_type', 'number', ['string', 'string'], action.type);
        wake();
      },
      object => {
        const at = module._qzt_web_body(object);
        return module.HEAPU8.slice(at, at + module._qzt_web_body_size(object));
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

  // Frames fall on a grid of 1/fps from the first, each in the display's frame nearest its place
  // on the grid; a display faster than the rate skips animation frames, and a page coming back
  // into sight runs one frame at the present time rather than the ones it missed. Between frames
  // no animation frame is asked for: each one costs the page's main thread its work even when
  // nothing changed, so a timer asks for the next just after the display's frame it is due in has
  // begun: an animation frame asked for then comes at once, with that display frame's time.
  const fps = frameRate(), period = 1000 / fps;
  let base = -1, next = 0;
  let scheduled = false, timer = 0;
  // The display's frame interval: the shortest gap seen between animation frames asked for in a row.
  let display = 1000 / 60, previous = -1, chained = false;
  let ended = false;
  // What qztAdvance ran ahead of the page's clock: the app's time is the page's plus this.
  let skew = 0, lastTime = 0;
  const stats = window.qztStats = {frames: 0, firstFrame: -1, backs: 0, fps};
  // The view after a frame at the animation frame's time `time`; the tickers' places too unless
  // the frame ran ahead of the page's clock, where nothing is shown.
  // The screen's size, read again only after a resize: reading it makes the browser lay out the
  // page there and then if anything changed since.
  let size = null;
  const draw = (time, shown = true) => {
    if (!size) size = [stage.clientWidth, stage.clientHeight];
    const ptr = module._qzt_web_view(size[0], size[1]);
    if (ptr) {
      const json = module.UTF8ToString(ptr);
      module._free(ptr);
      if (stats.frames === 0) endSplash();
      view.apply(JSON.parse(json));
    }
    if (!shown) return;
    for (let i = 0, n = module._qzt_web_tickers(); i < n; ++i)
      view.moveTicker(module._qzt_web_ticker_object(i), module._qzt_web_ticker_x(i), module._qzt_web_ticker_y(i), time);
  };
  // Runs the app `ms` ahead in frames at the frame rate, at once, through the same frame and view
  // as the animation frames (for benches and tests: an hour of app time in seconds).
  window.qztAdvance = ms => {
    for (let i = 0, n = Math.round(ms / period); i < n && !ended; ++i) {
      skew += period;
      if (!module._qzt_web_frame(lastTime + skew)) ended = true;
      draw(lastTime, false);
    }
  };
  const frame = time => {
    scheduled = false;
    if (chained && time - previous > 1 && time - previous < display) display = time - previous;
    chained = false;
    previous = time;
    if (ended || document.hidden) return;
    if (time + 0.5 * display >= next) {
      lastTime = time;
      const running = module._qzt_web_frame(time + skew);
      draw(time);
      ++stats.frames;
      if (window.qztFrameHook) window.qztFrameHook(time);
      if (stats.firstFrame < 0) {
        stats.firstFrame = performance.now();
        performance.mark('qzt-first-frame');
        registerWorker();
      }
      if (base < 0) base = time;
      next = base + period * (Math.floor((time + 0.5 * display - base) / period) + 1);
      if (!running) {
        ended = true;
        showEnded();
        return;
      }
    }
    const early = previous + display * Math.ceil((next - 0.5 * display - previous) / display) + 1 - performance.now();
    clearTimeout(timer);
    if (early > 1) {
      timer = setTimeout(() => wake(), early);
    } else {
      chained = true;
      wake();
    }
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
  window.addEventListener('resize', () => {
    size = null;
    wake();
  });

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
  linkIcons();
  if (!workers || registerWorker.done) return;
  registerWorker.done = true;
  navigator.serviceWorker.register('sw.js').catch(e => console.log(`service worker: ${e.message}`));
}

// The manifest (and with it the icons it names) and the page's icons, once the app has drawn or
// failed to start: index.html leaves them out so that they never compete with the start.
function linkIcons() {
  if (linkIcons.done) return;
  linkIcons.done = true;
  const icon = document.querySelector('link[rel="icon"]');
  icon.type = 'image/png';
  icon.href = 'icons/icon-192.png';
  for (const [rel, href] of [['apple-touch-icon', 'icons/icon-192.png'], ['manifest', 'manifest.webmanifest']]) {
    const link = document.createElement('link');
    link.rel = rel;
    link.href = href;
    document.head.append(link);
  }
}

if (!navigator.locks) {
  notice('This browser cannot make sure that the app runs in one tab only, so it does not start.');
} else {
  navigator.locks.request('qzt-miner', {ifAvailable: true}, lock => {
    if (!lock) {
      notice('QZT Vantor Miner is already open in another tab or window. Close it there to use it here.');
      linkIcons();
      return undefined;
    }
    startApp();
    return new Promise(() => {});  // held for the life of the page
  });
}
