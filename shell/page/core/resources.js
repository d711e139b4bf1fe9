// Letting go of what the page made: window.__SHELL__.resources.
(function () {
  var s = window.__SHELL__;
  if (!s || s.resources) return;
  s.resources = {
    close: function (rid) { return s.invoke('plugin:resources|close', {rid: rid}); }
  };
})();
