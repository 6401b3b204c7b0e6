// Baidu map of the stations. The client calls the global functions below with
// WGS-84 degrees; the page converts them to Baidu's BD-09 before drawing.
// Names are shown as text only.
'use strict';

var map = null;
var baseStations = [];   // {name, showType, point, marker, circle}
var roverStations = [];  // {name, showType, point, marker}
var shown = {circles: true, bases: true, rovers: true, labels: true};

// ---- WGS-84 -> GCJ-02 -> BD-09 ----------------------------------------------
var KRASOVSKY_A = 6378245.0;
var KRASOVSKY_EE = 0.00669342162296594323;
var X_PI = Math.PI * 3000.0 / 180.0;

function offsetLat(x, y) {
  var r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * Math.sqrt(Math.abs(x));
  r += (20.0 * Math.sin(6.0 * x * Math.PI) + 20.0 * Math.sin(2.0 * x * Math.PI)) * 2.0 / 3.0;
  r += (20.0 * Math.sin(y * Math.PI) + 40.0 * Math.sin(y / 3.0 * Math.PI)) * 2.0 / 3.0;
  r += (160.0 * Math.sin(y / 12.0 * Math.PI) + 320.0 * Math.sin(y * Math.PI / 30.0)) * 2.0 / 3.0;
  return r;
}

function offsetLng(x, y) {
  var r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * Math.sqrt(Math.abs(x));
  r += (20.0 * Math.sin(6.0 * x * Math.PI) + 20.0 * Math.sin(2.0 * x * Math.PI)) * 2.0 / 3.0;
  r += (20.0 * Math.sin(x * Math.PI) + 40.0 * Math.sin(x / 3.0 * Math.PI)) * 2.0 / 3.0;
  r += (150.0 * Math.sin(x / 12.0 * Math.PI) + 300.0 * Math.sin(x / 30.0 * Math.PI)) * 2.0 / 3.0;
  return r;
}

function wgs84ToGcj02(lng, lat) {
  var dLat = offsetLat(lng - 105.0, lat - 35.0);
  var dLng = offsetLng(lng - 105.0, lat - 35.0);
  var radLat = lat / 180.0 * Math.PI;
  var magic = 1 - KRASOVSKY_EE * Math.sin(radLat) * Math.sin(radLat);
  var sqrtMagic = Math.sqrt(magic);
  dLat = (dLat * 180.0) / ((KRASOVSKY_A * (1 - KRASOVSKY_EE)) / (magic * sqrtMagic) * Math.PI);
  dLng = (dLng * 180.0) / (KRASOVSKY_A / sqrtMagic * Math.cos(radLat) * Math.PI);
  return {lng: lng + dLng, lat: lat + dLat};
}

function gcj02ToBd09(lng, lat) {
  var z = Math.sqrt(lng * lng + lat * lat) + 0.00002 * Math.sin(lat * X_PI);
  var theta = Math.atan2(lat, lng) + 0.000003 * Math.cos(lng * X_PI);
  return {lng: z * Math.cos(theta) + 0.0065, lat: z * Math.sin(theta) + 0.006};
}

function wgs84ToBd09(lat, lng) {
  var gcj = wgs84ToGcj02(lng, lat);
  return gcj02ToBd09(gcj.lng, gcj.lat);
}

// Great-circle distance in metres on a sphere of radius 6378.137 km.
function distance(a, b) {
  var rad = Math.PI / 180.0;
  var dLat = (b.lat - a.lat) * rad;
  var dLng = (b.lng - a.lng) * rad;
  var s = Math.sin(dLat / 2) * Math.sin(dLat / 2) +
          Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) * Math.sin(dLng / 2);
  return 2 * 6378137.0 * Math.asin(Math.min(1, Math.sqrt(s)));
}

// ---- Markers ----------------------------------------------------------------
var BASE_ICONS = ['base_station_fix_marker.png', 'base_station_nodata_marker.png', 'base_station_offline_marker.png'];
var ROVER_ICONS = ['move_station_fix_marker.png', 'move_station_float_marker.png', 'move_station_wrong_marker.png'];

function iconFor(icons, showType) {
  return icons[showType === 1 || showType === 2 ? showType : 0];
}

// Baidu's label takes markup; the name is escaped so it shows as text.
function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, function (c) {
    return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
  });
}

function setShown(overlay, on) {
  if (on)
    overlay.show();
  else
    overlay.hide();
}

function newMarker(name, point, iconFile, visible) {
  var marker = new BMap.Marker(new BMap.Point(point.lng, point.lat),
                               {icon: new BMap.Icon(iconFile, new BMap.Size(32, 32))});
  var label = new BMap.Label(escapeHtml(name), {offset: new BMap.Size(20, -10)});
  marker.setLabel(label);
  map.addOverlay(marker);
  setShown(label, shown.labels);
  setShown(marker, visible);
  return marker;
}

function indexOfName(stations, name) {
  for (var i = 0; i < stations.length; ++i) {
    if (stations[i].name === String(name))
      return i;
  }
  return -1;
}

// True when the station of that name is already drawn the same way and less
// than 10 m away; otherwise its old marker is taken off.
function keepOrRemove(stations, name, point, showType) {
  var i = indexOfName(stations, name);
  if (i < 0)
    return false;
  var old = stations[i];
  if (old.showType === showType && distance(old.point, point) < 10)
    return true;
  removeStation(stations, i);
  return false;
}

function removeStation(stations, i) {
  map.removeOverlay(stations[i].marker);
  if (stations[i].circle)
    map.removeOverlay(stations[i].circle);
  stations.splice(i, 1);
}

function draw_base_station(name, b, l, h, showType, radius) {
  if (!map)
    return;
  var point = wgs84ToBd09(b, l);
  if (keepOrRemove(baseStations, name, point, showType))
    return;
  var offline = showType === 2;
  var circle = new BMap.Circle(new BMap.Point(point.lng, point.lat), offline ? 0 : radius, {
    strokeWeight: 1, fillColor: offline ? '#7F7F7F' : 'green', fillOpacity: 0.3, strokeOpacity: 0.5,
    enableEditing: false
  });
  map.addOverlay(circle);
  setShown(circle, shown.circles);
  baseStations.push({
    name: String(name), showType: showType, point: point, circle: circle,
    marker: newMarker(name, point, iconFor(BASE_ICONS, showType), shown.bases)
  });
}

function draw_move_station(name, b, l, h, showType) {
  if (!map)
    return;
  var point = wgs84ToBd09(b, l);
  if (keepOrRemove(roverStations, name, point, showType))
    return;
  roverStations.push({
    name: String(name), showType: showType, point: point, circle: null,
    marker: newMarker(name, point, iconFor(ROVER_ICONS, showType), shown.rovers)
  });
}

function delete_base_station(name) {
  var i = indexOfName(baseStations, name);
  if (map && i >= 0)
    removeStation(baseStations, i);
}

function delete_move_station(name) {
  var i = indexOfName(roverStations, name);
  if (map && i >= 0)
    removeStation(roverStations, i);
}

function clear_baseStations() {
  while (map && baseStations.length > 0)
    removeStation(baseStations, 0);
}

function clear_roverStations() {
  while (map && roverStations.length > 0)
    removeStation(roverStations, 0);
}

function clear_stations() {
  clear_baseStations();
  clear_roverStations();
}

// Baidu coordinates as given, no conversion; the zoom stays.
function set_map_center(lat, lng) {
  if (map)
    map.panTo(new BMap.Point(lng, lat));
}

// ---- The five buttons at the bottom right -------------------------------------
var SWITCHES = [
  {key: 'circles', id: 'circleSwitch', image: 'map_basecircle'},
  {key: 'bases', id: 'baseSwitch', image: 'map_base'},
  {key: 'rovers', id: 'roverSwitch', image: 'map_rover'},
  {key: 'labels', id: 'labelSwitch', image: 'map_lable'}
];

function applySwitches() {
  baseStations.forEach(function (s) {
    setShown(s.marker, shown.bases);
    setShown(s.circle, shown.circles);
    setShown(s.marker.getLabel(), shown.labels);
  });
  roverStations.forEach(function (s) {
    setShown(s.marker, shown.rovers);
    setShown(s.marker.getLabel(), shown.labels);
  });
  SWITCHES.forEach(function (s) {
    document.getElementById(s.id).src = s.image + (shown[s.key] ? '_show.png' : '_hide.png');
  });
}

function clearAll() {
  SWITCHES.forEach(function (s) { shown[s.key] = true; });
  map.clearOverlays();
  baseStations = [];
  roverStations = [];
  applySwitches();
}

function StationControl() {
  this.defaultAnchor = BMAP_ANCHOR_BOTTOM_RIGHT;
  this.defaultOffset = new BMap.Size(20, 20);
}

function initStationControl() {
  StationControl.prototype = new BMap.Control();
  StationControl.prototype.initialize = function (target) {
    var box = document.createElement('div');
    box.id = 'stationControl';
    SWITCHES.forEach(function (s) {
      var button = document.createElement('img');
      button.id = s.id;
      button.src = s.image + '_show.png';
      button.addEventListener('click', function () {
        shown[s.key] = !shown[s.key];
        applySwitches();
      });
      box.appendChild(button);
    });
    var clear = document.createElement('img');
    clear.id = 'clearButton';
    clear.src = 'map_clear.png';
    clear.addEventListener('click', clearAll);
    box.appendChild(clear);
    target.getContainer().appendChild(box);
    return box;
  };
  map.addControl(new StationControl());
}

(function initMap() {
  if (typeof BMap === 'undefined' || !BMap.Map) {
    var notice = document.getElementById('notice');
    notice.textContent = '百度地图未配置或无法加载 / Baidu map not configured or not reachable (KYVMapConfig.json)';
    notice.hidden = false;
    return;
  }
  map = new BMap.Map('allmap', {minZoom: 3});
  map.centerAndZoom(new BMap.Point(121.4, 31.18), 10);
  map.enableScrollWheelZoom(true);
  map.addControl(new BMap.MapTypeControl({
    type: BMAP_MAPTYPE_CONTROL_HORIZONTAL, mapTypes: [BMAP_NORMAL_MAP, BMAP_SATELLITE_MAP, BMAP_HYBRID_MAP]
  }));
  map.addControl(new BMap.NavigationControl({anchor: BMAP_ANCHOR_TOP_LEFT, type: BMAP_NAVIGATION_CONTROL_LARGE}));
  map.addControl(new BMap.ScaleControl({anchor: BMAP_ANCHOR_TOP_LEFT}));
  initStationControl();
})();
