// Evaluated in the Moodle pane after each page load of the university's
// sites. On the sign-in pages it captures a typed sign-in, reports a sign-in
// error and a two-factor step, and offers the program two fill functions.
(function () {
  "use strict";
  if (window.__tessarineLoginHooked) return;
  window.__tessarineLoginHooked = true;
  var SIGN_IN_HOST = "__TN_SIGN_IN_HOST__";
  var FEDERATION_DOMAIN = "__TN_FEDERATION_DOMAIN__";
  var UNIVERSITY_DOMAIN = "__TN_UNIVERSITY_DOMAIN__";
  var errorReported = false;

  var isOrUnder = function (host, domain) {
    return host === domain || host.slice(-(domain.length + 1)) === "." + domain;
  };
  var hostOk = function () {
    var host = String(location.hostname || "").toLowerCase();
    var path = String(location.pathname || "").toLowerCase();
    if (isOrUnder(host, SIGN_IN_HOST) || isOrUnder(host, FEDERATION_DOMAIN))
      return true;
    var university =
      host === UNIVERSITY_DOMAIN ||
      (host.slice(-(UNIVERSITY_DOMAIN.length + 1)) ===
        "." + UNIVERSITY_DOMAIN &&
        host.indexOf("moodle") < 0);
    if (!university) return false;
    return ["/idp", "/login", "/saml", "/shibboleth"].some(function (part) {
      return path.indexOf(part) >= 0;
    });
  };
  var canPost = function () {
    return typeof window.tessarinePost === "function";
  };
  var shown = function (element) {
    var box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  };
  var label = function (element) {
    return String(
      element.innerText ||
        element.value ||
        element.getAttribute("aria-label") ||
        "",
    ).trim();
  };
  var USER_FIELDS = [
    'input[type="email"]',
    'input[name="j_username"]',
    'input[name="username"]',
    'input[name="UserName"]',
    'input[autocomplete="username"]',
    'input[type="text"]',
  ];
  var PASSWORD_FIELDS = [
    'input[type="password"]',
    'input[name="j_password"]',
    'input[name="password"]',
    'input[name="Password"]',
    'input[autocomplete="current-password"]',
  ];
  var findFields = function (root) {
    return {
      user: root.querySelector(USER_FIELDS.join(",")),
      pass: root.querySelector(PASSWORD_FIELDS.join(",")),
    };
  };
  var setNative = function (field, value) {
    var setter = Object.getOwnPropertyDescriptor(
      HTMLInputElement.prototype,
      "value",
    );
    if (setter && setter.set) setter.set.call(field, value);
    else field.value = value;
    field.dispatchEvent(new Event("input", { bubbles: true }));
    field.dispatchEvent(new Event("change", { bubbles: true }));
  };
  var submitForm = function (form) {
    if (typeof form.requestSubmit === "function") form.requestSubmit();
    else form.submit();
  };
  var clickLogin = function (form) {
    if (!form) return;
    var button = form.querySelector(
      'button[type="submit"],input[type="submit"]',
    );
    if (!button) {
      var candidates = form.querySelectorAll("button,input[type='button'],a");
      for (var i = 0; i < candidates.length && !button; i++) {
        var text = label(candidates[i]).toLowerCase();
        if (
          text === "login" ||
          text === "log in" ||
          text === "anmelden" ||
          text.indexOf("login") === 0 ||
          text.indexOf("anmelden") === 0
        )
          button = candidates[i];
      }
    }
    if (button) button.click();
    else submitForm(form);
  };
  var applyFill = function (user, pass, submit) {
    var fields = findFields(document);
    if (!fields.user || !fields.pass) return;
    if (fields.user.value !== user) setNative(fields.user, user);
    if (fields.pass.value !== pass) setNative(fields.pass, pass);
    if (!submit) return;
    if (fields.user.value !== user || fields.pass.value !== pass) {
      setNative(fields.user, user);
      setNative(fields.pass, pass);
    }
    clickLogin(fields.pass.form || fields.user.form || document.forms[0]);
  };
  var findLoginError = function () {
    if (!hostOk() || !document.querySelector('input[type="password"]'))
      return null;
    var selectors = [
      ".alert-danger",
      ".alert-error",
      ".form-error",
      ".form-element-error",
      ".output--error",
      '[role="alert"]',
      ".text-danger",
      ".login-error",
      ".error",
    ];
    for (var i = 0; i < selectors.length; i++) {
      var found = document.querySelectorAll(selectors[i]);
      for (var j = 0; j < found.length; j++) {
        var text = String(
          found[j].innerText || found[j].textContent || "",
        ).trim();
        if (shown(found[j]) && text) return text.slice(0, 300);
      }
    }
    return null;
  };
  var reportRejection = function () {
    if (errorReported || !hostOk() || !canPost()) return;
    var error = findLoginError();
    if (error === null) return;
    errorReported = true;
    window
      .tessarinePost({ type: "login-rejected", msg: error })
      .catch(function () {});
  };
  var findOtp = function () {
    if (!hostOk() || document.querySelector('input[type="password"]'))
      return null;
    var oneTime = document.querySelector('input[autocomplete="one-time-code"]');
    if (oneTime && shown(oneTime)) return oneTime;
    var skip = ["hidden", "submit", "button", "checkbox", "radio"];
    var candidates = Array.prototype.filter.call(
      document.querySelectorAll("input"),
      function (input) {
        return (
          skip.indexOf(String(input.type).toLowerCase()) < 0 &&
          shown(input) &&
          !input.disabled
        );
      },
    );
    for (var i = 0; i < candidates.length; i++) {
      var names = [
        candidates[i].name,
        candidates[i].id,
        candidates[i].placeholder,
      ]
        .join(" ")
        .toLowerCase();
      if (/otp|totp|token|code/.test(names)) return candidates[i];
    }
    if (candidates.length === 1) {
      var body = String(
        (document.body && document.body.innerText) || "",
      ).toLowerCase();
      var words = [
        "totp",
        "two-factor",
        "2fa",
        "zwei-faktor",
        "authenticator",
        "6-digit",
        "6 digit",
        "6-stellig",
        "6 stellig",
      ];
      if (
        words.some(function (word) {
          return body.indexOf(word) >= 0;
        })
      )
        return candidates[0];
    }
    return null;
  };
  var otpSubmitter = function (form) {
    var buttons = form.querySelectorAll('button,input[type="submit"]');
    var fallback = null;
    for (var i = 0; i < buttons.length; i++) {
      var text = (
        label(buttons[i]) +
        " " +
        (buttons[i].name || "")
      ).toLowerCase();
      if (/back|zurück|cancel|abbrech|passkey/.test(text)) continue;
      if (
        /proceed|confirm|bestätig|verify|login|log in|anmeld|continue|weiter|submit|\bok\b/.test(
          text,
        )
      )
        return buttons[i];
      if (
        !fallback &&
        (buttons[i].getAttribute("type") || "submit").toLowerCase() === "submit"
      )
        fallback = buttons[i];
    }
    return fallback;
  };
  var reportTwoFactor = function () {
    if (!hostOk() || !canPost()) return;
    var field = findOtp();
    var msg = "";
    if (field) {
      var error = document.querySelector(
        '.alert-danger,.alert-error,.error,.form-error,.output--error,[role="alert"],.text-danger',
      );
      msg = error
        ? String(error.innerText || "")
            .trim()
            .slice(0, 300)
        : "";
    }
    window
      .tessarinePost({ type: "login-mfa", active: !!field, msg: msg })
      .catch(function () {});
  };

  window.__tessarineFillLogin = function (user, pass, force) {
    try {
      if (!hostOk()) return;
      if (findLoginError() !== null && !force) {
        reportRejection();
        return;
      }
      applyFill(user, pass, false);
      setTimeout(function () {
        try {
          applyFill(user, pass, true);
        } catch (e) {}
      }, 500);
    } catch (e) {}
  };
  window.__tessarineFillOtp = function (code) {
    try {
      var field = findOtp();
      if (!field) return;
      setNative(field, code);
      var form = field.form || document.forms[0];
      if (!form) return;
      var button = otpSubmitter(form);
      if (button) button.click();
      else submitForm(form);
    } catch (e) {}
  };

  document.addEventListener(
    "submit",
    function (event) {
      try {
        if (!hostOk() || !canPost()) return;
        var fields = findFields(event.target);
        if (!fields.user || !fields.pass) return;
        var user = String(fields.user.value).trim();
        var pass = String(fields.pass.value);
        if (!user || !pass) return;
        window
          .tessarinePost({ type: "login-credentials", user: user, pass: pass })
          .catch(function () {});
      } catch (e) {}
    },
    true,
  );

  var start = function () {
    setTimeout(function () {
      try {
        reportTwoFactor();
      } catch (e) {}
      try {
        reportRejection();
      } catch (e) {}
    }, 300);
  };
  if (document.readyState === "loading")
    document.addEventListener("DOMContentLoaded", start);
  else start();
})();
