// Window-state persistence: window.__SHELL__.windowState.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.windowState = {
    saveWindowState: function (flags) {
      return s.invoke('plugin:window-state|save_window_state', {flags: flags});
    },
    restoreState: function (label, flags) {
      return s.invoke('plugin:window-state|restore_state', {label: label, flags: flags});
    },
    filename: function () { return s.invoke('plugin:window-state|filename'); }
  };
})();
