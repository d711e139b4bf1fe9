// window.Notification on the desktop: constructing one sends it to the notification service;
// the permission is the service's answer, asked once when the page loads.
(function () {
  'use strict';
  var s = window.__SHELL__;
  if (!s || typeof s.invoke !== 'function') return;
  var invoke = s.invoke;
  var permission = 'default';

  function fire(target, type, error) {
    var event = new Event(type);
    if (error !== undefined) event.error = error;
    if (typeof target['on' + type] === 'function') {
      try {
        target['on' + type](event);
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    }
    target.dispatchEvent(event);
  }

  function cancel(id) {
    invoke('plugin:notification|cancel', {notifications: [id]}).catch(function () {});
  }

  class Notification extends EventTarget {
    constructor(title, options) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to construct 'Notification': 1 argument required.");
      }
      super();
      var o = options && typeof options === 'object' ? options : {};
      var self = this;
      var id = null;
      var closed = false;
      this.title = String(title);
      this.body = o.body === undefined ? '' : String(o.body);
      this.icon = o.icon === undefined ? '' : String(o.icon);
      this.tag = o.tag === undefined ? '' : String(o.tag);
      this.data = o.data === undefined ? null : o.data;
      this.silent = !!o.silent;
      this.onclick = this.onshow = this.onerror = this.onclose = null;
      this.close = function () {
        if (closed) return;
        closed = true;
        if (id !== null) cancel(id);
        fire(self, 'close');
      };
      var sent;
      try {
        sent = JSON.parse(JSON.stringify(o));
      } catch (e) {
        sent = {body: this.body, icon: this.icon, silent: this.silent};
      }
      if (!sent || typeof sent !== 'object' || Array.isArray(sent)) sent = {};
      sent.title = this.title;
      if (o.body !== undefined) sent.body = this.body;
      if (o.icon !== undefined) sent.icon = this.icon;
      if (o.silent !== undefined) sent.silent = this.silent;
      invoke('plugin:notification|notify', {options: sent}).then(function (shown) {
        id = typeof shown === 'number' ? shown : null;
        if (closed) {
          if (id !== null) cancel(id);
          return;
        }
        fire(self, 'show');
      }, function (e) { fire(self, 'error', e); });
    }

    static get permission() { return permission; }

    static requestPermission(callback) {
      return invoke('plugin:notification|request_permission').then(function (answer) {
        if (answer === 'granted' || answer === 'denied' || answer === 'default') {
          permission = answer;
        }
        if (typeof callback === 'function') callback(permission);
        return permission;
      });
    }
  }

  invoke('plugin:notification|is_permission_granted').then(function (granted) {
    permission = granted === true ? 'granted' : granted === false ? 'denied' : 'default';
  }, function () {});

  Object.defineProperty(window, 'Notification',
                        {value: Notification, writable: true, configurable: true});
})();
