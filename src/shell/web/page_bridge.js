// The page's side of shell/web/browser_app.cpp: log lines and purchases to confirm go to the
// handlers that page/app.js sets on the module.
mergeInto(LibraryManager.library, {
  qzt_page_log: function (line) {
    if (Module['qztLog']) Module['qztLog'](UTF8ToString(line));
  },
  qzt_page_confirm: function (id, title, price) {
    if (Module['qztConfirm']) Module['qztConfirm'](UTF8ToString(id), UTF8ToString(title), UTF8ToString(price));
  },
});
