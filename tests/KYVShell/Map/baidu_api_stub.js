// A stand-in for the Baidu Maps API, served on loopback to the Baidu page under
// test: the calls the page makes, with every overlay kept where the test reads it.
(function () {
  var stub = window.BMapStub = {overlays: [], controls: [], panned: null, centerZoom: null, minZoom: null,
                                scrollWheel: false};

  function Overlay() { this.visible = true; }
  Overlay.prototype.show = function () { this.visible = true; };
  Overlay.prototype.hide = function () { this.visible = false; };

  function Point(lng, lat) { this.lng = lng; this.lat = lat; }
  function Size(width, height) { this.width = width; this.height = height; }
  function Icon(url, size) { this.url = url; this.size = size; }

  function Label(content, options) {
    Overlay.call(this);
    this.content = content;
    this.offset = options && options.offset;
  }
  Label.prototype = Object.create(Overlay.prototype);

  function Marker(point, options) {
    Overlay.call(this);
    this.kind = 'marker';
    this.point = point;
    this.icon = options && options.icon;
    this.label = null;
  }
  Marker.prototype = Object.create(Overlay.prototype);
  Marker.prototype.setLabel = function (label) { this.label = label; };
  Marker.prototype.getLabel = function () { return this.label; };

  function Circle(point, radius, options) {
    Overlay.call(this);
    this.kind = 'circle';
    this.point = point;
    this.radius = radius;
    this.options = options;
  }
  Circle.prototype = Object.create(Overlay.prototype);

  function Control() {}
  function MapTypeControl(options) { this.options = options; }
  function NavigationControl(options) { this.options = options; }
  function ScaleControl(options) { this.options = options; }

  function Map(id, options) {
    this.container = document.getElementById(id);
    stub.minZoom = options && options.minZoom;
  }
  Map.prototype.centerAndZoom = function (point, zoom) { stub.centerZoom = [point.lng, point.lat, zoom]; };
  Map.prototype.enableScrollWheelZoom = function () { stub.scrollWheel = true; };
  Map.prototype.addControl = function (control) {
    stub.controls.push(control);
    if (control.initialize)
      control.initialize(this);
  };
  Map.prototype.addOverlay = function (overlay) { stub.overlays.push(overlay); };
  Map.prototype.removeOverlay = function (overlay) {
    var i = stub.overlays.indexOf(overlay);
    if (i >= 0)
      stub.overlays.splice(i, 1);
  };
  Map.prototype.clearOverlays = function () { stub.overlays.length = 0; };
  Map.prototype.panTo = function (point) { stub.panned = [point.lng, point.lat]; };
  Map.prototype.getContainer = function () { return this.container; };

  window.BMap = {
    Map: Map, Point: Point, Size: Size, Icon: Icon, Label: Label, Marker: Marker, Circle: Circle,
    Control: Control, MapTypeControl: MapTypeControl, NavigationControl: NavigationControl, ScaleControl: ScaleControl
  };
  window.BMAP_ANCHOR_TOP_LEFT = 0;
  window.BMAP_ANCHOR_BOTTOM_RIGHT = 3;
  window.BMAP_NORMAL_MAP = 'normal';
  window.BMAP_SATELLITE_MAP = 'satellite';
  window.BMAP_HYBRID_MAP = 'hybrid';
  window.BMAP_MAPTYPE_CONTROL_HORIZONTAL = 0;
  window.BMAP_NAVIGATION_CONTROL_LARGE = 0;
})();
