// Desktop notifications: window.__SHELL__.notification.
(function () {
  var s = window.__SHELL__;
  if (!s) return;
  s.notification = {
    isPermissionGranted: function () {
      return s.invoke('plugin:notification|is_permission_granted');
    },
    requestPermission: function () { return s.invoke('plugin:notification|request_permission'); },
    sendNotification: function (options) {
      var o = typeof options === 'string' ? {title: options} : (options || {});
      return s.invoke('plugin:notification|notify', {options: o});
    }
  };
})();
