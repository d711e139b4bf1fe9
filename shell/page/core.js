// The shell's page API: window.__SHELL__. Installed before the page's own scripts run. The
// helpers of the shell's own command groups (core/<group>.js) follow this text in the same script.
(function () {
  'use strict';
  var internal = window.__SHELL_INTERNAL__;
  if (!internal || window.__SHELL__) return;

  var handlers = Object.create(null);  // event name -> {id: callback}
  var nextHandler = 1;

  function invoke(cmd, args) {
    if (typeof cmd !== 'string') return Promise.reject('command name must be a string');
    return internal.invoke(cmd, args === undefined ? {} : args);
  }

  // Events reach the page through the dispatcher the shell evaluates in the page.
  internal.attach('event', function (name, payload) {
    var byId = handlers[name];
    if (!byId) return;
    Object.keys(byId).forEach(function (id) {
      var h = byId[id];
      if (!h) return;
      try {
        h({event: name, id: Number(id), payload: payload});
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    });
  });

  function listen(name, handler) {
    if (typeof handler !== 'function') return Promise.reject('handler must be a function');
    return invoke('plugin:event|listen', {event: name}).then(function () {
      var id = nextHandler++;
      (handlers[name] = handlers[name] || Object.create(null))[id] = handler;
      return function unlisten() {
        if (handlers[name]) delete handlers[name][id];
        return invoke('plugin:event|unlisten', {event: name, eventId: id}).catch(function () {});
      };
    });
  }

  function once(name, handler) {
    var stop = null;
    return listen(name, function (e) {
      if (stop) stop();
      handler(e);
    }).then(function (u) { stop = u; return u; });
  }

  function emit(name, payload) {
    return invoke('plugin:event|emit', {event: name, payload: payload === undefined ? null : payload});
  }

  function emitTo(target, name, payload) {
    return invoke('plugin:event|emit_to',
                  {target: target, event: name, payload: payload === undefined ? null : payload});
  }

  window.__SHELL__ = {
    invoke: invoke,
    event: {listen: listen, once: once, emit: emit, emitTo: emitTo}
  };
})();

