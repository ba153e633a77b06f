// Runs in the top frame of every document of the Moodle pane, before the
// page's own scripts: only "TN1" texts reach the program, the program's own
// schemes cannot be fetched, and window.tessarinePost sends page messages.
(function () {
  "use strict";
  var OWN_SCHEMES = ["tessarine:", "tnmedia:"];

  try {
    var webview = window.chrome && window.chrome.webview;
    if (
      webview &&
      typeof webview.postMessage === "function" &&
      !webview.__tessarineWrapped
    ) {
      var original = webview.postMessage;
      var wrapper = function (value) {
        if (typeof value === "string" && value.indexOf("TN1") === 0)
          return original.call(webview, value);
      };
      try {
        webview.postMessage = wrapper;
      } catch (e) {}
      if (webview.postMessage !== wrapper) {
        try {
          Object.defineProperty(webview, "postMessage", {
            value: wrapper,
            configurable: true,
            writable: true,
          });
        } catch (e) {}
      }
      if (webview.postMessage === wrapper) webview.__tessarineWrapped = true;
    }
  } catch (e) {}

  var blocked = function (address) {
    var text = String(address).toLowerCase();
    for (var i = 0; i < OWN_SCHEMES.length; i++)
      if (text.indexOf(OWN_SCHEMES[i]) === 0) return true;
    return false;
  };

  try {
    var originalFetch = window.fetch;
    if (typeof originalFetch === "function") {
      window.fetch = function (input) {
        var address = typeof input === "string" ? input : input && input.url;
        if (blocked(address)) return Promise.reject(new Error("blocked"));
        return originalFetch.apply(this, arguments);
      };
    }
  } catch (e) {}

  try {
    var originalOpen = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url) {
      if (blocked(url)) throw new Error("blocked");
      return originalOpen.apply(this, arguments);
    };
  } catch (e) {}

  try {
    window.tessarinePost = function (obj) {
      var previous = window.__tessarineChain || Promise.resolve();
      var step = previous.then(function () {
        return new Promise(function (resolve, reject) {
          var id = (window.__tessarineSeq || 0) + 1;
          window.__tessarineSeq = id;
          var body = {};
          if (obj && typeof obj === "object") {
            var keys = Object.keys(obj);
            for (var i = 0; i < keys.length; i++) body[keys[i]] = obj[keys[i]];
          }
          body.tessarine = "moodle";
          body.ack = id;
          var text = JSON.stringify(body);
          var acknowledged = function () {
            return (window.__tessarineAck || 0) >= id;
          };
          var poll = setInterval(function () {
            if (acknowledged()) {
              stop();
              resolve();
            }
          }, 20);
          var timer = setTimeout(function () {
            stop();
            if (acknowledged()) resolve();
            else reject(new Error("Moodle pane did not answer"));
          }, 8000);
          var stop = function () {
            clearInterval(poll);
            clearTimeout(timer);
          };
          // The top frame's channel is the only road: no address carries a
          // message, since any frame could navigate to it.
          try {
            window.chrome.webview.postMessage("TN1" + text);
          } catch (e) {
            stop();
            reject(new Error("Moodle pane did not answer"));
          }
        });
      });
      window.__tessarineChain = step.catch(function () {});
      return step;
    };
  } catch (e) {}
})();
