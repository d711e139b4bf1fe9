// Deep links: window.__SHELL__.deepLink.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.deepLink = {
    getCurrent: function () { return s.invoke('plugin:deep-link|get_current'); },
    onOpenUrl: function (handler) {
      return s.event.listen('deep-link://new-url', function (e) { handler(e.payload); });
    }
  };
})();
