// The system opener: window.__SHELL__.opener.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.opener = {
    openUrl: function (url, openWith) {
      return s.invoke('plugin:opener|open_url', {url: String(url), with: openWith});
    },
    revealItemInDir: function (path) {
      return s.invoke('plugin:opener|reveal_item_in_dir', {paths: [].concat(path)});
    }
  };
})();
