// The page's web view: window.__SHELL__.webview. An optional web-view label comes last; without
// it the call is about the page's own web view.
(function () {
  var s = window.__SHELL__;
  if (!s || s.webview) return;
  function query(cmd) {
    return function (label) {
      var args = {};
      if (label !== undefined && label !== null) args.label = label;
      return s.invoke('plugin:webview|' + cmd, args);
    };
  }
  s.webview = {
    getAll: function () { return s.invoke('plugin:webview|get_all_webviews'); },
    position: query('webview_position'),
    size: query('webview_size'),
    toggleDevtools: query('internal_toggle_devtools')
  };
})();
