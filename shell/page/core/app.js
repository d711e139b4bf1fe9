// Application queries: window.__SHELL__.app.
(function () {
  var s = window.__SHELL__;
  if (!s || s.app) return;
  function app(cmd) { return function () { return s.invoke('plugin:app|' + cmd); }; }
  s.app = {
    getName: app('name'),
    getVersion: app('version'),
    getIdentifier: app('identifier'),
    getShellVersion: app('ulvek_version'),
    getBundleType: app('bundle_type'),
    supportsMultipleWindows: app('supports_multiple_windows')
  };
})();
