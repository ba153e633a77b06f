// Evaluated in the Moodle pane on the campus portal while two-factor setup is
// on, after the QR-code reader (window.jsQR). It finds the new authenticator
// key on the enrolment page (a link, a key field, a labelled key text or a
// QR code), posts it once per document, and offers the program a function
// that types a code into the portal's confirmation field. It never submits.
(function () {
  "use strict";
  if (typeof window.jsQR === "function") window.__tessarineJsQR = window.jsQR;
  if (window.__tessarineTotpSetup) return;
  window.__tessarineTotpSetup = true;

  var sent = false;
  var tries = 0;
  var pending = null;
  var timer = null;
  var OTPAUTH = /^otpauth:\/\/totp\//i;

  var post = function (text) {
    if (sent || typeof window.tessarinePost !== "function") return;
    sent = true;
    try {
      window.tessarinePost({ type: "totp-secret", secret: text });
    } catch (e) {
      // the key can still be pasted by hand
    }
  };
  var shown = function (element) {
    var box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  };
  var squareEnough = function (element) {
    var box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0 || box.width < 80) return false;
    return Math.abs(box.width - box.height) <= 0.2 * box.width;
  };

  var fromMarkup = function () {
    var html = document.documentElement ? document.documentElement.innerHTML : "";
    var link = /otpauth:\/\/totp\/[^"'<>\s]+/i.exec(html);
    if (link) return link[0].replace(/&amp;/g, "&");
    var fields = document.querySelectorAll("input[readonly], input[disabled], textarea[readonly]");
    for (var i = 0; i < fields.length; i++) {
      var value = String(fields[i].value || "").replace(/[\s-]/g, "");
      if (/^[A-Z2-7]{16,}=*$/.test(value)) return value;
    }
    var body = document.body ? String(document.body.innerText || document.body.textContent || "") : "";
    var lines = body.split("\n").filter(function (line) {
      return line.trim() !== "";
    });
    var labels = /secret|schlüssel|schluessel|geheim|key|code/;
    var token = /[A-Z2-7]{4}(?:[ -]?[A-Z2-7]{2,})+/g;
    for (var n = 0; n < lines.length; n++) {
      var near = lines.slice(Math.max(0, n - 2), n + 1).join(" ").toLowerCase();
      if (!labels.test(near)) continue;
      var found = lines[n].match(token) || [];
      for (var t = 0; t < found.length; t++) {
        var key = found[t].replace(/[ -]/g, "");
        if (key.length >= 16 && /[2-7]/.test(key)) return key;
      }
    }
    return null;
  };

  var decode = function (canvas, options) {
    var decoder = window.__tessarineJsQR;
    var context = canvas.getContext("2d");
    var pixels = context.getImageData(0, 0, canvas.width, canvas.height);
    var result = decoder(pixels.data, canvas.width, canvas.height, options);
    return result && OTPAUTH.test(result.data) ? result.data : null;
  };

  var fromQr = function () {
    if (typeof window.__tessarineJsQR !== "function") return null;
    var pictures = document.querySelectorAll("img, canvas, svg");
    for (var i = 0; i < pictures.length; i++) {
      var element = pictures[i];
      try {
        if (!shown(element) || !squareEnough(element)) continue;
        var tag = element.tagName.toLowerCase();
        if (tag === "svg") continue;
        var canvas = document.createElement("canvas");
        var context = canvas.getContext("2d");
        if (tag === "canvas") {
          canvas.width = element.width;
          canvas.height = element.height;
          context.drawImage(element, 0, 0);
        } else {
          if (!element.complete || !element.naturalWidth) continue;
          var scale = Math.max(1, Math.ceil(300 / Math.min(element.naturalWidth, element.naturalHeight)));
          canvas.width = element.naturalWidth * scale;
          canvas.height = element.naturalHeight * scale;
          context.fillStyle = "#fff";
          context.fillRect(0, 0, canvas.width, canvas.height);
          context.imageSmoothingEnabled = false;
          context.drawImage(element, 0, 0, canvas.width, canvas.height);
        }
        var data = decode(canvas, { inversionAttempts: "attemptBoth" });
        if (data) return data;
      } catch (e) {
        // a picture from another origin, for one
      }
    }
    return null;
  };

  var svgQr = function () {
    if (typeof window.__tessarineJsQR !== "function") return;
    var drawings = document.querySelectorAll("svg");
    Array.prototype.forEach.call(drawings, function (svg) {
      try {
        if (!shown(svg) || !squareEnough(svg)) return;
        var markup = new XMLSerializer().serializeToString(svg);
        var picture = new Image();
        picture.onload = function () {
          try {
            if (sent) return;
            var side = Math.max(300, Math.round(svg.getBoundingClientRect().width));
            var canvas = document.createElement("canvas");
            canvas.width = side;
            canvas.height = side;
            var context = canvas.getContext("2d");
            context.fillStyle = "#fff";
            context.fillRect(0, 0, side, side);
            context.drawImage(picture, 0, 0, side, side);
            var data = decode(canvas, undefined);
            if (data) post(data);
          } catch (e) {
            // skipped
          }
        };
        picture.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(markup);
      } catch (e) {
        // skipped
      }
    });
  };

  var scan = function () {
    if (sent) return;
    tries += 1;
    try {
      var found = fromMarkup() || fromQr();
      if (found) post(found);
      else if (tries % 3 === 1) svgQr();
    } catch (e) {
      // the next scan tries again
    }
  };

  window.__tessarineTotpConfirm = function (code) {
    try {
      var refused = ["hidden", "submit", "button", "checkbox", "radio", "password"];
      var inputs = document.querySelectorAll("input");
      var target = null;
      var fallback = null;
      var words = ["otp", "totp", "code", "pin", "one-time", "verif", "prüf", "bestätig"];
      for (var i = 0; i < inputs.length; i++) {
        var input = inputs[i];
        if (refused.indexOf(String(input.type).toLowerCase()) >= 0) continue;
        if (!shown(input) || input.readOnly || input.disabled) continue;
        var text = [
          input.name,
          input.id,
          input.placeholder,
          input.getAttribute("aria-label"),
          input.getAttribute("autocomplete"),
        ]
          .join(" ")
          .toLowerCase();
        if (
          words.some(function (w) {
            return text.indexOf(w) >= 0;
          })
        ) {
          target = input;
          break;
        }
        if (
          !fallback &&
          (input.getAttribute("maxlength") === "6" ||
            input.inputMode === "numeric" ||
            input.type === "number" ||
            input.type === "tel")
        )
          fallback = input;
      }
      target = target || fallback;
      if (!target) return false;
      var setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
      if (setter && setter.set) setter.set.call(target, String(code));
      else target.value = String(code);
      target.dispatchEvent(new Event("input", { bubbles: true }));
      target.dispatchEvent(new Event("change", { bubbles: true }));
      target.focus();
      return true;
    } catch (e) {
      return false;
    }
  };

  try {
    new MutationObserver(function () {
      clearTimeout(pending);
      pending = setTimeout(scan, 400);
    }).observe(document.documentElement, { childList: true, subtree: true, attributes: true });
  } catch (e) {
    // the repeating scan still runs
  }
  timer = setInterval(function () {
    if (sent || tries > 600) {
      clearInterval(timer);
      return;
    }
    scan();
  }, 1500);
  scan();
})();
