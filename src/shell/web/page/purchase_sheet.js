// The simulated store's dialog as a sheet from the bottom of the screen, in the desktop dialog's
// two steps and its words (qzt_web_purchase_texts). Confirming: Buy completes the purchase,
// Cancel (or back, or Escape) fails it as the person cancelling, and with `?purchase-test-menu`
// on the address "Test a failure" opens the other reasons. A failed purchase stays on its
// outcome ("Payment declined", ...) until OK, back or Escape; a completed one closes at once.
'use strict';

// The test menu is asked for on the address, as the desktop asks for it on the command line.
function purchaseTestMenuAsked() {
  const asked = new URLSearchParams(location.search).get('purchase-test-menu');
  return asked !== null && asked !== '0' && asked !== 'false';
}

// `onAnswer` runs after each answer reaches the app (the page then runs the frame that delivers it).
function purchaseSheet(module, onAnswer, testMenu = purchaseTestMenuAsked()) {
  const ptr = module._qzt_web_purchase_texts();
  const texts = JSON.parse(module.UTF8ToString(ptr));
  module._free(ptr);
  const $ = id => document.getElementById(id);
  const sheet = $('sheet');
  const toggle = $('sheet-test-toggle');
  const reasons = $('sheet-reasons');
  let open = null;      // the product being bought
  let ended = false;    // showing a failure's outcome

  const showReasons = shown => {
    reasons.hidden = !shown;
    toggle.setAttribute('aria-expanded', String(shown));
    toggle.textContent = `${texts.testMenu} ${shown ? '\u25B4' : '\u25BE'}`;
  };
  const step = (kicker, note, outcome) => {
    $('sheet-heading').textContent = kicker;
    $('sheet-note').textContent = note;
    $('sheet-price').hidden = outcome;
    $('sheet-outcome').hidden = !outcome;
    $('sheet-confirm').hidden = outcome;
    $('sheet-ended').hidden = !outcome;
    $('sheet-test').hidden = outcome || !testMenu;
    showReasons(false);
  };
  const close = () => {
    open = null;
    ended = false;
    sheet.close();
    onAnswer();
  };
  const buy = () => {
    if (!open || ended) return;
    module.ccall('qzt_web_purchase', 'number', ['string', 'string'], [open, '']);
    close();
  };
  const fail = reason => {
    if (!open || ended) return;
    module.ccall('qzt_web_purchase', 'number', ['string', 'string'], [open, reason]);
    ended = true;
    $('sheet-outcome').textContent = texts.outcomes[reason];
    step(texts.endedKicker, texts.outcomeNote, true);
    $('sheet-ok').focus();
    onAnswer();  // the shop hears of the failure in the next frame
  };
  // Back and Escape: Cancel while confirming, OK on an outcome, as the desktop's back key.
  const cancel = () => {
    if (!open) return;
    if (ended) close();
    else fail('UserCancelled');
  };

  for (const name of texts.testReasons) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'reason';
    button.dataset.reason = name;
    button.textContent = texts.outcomes[name];
    button.onclick = () => fail(name);
    reasons.append(button);
  }
  $('sheet-buy').onclick = buy;
  $('sheet-cancel').onclick = () => fail('UserCancelled');
  $('sheet-ok').onclick = () => { if (ended) close(); };
  toggle.onclick = () => showReasons(reasons.hidden);
  sheet.addEventListener('cancel', event => {
    event.preventDefault();
    cancel();
  });
  return {
    show(id, title, price) {
      open = id;
      ended = false;
      $('sheet-title').textContent = title;
      $('sheet-price').textContent = price;
      step(texts.confirmKicker, texts.confirmNote, false);
      sheet.showModal();
      $('sheet-buy').focus();
    },
    get open() { return open !== null; },
    cancel,
  };
}
