// Loads the Baidu Maps API named in the client's settings while the page is
// parsed, so the map exists by the time the page reports it has loaded.
(function () {
  var config = window.KYVMapConfig || {};
  if (!config.baidu_script_url || !config.baidu_key)
    return;
  var url = config.baidu_script_url + (config.baidu_script_url.indexOf('?') < 0 ? '?' : '&') +
            'ak=' + encodeURIComponent(config.baidu_key);
  var attribute = url.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  document.write('<script src="' + attribute + '"><\/script>');
})();
