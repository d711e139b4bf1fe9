// Global shortcuts: window.__SHELL__.globalShortcut.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.globalShortcut = {
    isRegistered: function (shortcut) {
      return s.invoke('plugin:global-shortcut|is_registered', {shortcut: shortcut});
    }
  };
})();
