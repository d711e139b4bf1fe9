// Menus that the page builds: window.__SHELL__.menu. Items are described by plain options; an
// item's `action` runs in this page when the user activates it.
(function () {
  var s = window.__SHELL__;
  var internal = window.__SHELL_INTERNAL__;
  if (!s || !internal || s.menu) return;

  var actions = Object.create(null);     // rid -> the page's handler of that item
  var dependents = Object.create(null);  // rid -> rids created with it, which close with it

  // The shell calls this when one of this page's items is activated.
  internal.attach('menu', function (event) {
    var action = actions[event.rid];
    if (typeof action !== 'function') return;
    try {
      action(event);
    } catch (e) {
      setTimeout(function () { throw e; });
    }
  });

  function call(cmd, args) { return s.invoke('plugin:menu|' + cmd, args); }

  function forget(rid) {
    delete actions[rid];
    var created = dependents[rid];
    delete dependents[rid];
    if (created) created.forEach(forget);
  }

  // Page options -> command arguments, with the actions set aside in the same shape.
  function plan(entry) {
    if (typeof entry === 'number') return {arg: entry};
    if (entry && typeof entry.rid === 'number') return {arg: entry.rid};
    var options = entry || {};
    var arg = {};
    Object.keys(options).forEach(function (key) {
      if (key !== 'action' && key !== 'items') arg[key] = options[key];
    });
    if (!arg.kind) arg.kind = 'MenuItem';
    if (options.icon && typeof options.icon.rid === 'number') arg.icon = options.icon.rid;
    var children = [];
    if (Array.isArray(options.items)) {
      children = options.items.map(plan);
      arg.items = children.map(function (c) { return c.arg; });
    }
    return {arg: arg, action: options.action, children: children};
  }

  // Binds the actions of what a call created to the ids it was given.
  function bind(step, described, parentRid) {
    if (typeof step.arg === 'number' || !described) return;
    if (typeof step.action === 'function') actions[described.rid] = step.action;
    if (parentRid !== undefined) (dependents[parentRid] = dependents[parentRid] || []).push(described.rid);
    (step.children || []).forEach(function (child, i) {
      bind(child, described.items && described.items[i], described.rid);
    });
  }

  function list(items) { return Array.isArray(items) ? items : [items]; }

  function addItems(self, cmd, items, extra) {
    var steps = list(items).map(plan);
    var args = {rid: self.rid, items: steps.map(function (st) { return st.arg; })};
    Object.keys(extra || {}).forEach(function (k) { args[k] = extra[k]; });
    return call(cmd, args).then(function (added) {
      steps.forEach(function (st, i) { bind(st, added[i], self.rid); });
      return added.map(wrap);
    });
  }

  function wrap(d) {
    if (!d) return null;
    var rid = d.rid;
    var o = {rid: rid, kind: d.kind, id: d.id};
    function q(cmd, extra) {
      var args = {rid: rid};
      Object.keys(extra || {}).forEach(function (k) { args[k] = extra[k]; });
      return call(cmd, args);
    }
    o.close = function () {
      forget(rid);
      return s.invoke('plugin:resources|close', {rid: rid});
    };
    if (d.kind === 'Menu' || d.kind === 'Submenu') {
      o.append = function (items) { return addItems(o, 'append', items); };
      o.prepend = function (items) { return addItems(o, 'prepend', items); };
      o.insert = function (items, position) { return addItems(o, 'insert', items, {position: position}); };
      o.remove = function (item) { return q('remove', {item: typeof item === 'number' ? item : item.rid}); };
      o.removeAt = function (position) { return q('remove_at', {position: position}).then(wrap); };
      o.items = function () { return q('items').then(function (all) { return all.map(wrap); }); };
      o.get = function (id) { return q('get', {id: id}).then(wrap); };
      o.popup = function (at) { return q('popup', at ? {at: at} : {}); };
    }
    if (d.kind === 'Menu') {
      o.setAsAppMenu = function () { return q('set_as_app_menu').then(wrap); };
      o.setAsWindowMenu = function () { return q('set_as_window_menu').then(wrap); };
    } else {
      o.text = function () { return q('text'); };
      o.setText = function (text) { return q('set_text', {text: text}); };
      o.isEnabled = function () { return q('is_enabled'); };
      o.setEnabled = function (enabled) { return q('set_enabled', {enabled: enabled}); };
    }
    if (d.kind === 'Submenu') {
      o.setAsHelpMenuForNSApp = function () { return q('set_as_help_menu_for_nsapp'); };
      o.setAsWindowsMenuForNSApp = function () { return q('set_as_windows_menu_for_nsapp'); };
    }
    if (d.kind === 'MenuItem' || d.kind === 'Check' || d.kind === 'Icon') {
      o.setAccelerator = function (accelerator) {
        return q('set_accelerator', {accelerator: accelerator === undefined ? null : accelerator});
      };
    }
    if (d.kind === 'Check') {
      o.isChecked = function () { return q('is_checked'); };
      o.setChecked = function (checked) { return q('set_checked', {checked: checked}); };
    }
    if (d.kind === 'Icon') {
      o.setIcon = function (icon) {
        return q('set_icon', {icon: icon && typeof icon.rid === 'number' ? icon.rid : (icon === undefined ? null : icon)});
      };
    }
    return o;
  }

  function create(cmd, options, defaultKind) {
    var step = plan(options);
    if (!options || !options.kind) step.arg.kind = defaultKind;
    return call(cmd, step.arg).then(function (described) {
      bind(step, described);
      return wrap(described);
    });
  }

  s.menu = {
    // A menu ({items}) or, with `kind`, one item: Submenu, MenuItem, Check, Icon, Predefined.
    new: function (options) { return create('new', options, 'Menu'); },
    createDefault: function () { return call('create_default', {}).then(wrap); }
  };
})();
