// Clipboard text: window.__SHELL__.clipboard.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.clipboard = {
    readText: function () { return s.invoke('plugin:clipboard-manager|read_text'); },
    writeText: function (text) {
      return s.invoke('plugin:clipboard-manager|write_text', {text: String(text)});
    }
  };
})();
