// Leaflet map over the configured raster tiles. The client calls the global
// functions below with WGS-84 degrees; names are shown as text only.
'use strict';

var mapConfig = window.KYVMapConfig || {};

var map = L.map('map', {minZoom: 4, maxZoom: 17}).setView([32.399694, 119.416782], 8);

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, function (c) {
    return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
  });
}

function showNotice(text) {
  var notice = document.getElementById('notice');
  notice.textContent = text;
  notice.hidden = false;
}

(function addTiles() {
  var attribution = '<b style="color:#40a9ff">GoogleMap</b>';
  if (mapConfig.tile_attribution)
    attribution += ' ' + escapeHtml(mapConfig.tile_attribution);
  if (!mapConfig.tile_url_template) {
    map.attributionControl.addAttribution(attribution);
    showNotice('地图服务未配置 / Map tiles not configured (KYVMapConfig.json)');
    return;
  }
  var options = {minZoom: 4, maxZoom: 17, attribution: attribution};
  if (mapConfig.tile_subdomains)
    options.subdomains = mapConfig.tile_subdomains;
  L.tileLayer(mapConfig.tile_url_template, options).addTo(map);
})();

var baseIcon = L.icon({
  iconUrl: './leaflet/images/base_station_fix_marker.png',
  iconSize: [20, 20], iconAnchor: [10, 10], popupAnchor: [1, -24]
});
var roverIcon = L.icon({
  iconUrl: './leaflet/images/rover_station_fix_marker.png',
  iconSize: [20, 20], iconAnchor: [10, 10], popupAnchor: [1, -34]
});

var baseMarkers = [];
var baseCircles = [];
var roverMarkers = [];
var roverTitles = [];

// Popup lines as text nodes, so a name never becomes markup.
function popupContent(lines) {
  var div = document.createElement('div');
  lines.forEach(function (line, i) {
    if (i > 0)
      div.appendChild(document.createElement('br'));
    div.appendChild(document.createTextNode(line));
  });
  return div;
}

function named(layer, name) {
  layer.stationName = String(name);
  return layer.addTo(map);
}

function removeFirst(layers, name) {
  for (var i = 0; i < layers.length; ++i) {
    if (layers[i].stationName === String(name)) {
      map.removeLayer(layers[i]);
      layers.splice(i, 1);
      return;
    }
  }
}

function removeAll(layers) {
  layers.forEach(function (layer) { map.removeLayer(layer); });
  layers.length = 0;
}

// A station drawn again replaces its marker and circle, so a name is on the map
// at most once and one delete takes it off.
function draw_base_station(name, lat, lng, h, status, opacity, radius) {
  removeFirst(baseMarkers, name);
  removeFirst(baseCircles, name);
  var lines = ['Name: ' + name, 'Lat: ' + lat, 'Lng: ' + lng, 'Height: ' + h];
  baseMarkers.push(named(L.marker([lat, lng], {icon: baseIcon}).bindPopup(popupContent(lines)), name));
  baseCircles.push(named(L.circle([lat, lng], {
    color: 'transparent', fillColor: 'green', fillOpacity: opacity, radius: radius
  }), name));
}

// A rover already on the map keeps its first position.
function draw_move_station(lat, lng, name, status) {
  if (roverMarkers.some(function (m) { return m.stationName === String(name); }))
    return;
  roverMarkers.push(named(L.marker([lat, lng], {icon: roverIcon}).bindPopup(popupContent(['Name: ' + name])), name));
  var title = document.createElement('span');
  title.textContent = String(name);
  roverTitles.push(named(L.marker([lat, lng], {
    icon: L.divIcon({className: 'my-title-pin', iconSize: [20, 20], iconAnchor: [10, 25], html: title}),
    interactive: false
  }), name));
}

function delete_base_station(name) {
  removeFirst(baseMarkers, name);
  removeFirst(baseCircles, name);
}

function delete_move_station(name) {
  removeFirst(roverMarkers, name);
  removeFirst(roverTitles, name);
}

function clear_baseStations() {
  removeAll(baseMarkers);
  removeAll(baseCircles);
}

function clear_roverStations() {
  removeAll(roverMarkers);
  removeAll(roverTitles);
}

function clear_stations() {
  clear_baseStations();
  clear_roverStations();
}

function set_map_center(lat, lng) {
  map.setView([lat, lng], map.getZoom(), {animate: false});
}
