# cmake -DLIBRARY=<jsQR.js> -DPACKAGE=<jsqr package.json> -DSCRIPT=<totp-setup.js> -DOUT=<file> -P JoinTotpSetup.cmake
#
# The two-factor setup page script carries the QR-code reader: the library
# runs first with window as its `this` and `define`, `exports` and `module`
# hidden, so it registers window.jsQR even on pages with a module loader.
if(NOT EXISTS ${LIBRARY} OR NOT EXISTS ${PACKAGE})
  message(FATAL_ERROR "ui/node_modules/jsqr is missing: run npm ci in ui/ first")
endif()
file(READ ${PACKAGE} package)
string(JSON version GET "${package}" version)
if(NOT version STREQUAL "1.4.0")
  message(FATAL_ERROR "the two-factor setup script needs jsqr 1.4.0 (ui/package-lock.json), found ${version}")
endif()
file(READ ${LIBRARY} library)
file(READ ${SCRIPT} script)
file(WRITE ${OUT}.tmp "(function (define, exports, module) {\n${library}\n}).call(window, undefined, undefined, undefined);\n${script}")
file(RENAME ${OUT}.tmp ${OUT})
