// Message and file dialogs: window.__SHELL__.dialog.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.dialog = {
    message: function (message, options) {
      var o = options || {};
      return s.invoke('plugin:dialog|message',
                      {message: String(message), title: o.title, kind: o.kind, okLabel: o.okLabel});
    },
    open: function (options) { return s.invoke('plugin:dialog|open', {options: options || {}}); },
    save: function (options) { return s.invoke('plugin:dialog|save', {options: options || {}}); }
  };
})();
