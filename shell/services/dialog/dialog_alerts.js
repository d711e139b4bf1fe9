// window.alert shows a native message dialog without blocking the page; window.confirm asks the
// dialog service and returns its promise.
(function () {
  'use strict';
  var s = window.__SHELL__;
  if (!s || typeof s.invoke !== 'function') return;
  var invoke = s.invoke;
  function text(message) { return message === undefined ? '' : String(message); }
  window.alert = function alert(message) {
    invoke('plugin:dialog|message', {message: text(message)}).catch(function () {});
  };
  window.confirm = async function confirm(message) {
    return invoke('plugin:dialog|confirm', {message: text(message)});
  };
})();
