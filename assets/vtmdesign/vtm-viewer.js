/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Vignettarium's viewer: a click on a thumbnail shows the picture full screen over the index
   page, with previous/next (arrow keys, swipe, buttons), Escape, a counter, a slideshow, the
   caption and description. It reads every picture of the gallery from the data file that its
   script element names (data-bilder), shared by all index pages, so it moves across them; the
   address bar shows the picture's own page, which a reload or a shared link opens. Without this
   script the links lead there anyway. */
(function () {
  'use strict';
  var script = document.currentScript, file = script && script.getAttribute('data-bilder');
  if (!file || !window.HTMLDialogElement || !window.URL || !history.pushState) { return; }

  var CSS =
    '.vtm-offen{overflow:hidden}' +
    '.vtm-v{position:fixed;inset:0;box-sizing:border-box;width:100%;height:100%;max-width:none;max-height:none;' +
    'margin:0;padding:0;border:0;background:#111;color:#eee;font:16px/1.4 system-ui,sans-serif;' +
    'display:grid;grid-template-rows:auto minmax(0,1fr) auto;overscroll-behavior:contain}' +
    '.vtm-v:not([open]){display:none}.vtm-v::backdrop{background:#111}' +
    '.vtm-leiste{display:flex;align-items:center;gap:.25rem;padding:.25rem .5rem}' +
    '.vtm-zahl{margin:0 auto 0 .5rem;font-variant-numeric:tabular-nums}' +
    '.vtm-v button,.vtm-orig{box-sizing:border-box;min-width:44px;min-height:44px;padding:0 .5rem;border:0;' +
    'border-radius:4px;background:transparent;color:#eee;font:inherit;font-size:1.5rem;line-height:1;' +
    'cursor:pointer;display:inline-flex;align-items:center;justify-content:center;text-decoration:none}' +
    '.vtm-v [hidden]{display:none}.vtm-orig{font-size:1rem}.vtm-v button:hover,.vtm-orig:hover{background:#333}' +
    '.vtm-v :focus-visible{outline:2px solid #fff;outline-offset:-2px}' +
    '.vtm-buehne{display:flex;align-items:center;justify-content:center;overflow:hidden;touch-action:pan-y pinch-zoom}' +
    '.vtm-bild{display:block;max-width:100%;max-height:100%;object-fit:contain}.vtm-buehne picture{display:contents}' +
    '.vtm-v .vtm-vor,.vtm-v .vtm-nach{position:absolute;top:50%;margin-top:-36px;height:72px;font-size:2.5rem;' +
    'background:rgb(0 0 0/.5)}.vtm-vor{left:.25rem}.vtm-nach{right:.25rem}' +
    '.vtm-text{box-sizing:border-box;height:5.5rem;overflow:auto;padding:.25rem 1rem .5rem;text-align:center}' +
    '.vtm-titel{margin:0;font-weight:600}.vtm-beschr p{margin:.25rem 0}' +
    '.vtm-beschr p{white-space:pre-line}.vtm-beschr a{color:inherit}' +
    '@media (prefers-reduced-motion:no-preference){.vtm-v[open]{animation:vtm-auf .15s ease-out}}' +
    '@keyframes vtm-auf{from{opacity:0}}';

  // Addresses are taken from the index page now: while the viewer is open the address bar holds
  // the picture page's, against which relative addresses would resolve differently.
  var base = document.baseURI, folder = new URL('.', new URL(file, base)).href;
  function absolute(address) { return address ? new URL(address, base).href : ''; }
  function stem(name) { var dot = name.lastIndexOf('.'); return dot < 0 ? name : name.slice(0, dot); }

  // Each picture as the run made its files: the data holds only what the rules do not tell.
  var data, words, pictures, count = 0, waiting = null;
  function picturesOf(d) {
    return d.pictures.map(function (q) {
      var name = q.n, plain = decodeURIComponent(name), src = absolute(q.s || d.dir + name + (d.conv ? '.jpg' : ''));
      var p = {
        src: src, w: q.w, h: q.h, widths: q.x, alt: q.t === undefined ? plain : q.t,
        page: d.pages ? absolute(d.dir + name + '.html') : src,
        thumb: absolute(q.m || (d.tn === undefined ? '' : d.dir + d.tn + stem(name) + '.jpg')),
        caption: d.captions ? (q.c === undefined ? stem(plain) : q.c) : '',
        description: q.d || '', original: '', video: !!q.v
      };
      var formats = q.f || d.formats || [];
      if (formats.length) {
        p.formats = formats.map(function (f) { return { type: 'image/' + f, src: src.replace(/\.jpg$/, '') + '.' + f }; });
      }
      if (d.original) {
        var original = new URL(d.original === 1 ? src : d.original, base);
        p.original = /^(https?|file):$/.test(original.protocol) ? original.href : '';
      }
      return p;
    });
  }
  // The data arrives once, when first wanted: a pointer over the page, a key, or a click, so that
  // the page's own pictures load first. A page opened from a file may not read another file, but
  // may run it as a script.
  function load(then) {
    if (data || waiting === false) { then(!!data); return; }
    if (waiting) { waiting.push(then); return; }
    waiting = [then];
    var tag = document.createElement('script');
    tag.src = new URL(file, base).href;
    tag.onload = tag.onerror = function () {
      var d = window.vtmBilder, done = waiting;
      try {
        pictures = picturesOf(d);
        count = pictures.length;
        words = d.labels;
        data = count ? d : null;
      } catch (e) { data = null; }
      waiting = data ? null : false;
      done.forEach(function (f) { f(!!data); });
    };
    document.head.appendChild(tag);
  }
  ['pointerover', 'pointerdown', 'touchstart', 'focusin', 'keydown'].forEach(function (type) {
    document.addEventListener(type, function () { load(function () {}); }, { once: true, passive: true });
  });
  function pictureOf(link) {
    for (var i = 0; i < count; ++i) { if (pictures[i].page === link.href) { return i; } }
    return -1;
  }

  var dialog, stage, image, counter, caption, description, original, playButton, closeButton, text;
  var current = -1, opener = null, timer = 0, pushed = false, cache = {};

  function element(tag, className, parent) {
    var e = document.createElement(tag);
    e.className = className;
    parent.appendChild(e);
    return e;
  }
  function button(className, label, glyph, action) {
    var b = element('button', className, dialog);
    b.type = 'button';
    b.setAttribute('aria-label', label);
    b.title = label;
    b.textContent = glyph;
    b.addEventListener('click', action);
    return b;
  }
  function build() {
    element('style', '', document.head).textContent = CSS;
    dialog = element('dialog', 'vtm-v', document.body);
    dialog.setAttribute('aria-label', words.dialog);
    var bar = element('div', 'vtm-leiste', dialog);
    stage = element('div', 'vtm-buehne', dialog);
    text = element('div', 'vtm-text', dialog);
    // One height for every picture's text, so that nothing moves from picture to picture.
    text.hidden = !pictures.some(function (p) { return p.caption || p.description; });
    counter = element('p', 'vtm-zahl', bar);
    counter.setAttribute('aria-live', 'polite');
    bar.appendChild(playButton = button('vtm-schau', words.play, '\u25b6', slideshow));
    bar.appendChild(original = element('a', 'vtm-orig', bar));
    original.textContent = words.original;
    original.target = '_blank';
    original.rel = 'noopener';
    bar.appendChild(closeButton = button('vtm-zu', words.close, '\u00d7', close));
    if (count > 1) {
      button('vtm-vor', words.previous, '\u2039', function () { step(-1); });
      button('vtm-nach', words.next, '\u203a', function () { step(1); });
    }
    dialog.addEventListener('cancel', function (event) { event.preventDefault(); close(); });
    var startX = null, startY = 0;
    stage.addEventListener('touchstart', function (event) {
      var t = event.touches;
      startX = t.length === 1 ? t[0].clientX : null;
      startY = t.length === 1 ? t[0].clientY : 0;
    }, { passive: true });
    stage.addEventListener('touchend', function (event) {
      if (startX === null || event.changedTouches.length !== 1) { return; }
      var dx = event.changedTouches[0].clientX - startX, dy = event.changedTouches[0].clientY - startY;
      startX = null;
      if (Math.abs(dx) > 50 && Math.abs(dx) > 2 * Math.abs(dy)) { step(dx < 0 ? 1 : -1); }
    });
    window.addEventListener('resize', fit);
  }

  // The width picture i takes on the stage: as large as the stage allows, never beyond the size
  // of its largest copy.
  function room(i, w, h) {
    var p = pictures[i], widths = p.widths || [], largest = widths.length ? widths[widths.length - 1] : w;
    return Math.floor(w * Math.min(stage.clientWidth / w, stage.clientHeight / h, largest / w));
  }
  // With larger copies the browser picks the one that fills that room on this screen, as on the
  // picture pages.
  function widths(p, address) {
    if (!p.widths) { return address; }
    var stem = p.src.slice(0, -4), type = address.slice(stem.length), list = [address + ' ' + p.w + 'w'];
    p.widths.forEach(function (w, k) { list.push(stem + data.larger[k] + type + ' ' + w + 'w'); });
    return list.join(', ');
  }
  function choose(img, i) {
    var p = pictures[i];
    if (!p.widths || !p.w || !p.h) { return; }
    var sizes = room(i, p.w, p.h) + 'px', choice = img.parentNode;
    if (choice && choice.localName === 'picture') {
      [].forEach.call(choice.querySelectorAll('source'), function (s) { s.sizes = sizes; });
    }
    img.sizes = sizes;
  }
  // Its room is set before it arrives, so that nothing moves.
  function fit() {
    if (!image) { return; }
    var p = pictures[current], w = p.w || image.naturalWidth || image.videoWidth;
    var h = p.h || image.naturalHeight || image.videoHeight;
    if (!w || !h) { return; }
    var width = room(current, w, h);
    image.style.width = width + 'px';
    image.style.height = Math.floor(h * width / w) + 'px';
    choose(image, current);
  }

  // Decoded ahead, so that the next picture is on screen at once; only the neighbours are kept.
  function picture(i) {
    if (!cache[i] && pictures[i].video) {
      // A clip plays in the viewer as on its page, its poster shown until it is started.
      var video = cache[i] = document.createElement('video');
      video.className = 'vtm-bild';
      video.controls = true;
      video.playsInline = true;
      video.preload = 'metadata';
      if (pictures[i].thumb) { video.poster = pictures[i].thumb; }
      video.src = pictures[i].src;
    }
    if (!cache[i]) {
      var img = cache[i] = new Image();
      img.className = 'vtm-bild';
      img.alt = pictures[i].alt;
      // The browser picks the first format it shows, as in the pages; the JPEG stays the fallback.
      var p = pictures[i];
      if (p.formats) {
        var choice = document.createElement('picture');
        p.formats.forEach(function (f) {
          var s = element('source', '', choice);
          s.type = f.type;
          s.srcset = p.widths ? widths(p, f.src) : f.src;
        });
        choice.appendChild(img);
      }
      // The sizes first: with them the browser takes the copy from the srcset.
      choose(img, i);
      if (p.widths) { img.srcset = widths(p, p.src); }
      img.src = p.src;
      if (img.decode) { img.decode().catch(function () {}); }
    }
    return cache[i];
  }
  function preload() {
    var keep = {};
    [current, (current + 1) % count, (current + count - 1) % count].forEach(function (i) { keep[i] = picture(i); });
    cache = keep;
  }
  // Marks for the browser test: from the key press to the picture on screen.
  function mark(name, at) {
    try { performance.mark(name, at === undefined ? undefined : { startTime: at }); } catch (e) { /* older browsers */ }
  }
  function put(img) {
    image = img;
    // Taken out of its <picture>, the image would fall back to the JPEG.
    stage.replaceChildren(img.parentNode && img.parentNode.localName === 'picture' ? img.parentNode : img);
    fit();
    requestAnimationFrame(function () { setTimeout(function () { mark('vtm-gezeigt'); }, 0); });
  }

  function show(i) {
    if (image && image.pause) { image.pause(); }
    current = i;
    var p = pictures[i], full = picture(i);
    if (p.video || (full.complete && full.naturalWidth)) {
      put(full);
    } else {
      var stand = new Image();
      stand.className = 'vtm-bild';
      stand.alt = p.alt;
      if (p.thumb) { stand.src = p.thumb; }
      put(stand);
      full.addEventListener('load', function () { if (current === i) { put(full); } }, { once: true });
    }
    counter.textContent = (i + 1) + ' / ' + count;
    text.replaceChildren();
    if (p.caption) { element('p', 'vtm-titel', text).textContent = p.caption; }
    if (p.description) { element('div', 'vtm-beschr', text).innerHTML = '<p>' + p.description + '</p>'; }
    original.hidden = !p.original;
    original.href = p.original || '';
    fit();
    preload();
  }

  // The address bar shows the picture's own page. A page opened from a file may not take
  // another file's address; it takes its own with the picture's number, which a reload opens.
  function address(i, replace) {
    var method = replace ? 'replaceState' : 'pushState', state = { vtm: i };
    try { history[method](state, '', pictures[i].page); }
    catch (e) { history[method](state, '', '#bild-' + (i + 1)); }
    if (!replace) { pushed = true; }
  }
  function open(i) {
    if (!dialog) { build(); }
    dialog.showModal();
    document.documentElement.classList.add('vtm-offen');
    show(i);
    closeButton.focus();
  }
  function go(i) {
    show(i);
    address(i, true);
  }
  function step(by) {
    go((current + by + count) % count);
  }
  function slideshow() {
    if (timer) { stopSlideshow(); return; }
    if (current === count - 1) { go(0); }
    timer = setInterval(function () {
      if (current >= count - 1) { stopSlideshow(); } else { go(current + 1); }
    }, data.seconds * 1000);
    playButton.textContent = '\u275a\u275a';
    playButton.setAttribute('aria-label', playButton.title = words.pause);
  }
  function stopSlideshow() {
    clearInterval(timer);
    timer = 0;
    playButton.textContent = '\u25b6';
    playButton.setAttribute('aria-label', playButton.title = words.play);
  }
  // Closing goes back in the history, so that the back button and Escape end in the same place.
  function close() {
    if (pushed) { history.back(); } else { finish(); }
  }
  function finish() {
    if (!dialog || !dialog.open) { return; }
    stopSlideshow();
    if (image && image.pause) { image.pause(); }
    dialog.close();
    document.documentElement.classList.remove('vtm-offen');
    var links = document.querySelectorAll('a[href]'), back = opener;
    for (var n = 0; n < links.length; ++n) {
      if (links[n].href === pictures[current].page) { back = links[n]; break; }
    }
    if (back) { back.focus(); }
  }

  window.addEventListener('popstate', function (event) {
    var state = event.state;
    pushed = false;
    if (state && typeof state.vtm === 'number' && state.vtm >= 0 && state.vtm < count && data) {
      pushed = true;
      if (dialog && dialog.open) { show(state.vtm); } else { open(state.vtm); }
    } else {
      finish();
    }
  });
  document.addEventListener('keydown', function (event) {
    if (!dialog || !dialog.open || event.altKey || event.ctrlKey || event.metaKey) { return; }
    if (event.key === 'Tab') {
      // Round within the viewer: past its last control lies the browser's own bar.
      var all = [].filter.call(dialog.querySelectorAll('button, a[href]'), function (e) { return !e.hidden; });
      var edge = event.shiftKey ? all[0] : all[all.length - 1];
      if (document.activeElement === edge || !dialog.contains(document.activeElement)) {
        event.preventDefault();
        (event.shiftKey ? all[all.length - 1] : all[0]).focus();
      }
    } else if (!event.shiftKey && (event.key === 'ArrowLeft' || event.key === 'ArrowRight') &&
               event.target.localName !== 'video') {
      mark('vtm-taste', event.timeStamp);
      event.preventDefault();
      step(event.key === 'ArrowLeft' ? -1 : 1);
    }
  });
  document.addEventListener('click', function (event) {
    if (event.button !== 0 || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) { return; }
    var link = event.target.closest && event.target.closest('a[href]');
    if (!link || (dialog && dialog.contains(link))) { return; }
    function view(i) {
      opener = link;
      open(i);
      address(i, false);
    }
    if (data) {
      var i = pictureOf(link);
      if (i >= 0) { event.preventDefault(); view(i); }
      return;
    }
    if (waiting === false || link.href.indexOf(folder) !== 0) { return; }
    // A link into the picture folder clicked before the data came waits for it.
    event.preventDefault();
    load(function () {
      var i = data ? pictureOf(link) : -1;
      if (i < 0) { location.href = link.href; } else { view(i); }
    });
  });
  var asked = /^#bild-(\d+)$/.exec(location.hash);
  if (asked) {
    load(function () {
      var first = asked[1] - 1;
      if (first < 0 || first >= count) { return; }
      history.replaceState(null, '', location.href.split('#')[0]);
      open(first);
      address(first, false);
    });
  }
})();
