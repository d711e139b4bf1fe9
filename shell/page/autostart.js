// Start at log-in: window.__SHELL__.autostart.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.autostart = {
    enable: function () { return s.invoke('plugin:autostart|enable'); },
    disable: function () { return s.invoke('plugin:autostart|disable'); },
    isEnabled: function () { return s.invoke('plugin:autostart|is_enabled'); }
  };
})();
