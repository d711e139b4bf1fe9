// Tray icons that the page makes: window.__SHELL__.tray. A tray shows one of the page's images
// as its icon and one of its menus (made with __SHELL__.menu, whose item actions run here).
(function () {
  var s = window.__SHELL__;
  if (!s || s.tray) return;

  function call(cmd, args) { return s.invoke('plugin:tray|' + cmd, args); }
  function ridOf(thing) {
    if (thing === undefined || thing === null) return null;
    return typeof thing.rid === 'number' ? thing.rid : thing;
  }

  function wrap(d) {
    if (!d) return null;
    var rid = d.rid;
    function q(cmd, args) {
      args.rid = rid;
      return call(cmd, args);
    }
    return {
      rid: rid,
      id: d.id,
      setIcon: function (icon) { return q('set_icon', {icon: ridOf(icon)}); },
      setIconAsTemplate: function (on) { return q('set_icon_as_template', {asTemplate: on}); },
      setIconWithAsTemplate: function (icon, on) {
        return q('set_icon_with_as_template', {icon: ridOf(icon), asTemplate: on});
      },
      setMenu: function (menu) { return q('set_menu', {menu: ridOf(menu)}); },
      setTooltip: function (text) { return q('set_tooltip', {tooltip: text === undefined ? null : text}); },
      setTitle: function (text) { return q('set_title', {title: text === undefined ? null : text}); },
      setVisible: function (visible) { return q('set_visible', {visible: visible}); },
      setShowMenuOnLeftClick: function (on) { return q('set_show_menu_on_left_click', {onLeft: on}); },
      setTempDirPath: function (path) { return q('set_temp_dir_path', {path: path === undefined ? null : path}); },
      close: function () { return s.invoke('plugin:resources|close', {rid: rid}); }
    };
  }

  s.tray = {
    // {id, icon, menu, tooltip, title, showMenuOnLeftClick, iconAsTemplate}; icon and menu may be
    // the helpers' objects or their rids.
    new: function (options) {
      var args = {};
      Object.keys(options || {}).forEach(function (k) { args[k] = options[k]; });
      if ('icon' in args) args.icon = ridOf(args.icon);
      if ('menu' in args) args.menu = ridOf(args.menu);
      return call('new', args).then(wrap);
    },
    getById: function (id) { return call('get_by_id', {id: id}).then(wrap); },
    removeById: function (id) { return call('remove_by_id', {id: id}); }
  };
})();
