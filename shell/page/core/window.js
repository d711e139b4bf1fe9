// The page's window: window.__SHELL__.window. Every function takes an optional window label last;
// without it the call is about the page's own window.
(function () {
  var s = window.__SHELL__;
  if (!s || s.window) return;
  function call(cmd, args, label) {
    if (label !== undefined && label !== null) args.label = label;
    return s.invoke('plugin:window|' + cmd, args);
  }
  function query(cmd) { return function (label) { return call(cmd, {}, label); }; }
  s.window = {
    getAll: function () { return s.invoke('plugin:window|get_all_windows'); },
    title: query('title'),
    innerPosition: query('inner_position'),
    innerSize: query('inner_size'),
    outerPosition: query('outer_position'),
    outerSize: query('outer_size'),
    scaleFactor: query('scale_factor'),
    theme: query('theme'),
    isAlwaysOnTop: query('is_always_on_top'),
    isClosable: query('is_closable'),
    isDecorated: query('is_decorated'),
    isEnabled: query('is_enabled'),
    isFocused: query('is_focused'),
    isFullscreen: query('is_fullscreen'),
    isMaximizable: query('is_maximizable'),
    isMaximized: query('is_maximized'),
    isMinimizable: query('is_minimizable'),
    isMinimized: query('is_minimized'),
    isResizable: query('is_resizable'),
    isVisible: query('is_visible'),
    currentMonitor: query('current_monitor'),
    primaryMonitor: query('primary_monitor'),
    availableMonitors: query('available_monitors'),
    monitorFromPoint: function (x, y, label) {
      return call('monitor_from_point', {x: x, y: y}, label);
    },
    cursorPosition: query('cursor_position'),
    activityName: query('activity_name'),
    sceneIdentifier: query('scene_identifier'),
    maximize: query('maximize'),
    unmaximize: query('unmaximize'),
    toggleMaximize: query('internal_toggle_maximize'),
    minimize: query('minimize'),
    setFocus: query('set_focus'),
    setFullscreen: function (on, label) { return call('set_fullscreen', {value: on}, label); },
    setTitle: function (title, label) { return call('set_title', {value: title}, label); },
    startDragging: query('start_dragging')
  };
})();
