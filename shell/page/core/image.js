// Images for menu-item icons: window.__SHELL__.image.
(function () {
  var s = window.__SHELL__;
  if (!s || s.image) return;

  function call(cmd, args) { return s.invoke('plugin:image|' + cmd, args); }

  function bytesOf(data) {
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return new Uint8Array(data);
  }

  function wrap(rid) {
    return {
      rid: rid,
      rgba: function () { return call('rgba', {rid: rid}).then(function (v) { return new Uint8Array(v); }); },
      size: function () { return call('size', {rid: rid}); },
      close: function () { return s.invoke('plugin:resources|close', {rid: rid}); }
    };
  }

  s.image = {
    new: function (rgba, width, height) {
      return call('new', {rgba: Array.from(bytesOf(rgba)), width: width, height: height}).then(wrap);
    },
    fromBytes: function (bytes) { return call('from_bytes', bytesOf(bytes)).then(wrap); },
    fromPath: function (path) { return call('from_path', {path: path}).then(wrap); }
  };
})();
