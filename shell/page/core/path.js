// Path arithmetic and the standard directories: window.__SHELL__.path.
(function () {
  var s = window.__SHELL__;
  if (!s || s.path) return;
  function path(cmd) {
    return function (p) { return s.invoke('plugin:path|' + cmd, {path: p}); };
  }
  s.path = {
    sep: '/',
    basename: function (p, ext) {
      var args = {path: p};
      if (ext !== undefined && ext !== null) args.ext = ext;
      return s.invoke('plugin:path|basename', args);
    },
    dirname: path('dirname'),
    extname: path('extname'),
    isAbsolute: path('is_absolute'),
    normalize: path('normalize'),
    join: function () {
      return s.invoke('plugin:path|join', {paths: Array.prototype.slice.call(arguments)});
    },
    resolve: function () {
      return s.invoke('plugin:path|resolve', {paths: Array.prototype.slice.call(arguments)});
    },
    resolveDirectory: function (directory, p) {
      var args = {directory: directory};
      if (p !== undefined && p !== null) args.path = p;
      return s.invoke('plugin:path|resolve_directory', args);
    }
  };
})();
