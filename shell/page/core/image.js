// Images for menu-item and tray icons: window.__SHELL__.image.
(function () {
  var s = window.__SHELL__;
  if (!s || s.image) return;

  function call(cmd, args) { return s.invoke('plugin:image|' + cmd, args); }

  function bytesOf(data) {
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return new Uint8Array(data);
  }

  // Pixels travel as base64 text, far smaller than a list of numbers.
  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  function fromBase64(text) {
    var raw = atob(text);
    var out = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
    return out;
  }

  function wrap(rid) {
    return {
      rid: rid,
      rgba: function () { return call('rgba', {rid: rid}).then(fromBase64); },
      size: function () { return call('size', {rid: rid}); },
      close: function () { return s.invoke('plugin:resources|close', {rid: rid}); }
    };
  }

  s.image = {
    new: function (rgba, width, height) {
      return call('new', {rgba: toBase64(bytesOf(rgba)), width: width, height: height}).then(wrap);
    },
    fromBytes: function (bytes) { return call('from_bytes', bytesOf(bytes)).then(wrap); },
    fromPath: function (path) { return call('from_path', {path: path}).then(wrap); }
  };
})();
