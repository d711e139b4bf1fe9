// Link clicks that would open a new window, or that are made with Ctrl or Shift held, go to the
// desktop's opener for web, mail and telephone links. Runs in every frame before the page's
// own scripts, so the page API it uses is the one the shell installed.
(function () {
  'use strict';
  var s = window.__SHELL__;
  if (!s || typeof s.invoke !== 'function') return;
  var invoke = s.invoke;
  var handed = ['http:', 'https:', 'mailto:', 'tel:'];

  // HTML anchors reflect their attributes as strings; SVG anchors as animated values.
  function text(value) {
    if (typeof value === 'string') return value;
    if (value && typeof value.baseVal === 'string') return value.baseVal;
    return '';
  }

  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var name = path[i] && path[i].nodeName;
      if (typeof name === 'string' && name.toUpperCase() === 'A') {
        link = path[i];
        break;
      }
    }
    if (!link) return;
    var address = text(link.href);
    if (!address) return;
    if (text(link.target) !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(address, document.baseURI);
    } catch (e) {
      return;
    }
    if (handed.indexOf(url.protocol) === -1) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', {url: url.href}).catch(function () {});
  });
})();
